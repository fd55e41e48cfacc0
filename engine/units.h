// File units of the engine: 2 the card deck, 3 the listing, 8 the plot file,
// 11..16 the matrix scratch files, 20 the numerical Green's function file,
// 21 the Sommerfeld grid file, 29 "INFILE.DAT". A unit used without an
// explicit open is the file "fort.<unit>" in the current directory, created
// on first use. Text reads strip the line end (LF or CR LF). Binary units
// hold framed records: a 4-byte little-endian byte count, the data, the count
// again.
//
// Every write, flush, seek and truncation is checked: a failure writes
// " ERROR writing file <name>" on the console and ends the run with status 1.
// A file is only ever cut at the end of its data, never extended.
//
// A replaced file and a default file are locked for the run when they are
// opened, before anything in them changes: when another process (another run
// in the same directory) holds the lock, the run ends with status 1 and the
// console line " ERROR another run is using this directory: <name> is
// locked" (in the listing too, when the file is not the listing), the file
// left as it was.
#pragma once

#include <cstddef>
#include <cstdint>
#include <complex>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "listing.h"

enum class OpenMode {
  Existing,  // open a file that must exist (read and write, positioned at start)
  Replace,   // create, or replace the content of an existing file; locked for the run
  New,       // create; fails if the file exists
};

// Opens a unit on a file; false when the file cannot be opened. A failed
// Existing or Replace open leaves the unit closed; a failed New open leaves
// the unit on the file it had.
bool unit_open(int unit, const std::string& path, OpenMode mode);
void unit_close(int unit);
bool unit_is_open(int unit);

// Text units.
void unit_write(int unit, std::string_view text);  // raw bytes
// Reads one line; false at end of file. Only its first `keep` characters are
// kept, the rest of the line is read and dropped, so that a long line costs
// no memory.
bool unit_read_line(int unit, std::string& line,
                    std::size_t keep = static_cast<std::size_t>(-1));
// One free-form record: the values in default fields, one line.
// Each value follows one blank: an integer in 11 columns, a real in the form
// 1P,E23.16 (17 significant digits), a text as it stands; the line ends with
// CR LF. Every plot record writes a complex value as two reals, its real
// part then its imaginary part, so each line is plain columns of numbers.
void unit_write_free(int unit, std::span<const LValue> values);
inline void unit_write_free(int unit, std::initializer_list<LValue> values) {
  unit_write_free(unit, std::span<const LValue>(values.begin(), values.size()));
}

// Binary units: framed records.
void unit_write_record(int unit, const void* data, std::size_t bytes);
// Outcome of a record read: the record was read; no data are left; the
// record is longer than allowed or not of the length it must have; or its
// frame is bad (a length word beyond the end of the file, a short file, a
// closing count that differs).
enum class RecordRead { ok, end, wrong_length, bad_frame };
// Reads the next record, of at most max_bytes data bytes. The frame is
// checked (its length word against the data left in the file) before
// anything is allocated; unless the result is ok the position stays where it
// was and data are unchanged.
RecordRead unit_read_record(int unit, std::vector<unsigned char>& data, std::size_t max_bytes);
// Reads the next record, which must hold exactly `bytes` data bytes, straight
// into dest; unless the result is ok, dest and the position are unchanged.
RecordRead unit_read_record_into(int unit, void* dest, std::size_t bytes);
void unit_rewind(int unit);
void unit_backspace(int unit);  // one record back

// Packing of record data: items appended in order without gaps, int 4 bytes,
// real 8, complex 16 (real part first), little-endian. The readers take the
// item at byte offset `at` and advance it; past the end of the data they
// return 0 and leave `at` unchanged.
using Record = std::vector<unsigned char>;
void rec_put_int(Record& rec, std::int32_t v);
void rec_put_real(Record& rec, double v);
void rec_put_complex(Record& rec, std::complex<double> v);
std::int32_t rec_get_int(const Record& rec, std::size_t& at);
double rec_get_real(const Record& rec, std::size_t& at);
std::complex<double> rec_get_complex(const Record& rec, std::size_t& at);

// Console output (start-up messages and stop texts), one line.
void console_line(std::string_view text);

// Flush one unit, or every unit, and close every unit; a failure is reported
// and ends the run.
void unit_flush(int unit);
void unit_flush_all();
void unit_close_all();

// Passes the calling thread when it is the first (or only) one to stop the
// run; any other thread waits here for the end of the process. A stop whose
// message is written from code that may run on a worker thread (the field
// kernels of the fill) passes the gate before writing it; the stops below
// pass it themselves.
void stop_gate();

// A harness that runs the engine's routines inside its own process (the
// fuzzing target) takes over the end of a run with a hook: once every unit
// is closed the stops call it with the exit status instead of ending the
// process. The hook must not return (it throws back to the harness).
using stop_hook = void (*)(int status);
void set_stop_hook(stop_hook hook);

// Stops the run: flushes and closes every unit and exits. error_stop exits
// with status 1 (after an error message), plain_stop with status 0.
[[noreturn]] void error_stop();
[[noreturn]] void plain_stop();
