// File existence and deletion in the current directory, physical memory size.
#include "platform/files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

// stat() of the name, regular files only.
bool FileExists(const std::string& name) {
  struct stat st{};
  return ::stat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// unlink() of a regular file; errors are ignored.
void DeleteFile(const std::string& name) {
  if (FileExists(name)) ::unlink(name.c_str());
}

// Physical pages times the page size.
uint64_t PhysicalMemoryBytes() {
  const long pages = ::sysconf(_SC_PHYS_PAGES);
  const long page_size = ::sysconf(_SC_PAGESIZE);
  if (pages <= 0 || page_size <= 0) return 0;
  return static_cast<uint64_t>(pages) * static_cast<uint64_t>(page_size);
}
