// The file units of the engine: opening, text lines, framed binary records,
// free-form records, record packing, the console and the stops.
//
// Every unit is a buffered file with the behaviour of a sequential file: a
// write ends the file after what it wrote (what lay beyond is cut off when the
// unit is closed), and reads never go past that end. A file opened to be
// replaced is written over in place, cut to one byte at the open. A unit used
// without an explicit open is "fort.<unit>": the first write starts its data afresh
// (an existing file is written over in place, so that its blocks are reused,
// and cut at the end of the new data when the unit is closed), the first read
// opens it as it stands (an absent file is created empty).
//
// A failed write, flush, seek or truncation ends the run with status 1 and a
// console line naming the file. Closing a unit cuts the file at the end of
// its data only when that shortens it, so a file whose last writes failed is
// never padded out to the size the unit believed written.
//
// A file that the run writes afresh (a replaced file, a default file) is
// locked for the run at its open, before the open changes anything in it:
// an exclusive fcntl lock on the whole file, which the system drops when the
// process ends in any way. A second run in the same directory that finds one
// of these files locked stops at once with status 1, leaving the file as the
// first run has it; otherwise two runs would write the same scratch files
// under each other and both report results computed from the other's data.
// fcntl rather than flock: it is the lock of POSIX and of network file
// systems, and it is held by the process, so a harness that runs the engine
// in its own process and opens the same files again never locks itself out.
// Its one trap, that closing any descriptor of a file drops the process's
// lock on it, would only bite a file open on two units at once, which a run
// does not do with the files it locks (the start-up refuses a listing that
// is the deck or a file of the engine). A file system that keeps no locks
// (ENOLCK, EOPNOTSUPP, ...) lets the run go on unlocked, as runs went before:
// the lock guards against a second run, it is not needed to compute.
#include "units.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>

