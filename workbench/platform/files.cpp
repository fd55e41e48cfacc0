// File existence and deletion in the current directory, checked whole-file
// writes and removals, physical memory size.
#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// Mode of a created file (the umask applies).
const mode_t kFileMode = 0666;

// Owns a file descriptor.
struct OpenFile {
  int fd = -1;
  explicit OpenFile(int f) : fd(f) {}
  ~OpenFile() {
    if (fd >= 0) ::close(fd);
  }
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
};

// Writes every byte, retrying short writes and interrupted calls.
bool WriteAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n == 0) errno = ENOSPC;  // nothing taken: the device is full
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// The system's text for the last error.
std::string LastError() { return std::strerror(errno); }

}  // namespace

// stat() of the name, regular files only.
bool FileExists(const std::string& name) {
  struct stat st{};
  return ::stat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// unlink() of a regular file; errors are ignored.
void DeleteFile(const std::string& name) {
  if (FileExists(name)) ::unlink(name.c_str());
}

// open without truncation, every byte written, the file cut to their length,
// then close, each checked: a file rewritten with as many bytes or more
// (a deck of the next probe) keeps its blocks instead of freeing them first.
bool WriteWholeFile(const std::string& name, const std::string& bytes, std::string& error) {
  OpenFile file(::open(name.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, kFileMode));
  if (file.fd < 0) {
    error = LastError();
    return false;
  }
  if (!WriteAll(file.fd, bytes)) {
    error = LastError();
    return false;
  }
  struct stat st{};
  // Only a regular file has a length to cut (a device such as /dev/null has none).
  if (::fstat(file.fd, &st) == 0 && S_ISREG(st.st_mode) &&
      ::ftruncate(file.fd, static_cast<off_t>(bytes.size())) != 0) {
    error = LastError();
    return false;
  }
  const int fd = file.fd;
  file.fd = -1;
  if (::close(fd) != 0) {
    error = LastError();
    return false;
  }
  return true;
}

// unlink(), then a look whether the name is gone.
bool RemoveName(const std::string& name, std::string& error) {
  if (::unlink(name.c_str()) != 0 && errno != ENOENT) {
    error = LastError();
    return false;
  }
  struct stat st{};
  if (::lstat(name.c_str(), &st) == 0) {
    error = "it is still there";
    return false;
  }
  return true;
}

// Physical pages times the page size.
uint64_t PhysicalMemoryBytes() {
  const long pages = ::sysconf(_SC_PHYS_PAGES);
  const long page_size = ::sysconf(_SC_PAGESIZE);
  if (pages <= 0 || page_size <= 0) return 0;
  return static_cast<uint64_t>(pages) * static_cast<uint64_t>(page_size);
}
