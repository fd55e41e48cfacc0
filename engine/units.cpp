// The file units of the engine: opening, text lines, framed binary records,
// free-form records, record packing, the console and the stops.
//
// Every unit is a buffered file with the behaviour of a sequential file: a
// write ends the file after what it wrote (what lay beyond is cut off when the
// unit is closed), and reads never go past that end. A unit used without an
// explicit open is "fort.<unit>": the first write creates or truncates it, the
// first read opens it as it stands (an absent file is created empty).
#include "units.h"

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

// One unit: its file, position and the end of its data.
struct Unit {
  std::FILE* f = nullptr;
  std::string path;
  long long pos = 0;  // byte position of the next read or write
  long long end = 0;  // end of the data: the file size, or where the last write ended
  bool wrote = false;
  enum class Last { None, Read, Write } last = Last::None;
  std::unique_ptr<char[]> buffer;
};

// The unit table; closing it (at a stop, or at the end of the process) flushes
// and closes every file.
void close_unit(Unit& u);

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

// Opens the file of a unit with an fopen mode; false when it cannot be opened.
bool attach(Unit& u, const std::string& path, const char* how, bool keep_data) {
  std::FILE* f = std::fopen(path.c_str(), how);
  if (!f && keep_data && (errno == EACCES || errno == EROFS)) f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  struct stat st {};
  if (fstat(fileno(f), &st) != 0 || !S_ISREG(st.st_mode)) {
    std::fclose(f);
    return false;
  }
  u.f = f;
  u.path = path;
  u.pos = 0;
  u.end = keep_data ? static_cast<long long>(st.st_size) : 0;
  u.wrote = false;
  u.last = Unit::Last::None;
  // Left uninitialised: the stream writes before it reads, and a unit that
  // moves little data touches few of its pages.
  if (!u.buffer) u.buffer = std::make_unique_for_overwrite<char[]>(unit_buffer);
  std::setvbuf(f, u.buffer.get(), _IOFBF, unit_buffer);
  return true;
}

// The open unit, opened on its default file "fort.<unit>" on first use.
Unit& ready(int unit, bool for_write) {
  Unit& u = unit_at(unit);
  if (u.f) return u;
  std::string path = "fort." + std::to_string(unit);
  bool ok = for_write ? attach(u, path, "w+b", false)
                      : (attach(u, path, "r+b", true) || attach(u, path, "w+b", false));
  if (!ok) {
    console_line(" ERROR opening file " + path);
    error_stop();
  }
  return u;
}

// Positions the stream for a change between reading and writing.
void turn(Unit& u, Unit::Last next) {
  if (u.last != next && u.last != Unit::Last::None) fseeko(u.f, static_cast<off_t>(u.pos), SEEK_SET);
  u.last = next;
}

// Moves the unit to a byte position.
void seek(Unit& u, long long pos) {
  fseeko(u.f, static_cast<off_t>(pos), SEEK_SET);
  u.pos = pos;
  u.last = Unit::Last::None;
}

// Writes bytes at the position; the data of the unit now end after them.
void put(Unit& u, const void* data, std::size_t bytes) {
  turn(u, Unit::Last::Write);
  if (bytes && std::fwrite(data, 1, bytes, u.f) != bytes) {
    std::string path = u.path;
    console_line(" ERROR writing file " + path);
    error_stop();
  }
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

// Flushes and closes a unit, cutting the file at the end of its data.
void close_unit(Unit& u) {
  if (!u.f) return;
  std::fflush(u.f);
  if (u.wrote && ftruncate(fileno(u.f), static_cast<off_t>(u.end)) != 0) {
    // The data before the end is in place; a longer old tail stays behind.
  }
  std::fclose(u.f);
  u.f = nullptr;
  u.path.clear();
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
    close_unit(u);
    u = std::move(fresh);
    return true;
  }
  close_unit(u);
  if (mode == OpenMode::Existing) return attach(u, path, "r+b", true);
  return attach(u, path, "w+b", false);
}

// Closes a unit; a later use opens its default file.
void unit_close(int unit) { close_unit(unit_at(unit)); }

// Whether the unit has a file open.
bool unit_is_open(int unit) { return unit_at(unit).f != nullptr; }

// Writes text bytes as they stand.
void unit_write(int unit, std::string_view text) {
  put(ready(unit, true), text.data(), text.size());
}

// Reads one line without its LF and a CR before it; false at the end of the data.
bool unit_read_line(int unit, std::string& line) {
  Unit& u = ready(unit, false);
  line.clear();
  turn(u, Unit::Last::Read);
  if (u.pos >= u.end) return false;
  while (u.pos < u.end) {
    int c = getc_unlocked(u.f);
    if (c == EOF) break;
    ++u.pos;
    if (c == '\n') break;
    line.push_back(static_cast<char>(c));
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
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

// Reads the next framed record; at the end or on a bad frame the position stays.
bool unit_read_record(int unit, std::vector<unsigned char>& data) {
  Unit& u = ready(unit, false);
  long long start = u.pos;
  std::uint32_t head = 0, tail = 0;
  if (!get(u, &head, 4)) return false;
  head = to_le32(head);
  data.resize(head);
  if (!get(u, data.data(), head) || !get(u, &tail, 4) || to_le32(tail) != head) {
    seek(u, start);
    data.clear();
    return false;
  }
  return true;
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

// Flushes every open unit and the console.
void unit_flush_all() {
  for (Unit& u : table().units)
    if (u.f) std::fflush(u.f);
  std::fflush(stdout);
}

// Closes every open unit.
void unit_close_all() {
  for (Unit& u : table().units) close_unit(u);
  std::fflush(stdout);
}

// Lets the first thread that stops the run through; any other thread that
// comes to stop it meanwhile waits here until the process has ended.
void stop_gate() {
  static std::recursive_mutex gate;  // never released
  gate.lock();
}

// Ends the run after an error: every unit closed, exit status 1.
void error_stop() {
  stop_gate();
  unit_close_all();
  std::fflush(stderr);
  std::exit(1);
}

// Ends the run normally: every unit closed, exit status 0.
void plain_stop() {
  stop_gate();
  unit_close_all();
  std::exit(0);
}