namespace {

constexpr int unit_count = 100;            // unit numbers 0..99
constexpr std::size_t unit_buffer = 1 << 18;  // I/O buffer of each open unit, bytes
constexpr int listing_unit = 3;  // also shows the failure of any other unit

// One unit: its file, position and the end of its data.
struct Unit {
  std::FILE* f = nullptr;
  std::string path;
  long long pos = 0;  // byte position of the next read or write
  long long end = 0;  // end of the data: the file size, or where the last write ended
  bool wrote = false;
  bool failed = false;  // a write to the file failed and has been reported
  enum class Last { None, Read, Write } last = Last::None;
  std::unique_ptr<char[]> buffer;
};

// The harness's hook that takes over the end of a run (none: the process ends).
stop_hook the_stop_hook = nullptr;

// Set while a stop closes the units: a failure then is reported on the
// console and the closing goes on with the other units.
bool stopping = false;

[[noreturn]] void stop_with(int status);

void put(Unit& u, const void* data, std::size_t bytes);
Unit& unit_at(int unit);

// The name of a file in a message.
std::string shown(const std::string& path) { return path.empty() ? "(unnamed)" : path; }

// Writes a message about a unit's file on the console and, when the file is
// not the listing's, in the listing too.
void report_line(const Unit& u, const std::string& text) {
  console_line(text);
  Unit& listing = unit_at(listing_unit);
  if (&u != &listing && listing.f && !listing.failed && !stopping) {
    const std::string line = "\r\n" + text + "\r\n";
    put(listing, line.data(), line.size());
  }
}

// Reports a failed operation ("writing", "opening") on a file.
void report_failure(const Unit& u, const std::string& path, const char* what) {
  report_line(u, std::string(" ERROR ") + what + " file " + shown(path));
}

// A failed write, flush, seek or truncation: reported, and the run ends.
[[noreturn]] void unit_failure(Unit& u) {
  u.failed = true;
  report_failure(u, u.path, "writing");
  stop_with(1);
}

// The unit table; closing it (at a stop, or at the end of the process) flushes
// and closes every file.
bool close_unit(Unit& u);

struct UnitTable {
  Unit units[unit_count];
  ~UnitTable() {
    for (Unit& u : units) close_unit(u);
  }
};

// The one unit table of the process.
UnitTable& table() {
  static UnitTable t;
  return t;
}

// The table entry of a unit number; a number outside 0..99 is a fault of the caller.
Unit& unit_at(int unit) {
  if (unit < 0 || unit >= unit_count) {
    std::fprintf(stderr, "file units: unit number %d out of range\n", unit);
    std::abort();
  }
  return table().units[unit];
}

// Takes the run's exclusive lock on the whole of an open file (see the head
// of this file). False only when another process holds a lock on it; any
// other refusal (a file system without locks) leaves the file unlocked.
bool lock_for_run(int fd) {
  struct flock whole {};
  whole.l_type = F_WRLCK;
  whole.l_whence = SEEK_SET;  // from the start, length 0: to the end, however long
  int rc = 0;
  do rc = fcntl(fd, F_SETLK, &whole);
  while (rc != 0 && errno == EINTR);
  return rc == 0 || (errno != EACCES && errno != EAGAIN);
}

// Sets a unit on an open stream of a regular file, locking it for the run
// when asked; false (the stream closed) when the file is not a regular one.
// A file locked by another run ends this run, the file untouched.
bool adopt(Unit& u, std::FILE* f, const std::string& path, bool keep_data, bool lock) {
  struct stat st {};
  if (fstat(fileno(f), &st) != 0 || !S_ISREG(st.st_mode)) {
    std::fclose(f);
    return false;
  }
  if (lock && !lock_for_run(fileno(f))) {
    std::fclose(f);
    report_line(u, " ERROR another run is using this directory: " + shown(path) + " is locked");
    stop_with(1);
  }
  u.f = f;
  u.path = path;
  u.pos = 0;
  u.end = keep_data ? static_cast<long long>(st.st_size) : 0;
  u.wrote = false;
  u.failed = false;
  u.last = Unit::Last::None;
  // Left uninitialised: the stream writes before it reads, and a unit that
  // moves little data touches few of its pages.
  if (!u.buffer) u.buffer = std::make_unique_for_overwrite<char[]>(unit_buffer);
  std::setvbuf(f, u.buffer.get(), _IOFBF, unit_buffer);
  return true;
}

// Opens the file of a unit with an fopen mode; false when it cannot be opened.
bool attach(Unit& u, const std::string& path, const char* how, bool keep_data) {
  std::FILE* f = std::fopen(path.c_str(), how);
  if (!f && keep_data && (errno == EACCES || errno == EROFS)) f = std::fopen(path.c_str(), "rb");
  return f && adopt(u, f, path, keep_data, false);
}

// Opens a file that the run writes, created when absent, locked for the run.
// The open itself never cuts the file (an fopen "w" would, before the lock
// could be taken). A file that cannot be written is opened to be read when
// its data are kept, and is then not locked. False when it cannot be opened.
bool attach_locked(Unit& u, const std::string& path, bool keep_data) {
  int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  const bool writable = fd >= 0;
  if (!writable && keep_data && (errno == EACCES || errno == EROFS))
    fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  std::FILE* f = fdopen(fd, writable ? "r+b" : "rb");
  if (!f) {
    close(fd);
    return false;
  }
  return adopt(u, f, path, keep_data, writable);
}

// Opens a regular file for a fresh start of its data, written over in place
// (created when absent) and locked for the run: it is cut to one byte once
// locked, which its first write covers, and the close cuts it at the end of
// the new data. Its name, links, owner and permissions stay as they are, and
// a run cut short leaves no old tail. Not cut to zero: ext4 writes out at
// close the new data of a file truncated to zero, which costs a minimal run a
// third of its time. False when the file cannot be opened or cut this way.
bool attach_overwritten(Unit& u, const std::string& path) {
  if (!attach_locked(u, path, false)) return false;
  struct stat st {};
  if (fstat(fileno(u.f), &st) != 0 || (st.st_size > 1 && ftruncate(fileno(u.f), 1) != 0)) {
    std::fclose(u.f);
    u.f = nullptr;
    return false;
  }
  u.wrote = true;  // the close cuts what the new data do not cover
  return true;
}

// The open unit, opened on its default file "fort.<unit>" on first use (and
// locked for the run).
Unit& ready(int unit, bool for_write) {
  Unit& u = unit_at(unit);
  if (u.f) return u;
  std::string path = "fort." + std::to_string(unit);
  if (!attach_locked(u, path, !for_write)) {
    report_failure(u, path, "opening");
    stop_with(1);
  }
  return u;
}

// Positions the stream for a change between reading and writing.
void turn(Unit& u, Unit::Last next) {
  if (u.last != next && u.last != Unit::Last::None &&
      fseeko(u.f, static_cast<off_t>(u.pos), SEEK_SET) != 0)
    unit_failure(u);
  u.last = next;
}

// Moves the unit to a byte position.
void seek(Unit& u, long long pos) {
  if (fseeko(u.f, static_cast<off_t>(pos), SEEK_SET) != 0) unit_failure(u);
  u.pos = pos;
  u.last = Unit::Last::None;
}

// Writes bytes at the position; the data of the unit now end after them.
void put(Unit& u, const void* data, std::size_t bytes) {
  turn(u, Unit::Last::Write);
  if (bytes && std::fwrite(data, 1, bytes, u.f) != bytes) unit_failure(u);
  u.pos += static_cast<long long>(bytes);
  u.end = u.pos;
  u.wrote = true;
}

// Reads exactly `bytes` bytes that lie before the end of the data.
bool get(Unit& u, void* data, std::size_t bytes) {
  turn(u, Unit::Last::Read);
  if (u.pos + static_cast<long long>(bytes) > u.end) return false;
  if (std::fread(data, 1, bytes, u.f) != bytes) {
    seek(u, u.pos);
    return false;
  }
  u.pos += static_cast<long long>(bytes);
  return true;
}

// Flushes and closes a unit, cutting the file at the end of its data when
// an old tail lies beyond it; false when the flush, the cut or the close
// fails (the unit is closed all the same).
bool close_unit(Unit& u) {
  if (!u.f) return true;
  bool ok = std::fflush(u.f) == 0;
  if (ok && u.wrote) {
    struct stat st {};
    ok = fstat(fileno(u.f), &st) == 0;
    if (ok && static_cast<long long>(st.st_size) > u.end)
      ok = ftruncate(fileno(u.f), static_cast<off_t>(u.end)) == 0;
  }
  if (std::fclose(u.f) != 0) ok = false;
  u.f = nullptr;
  return ok;
}

// Closes a unit, reporting a failure not reported yet; false when it failed.
bool close_reported(Unit& u) {
  const bool reported = u.failed;
  const bool ok = close_unit(u);
  if (!ok && !reported) report_failure(u, u.path, "writing");
  u.path.clear();
  return ok;
}

// Closes a unit outside a stop; a failure ends the run.
void close_checked(Unit& u) {
  if (!close_reported(u)) stop_with(1);
}

// Closes every unit, reporting each one that fails; false when any failed.
bool close_every_unit() {
  bool ok = true;
  for (Unit& u : table().units)
    if (!close_reported(u)) ok = false;
  std::fflush(stdout);
  return ok;
}

// Ends the process: every unit closed, the exit status `status`, or 1 when
// a unit could not be closed. The other units are flushed before the
// listing is closed, so that a failure among them is still written in it.
void stop_with(int status) {
  stop_gate();
  if (stopping) {  // a failure while the stop was closing the units
    std::fflush(stderr);
    std::exit(1);
  }
  for (int k = 0; k < unit_count; ++k) {
    Unit& u = table().units[k];
    if (k == listing_unit || !u.f || u.failed || std::fflush(u.f) == 0) continue;
    u.failed = true;
    report_failure(u, u.path, "writing");
    status = 1;
  }
  stopping = true;
  if (!close_every_unit()) status = 1;
  std::fflush(stderr);
  if (the_stop_hook != nullptr) {
    stopping = false;  // the harness runs on with every unit closed
    the_stop_hook(status);
  }
  std::exit(status);
}

// A 32-bit value in little-endian byte order (and back).
std::uint32_t to_le32(std::uint32_t v) {
  if constexpr (std::endian::native == std::endian::little) return v;
  return ((v & 0xffu) << 24) | ((v & 0xff00u) << 8) | ((v >> 8) & 0xff00u) | (v >> 24);
}

// A 64-bit value in little-endian byte order (and back).
std::uint64_t to_le64(std::uint64_t v) {
  if constexpr (std::endian::native == std::endian::little) return v;
  return (static_cast<std::uint64_t>(to_le32(static_cast<std::uint32_t>(v))) << 32) |
         to_le32(static_cast<std::uint32_t>(v >> 32));
}

}  // namespace

// Opens a unit on a file in one of the three modes, closing what it had open.
bool unit_open(int unit, const std::string& path, OpenMode mode) {
  Unit& u = unit_at(unit);
  if (mode == OpenMode::New) {
    // The new file is made first: when it cannot be (it exists already), the
    // unit keeps the file it has and what was written to it.
    Unit fresh;
    if (!attach(fresh, path, "w+xb", false)) return false;
    close_checked(u);
    u = std::move(fresh);
    return true;
  }
  close_checked(u);
  if (mode == OpenMode::Existing) return attach(u, path, "r+b", true);
  return attach_overwritten(u, path);
}

// Closes a unit; a later use opens its default file.
void unit_close(int unit) { close_checked(unit_at(unit)); }

// Whether the unit has a file open.
bool unit_is_open(int unit) { return unit_at(unit).f != nullptr; }

// Writes text bytes as they stand.
void unit_write(int unit, std::string_view text) {
  put(ready(unit, true), text.data(), text.size());
}

// Reads one line without its LF and a CR before it, keeping its first `keep`
// characters; false at the end of the data.
bool unit_read_line(int unit, std::string& line, std::size_t keep) {
  Unit& u = ready(unit, false);
  line.clear();
  turn(u, Unit::Last::Read);
  if (u.pos >= u.end) return false;
  std::size_t length = 0;  // characters of the line before its LF
  int last = 0;
  while (u.pos < u.end) {
    int c = getc_unlocked(u.f);
    if (c == EOF) break;
    ++u.pos;
    if (c == '\n') break;
    if (length++ < keep) line.push_back(static_cast<char>(c));
    last = c;
  }
  // The CR of a CR LF end, when it was kept.
  if (last == '\r' && length <= keep) line.pop_back();
  return true;
}

// Writes one free-form line of values.
void unit_write_free(int unit, std::span<const LValue> values) {
  std::string text;
  char buf[32];
  for (const LValue& v : values) {
    switch (v.kind) {
      case LValue::Kind::Int:
        std::snprintf(buf, sizeof buf, " %11lld", v.i);
        text += buf;
        break;
      case LValue::Kind::Real: {
        LValue one[1] = {v};
        std::string field = format_layout("1X,1P,E23.16", one);
        text.append(field, 0, field.size() - 2);
        break;
      }
      case LValue::Kind::Text:
        text += ' ';
        text += v.t;
        break;
    }
  }
  text += "\r\n";
  unit_write(unit, text);
}

// Writes one framed record: count, data, count.
void unit_write_record(int unit, const void* data, std::size_t bytes) {
  Unit& u = ready(unit, true);
  std::uint32_t count = to_le32(static_cast<std::uint32_t>(bytes));
  put(u, &count, 4);
  put(u, data, bytes);
  put(u, &count, 4);
}

namespace {

// Looks at the frame of the next record without reading its data: its
// length word, checked against the data left in the file, and its closing
// count. The position stays where it was.
RecordRead record_frame(Unit& u, std::uint32_t& head) {
  const long long start = u.pos;
  if (start >= u.end) return RecordRead::end;
  std::uint32_t tail = 0;
  RecordRead got = RecordRead::bad_frame;
  if (get(u, &head, 4)) {
    head = to_le32(head);
    // Data bytes between the length word and the closing count.
    if (static_cast<long long>(head) <= u.end - u.pos - 4) {
      seek(u, u.pos + head);
      if (get(u, &tail, 4) && to_le32(tail) == head) got = RecordRead::ok;
    }
  }
  seek(u, start);
  return got;
}

// Reads the data of a record whose frame has been checked, and steps past it.
void record_data(Unit& u, void* dest, std::uint32_t bytes) {
  seek(u, u.pos + 4);
  if (bytes && !get(u, dest, bytes)) unit_failure(u);
  seek(u, u.pos + 4);
}

}  // namespace

// Reads the next framed record of at most max_bytes data bytes; at the end
// or on a refused record the position stays.
RecordRead unit_read_record(int unit, std::vector<unsigned char>& data, std::size_t max_bytes) {
  Unit& u = ready(unit, false);
  std::uint32_t head = 0;
  RecordRead got = record_frame(u, head);
  if (got == RecordRead::ok && head > max_bytes) got = RecordRead::wrong_length;
  if (got != RecordRead::ok) return got;
  data.resize(head);
  record_data(u, data.data(), head);
  return got;
}

// Reads the next framed record of exactly `bytes` data bytes into dest.
RecordRead unit_read_record_into(int unit, void* dest, std::size_t bytes) {
  Unit& u = ready(unit, false);
  std::uint32_t head = 0;
  RecordRead got = record_frame(u, head);
  if (got == RecordRead::ok && head != bytes) got = RecordRead::wrong_length;
  if (got == RecordRead::ok) record_data(u, dest, head);
  return got;
}

// Moves the unit to the start of its file.
void unit_rewind(int unit) {
  Unit& u = unit_at(unit);
  if (u.f) seek(u, 0);
}

// Moves the unit back to the start of the record before the position.
void unit_backspace(int unit) {
  Unit& u = unit_at(unit);
  if (!u.f || u.pos == 0) return;
  long long at = 0;
  if (u.pos >= 8) {
    seek(u, u.pos - 4);
    std::uint32_t count = 0;
    if (get(u, &count, 4)) at = u.pos - 8 - static_cast<long long>(to_le32(count));
    if (at < 0) at = 0;
  }
  seek(u, at);
}

// Appends a 4-byte integer.
void rec_put_int(Record& rec, std::int32_t v) {
  std::uint32_t b = to_le32(static_cast<std::uint32_t>(v));
  const auto* p = reinterpret_cast<const unsigned char*>(&b);
  rec.insert(rec.end(), p, p + 4);
}

// Appends an 8-byte real.
void rec_put_real(Record& rec, double v) {
  std::uint64_t b = to_le64(std::bit_cast<std::uint64_t>(v));
  const auto* p = reinterpret_cast<const unsigned char*>(&b);
  rec.insert(rec.end(), p, p + 8);
}

// Appends a complex value, real part first.
void rec_put_complex(Record& rec, std::complex<double> v) {
  rec_put_real(rec, v.real());
  rec_put_real(rec, v.imag());
}

// The 4-byte integer at `at`.
std::int32_t rec_get_int(const Record& rec, std::size_t& at) {
  if (at + 4 > rec.size()) return 0;
  std::uint32_t b = 0;
  std::memcpy(&b, rec.data() + at, 4);
  at += 4;
  return static_cast<std::int32_t>(to_le32(b));
}

// The 8-byte real at `at`.
double rec_get_real(const Record& rec, std::size_t& at) {
  if (at + 8 > rec.size()) return 0.0;
  std::uint64_t b = 0;
  std::memcpy(&b, rec.data() + at, 8);
  at += 8;
  return std::bit_cast<double>(to_le64(b));
}

// The complex value at `at`.
std::complex<double> rec_get_complex(const Record& rec, std::size_t& at) {
  if (at + 16 > rec.size()) return {0.0, 0.0};
  double re = rec_get_real(rec, at);
  double im = rec_get_real(rec, at);
  return {re, im};
}

// Writes one line on the console at once.
void console_line(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

// Flushes the buffered data of one unit to its file.
void unit_flush(int unit) {
  Unit& u = unit_at(unit);
  if (u.f && std::fflush(u.f) != 0) unit_failure(u);
}

// Flushes every open unit and the console.
void unit_flush_all() {
  for (Unit& u : table().units)
    if (u.f && std::fflush(u.f) != 0) unit_failure(u);
  std::fflush(stdout);
}

// Closes every open unit.
void unit_close_all() {
  if (!close_every_unit()) stop_with(1);
}

// Lets the first thread that stops the run through; any other thread that
// comes to stop it meanwhile waits here until the process has ended.
void stop_gate() {
  static std::recursive_mutex gate;  // never released
  gate.lock();
}

// Lets a harness take over the end of a run.
void set_stop_hook(stop_hook hook) { the_stop_hook = hook; }

// Ends the run after an error: every unit closed, exit status 1.
void error_stop() { stop_with(1); }

// Ends the run normally: every unit closed, exit status 0 (1 when a unit
// cannot be closed).
void plain_stop() { stop_with(0); }
