// The numerical Green's function file "NGF2D.ZOR" on unit 20: gfout writes
// the present structure, its ground and frequency, the storage plan, the
// symmetry transform, the pivots, the comments and the factored matrix (from
// storage or from the scratch units); gfil reads it back, restores the
// structure in the form the geometry section expects, puts the factors into
// storage or onto scratch unit 13, and prints the summary of the saved run.
//
// Every record read is checked against the length it must have, and every
// count against the blocks of this build, before anything is stored; every
// real and complex value read must be finite, and the saved wavelength must
// be the one the saved frequency gives: a file that is missing, short,
// corrupt or too large for this build ends the run with a listing line
// (status 1).
#include "model/ngf_file.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "blocks.h"
#include "listing.h"
#include "model/ground_setup.h"
#include "solver/ground_kernel.h"
#include "solver/out_of_core.h"
#include "units.h"

namespace {

constexpr int listing_unit = 3;
constexpr int ngf_unit = 20;
constexpr const char* ngf_name = "NGF2D.ZOR";
constexpr int header_bytes = 88;       // record 1
constexpr int plan_members = 8;        // matpar members saved in record 13
constexpr int comment_reals = comment_words * max_comment_cards;  // 95 words of record 16
constexpr int patch_link_base = 10000;  // a link above this joins the patch link - 10000
constexpr int matrix_record = 17;       // the factored matrix, in one or more records
// 299.8 MHz * metres, the single-precision value widened, as the frequency
// loop forms the wavelength from the frequency.
constexpr double speed_of_light = static_cast<double>(299.8f);
// Largest relative difference between the saved wavelength and the one the
// saved frequency gives. The engine writes the wavelength it formed from that
// frequency by the same division, so its own files match exactly; a damaged
// header does not.
constexpr double wavelength_tolerance = 1e-12;
// Tags of the block copies, named in the end-of-file line of the copier.
constexpr int tag_out_read13 = 201, tag_out_write13 = 202;
constexpr int tag_out_read14 = 203, tag_out_write14 = 204;
constexpr int tag_out_mode_read13 = 205, tag_out_mode_write13 = 206;
constexpr int tag_out_mode_read14 = 207, tag_out_mode_write14 = 208;
constexpr int tag_in_read = 206, tag_in_write = 205;

cplx* store() { return cmb.matrix_store.from(1); }

// Unknowns of one symmetric section and sections of the structure; an
// empty structure has one section.
int section_unknowns() { return data.sym_seg_count + 2 * data.sym_patch_count; }
int section_count(int n, int ns) { return ns > 0 ? n / ns : 1; }

// Writes the error line for the file and stops.
[[noreturn]] void file_error(const char* what) {
  wlist(listing_unit, "(' ERROR ',A,' N.G.F. FILE - ',A)", {what, ngf_name});
  error_stop();
}

// A record that does not read, or whose contents cannot be a saved run.
[[noreturn]] void bad_record(int number) {
  wlist(listing_unit, "(' ERROR READING N.G.F. FILE - ',A,' - RECORD',I3)", {ngf_name, number});
  error_stop();
}

// A saved run larger than the blocks of this build.
[[noreturn]] void too_large() {
  wlist(listing_unit,
        "(' ERROR - N.G.F. FILE ',A,' DOES NOT FIT THIS BUILD (',I5,' SEGMENTS AND PATCHES)')",
        {ngf_name, slot_limit});
  error_stop();
}

// Reads record `number`, which must hold exactly `bytes` bytes (a length
// formed from counts already checked against this build).
Record read_record(int number, std::size_t bytes) {
  Record rec(bytes);
  if (unit_read_record_into(ngf_unit, rec.data(), bytes) != RecordRead::ok) bad_record(number);
  return rec;
}

// Reads record `number` of `bytes` bytes that holds only reals (a complex
// value is two of them); every one must be finite.
Record read_real_record(int number, std::size_t bytes) {
  Record rec = read_record(number, bytes);
  std::size_t at = 0;
  while (at < rec.size())
    if (!std::isfinite(rec_get_real(rec, at))) bad_record(number);
  return rec;
}

// Whether the n complex values from v all have finite parts.
bool values_finite(const cplx* v, long n) {
  for (long i = 0; i < n; ++i)
    if (!std::isfinite(v[i].real()) || !std::isfinite(v[i].imag())) return false;
  return true;
}

// Appends n reals of a 1-based array from element `first`.
void put_reals(Record& rec, const double* first, int n) {
  for (int i = 0; i < n; ++i) rec_put_real(rec, first[i]);
}

// Reads n reals into a 1-based array from element `first`.
void get_reals(const Record& rec, std::size_t& at, double* first, int n) {
  for (int i = 0; i < n; ++i) first[i] = rec_get_real(rec, at);
}

// Copies `count` records of `words` complex values from one unit to another
// through the matrix store; with check_values every value copied must be
// finite (the factored matrix of a file being read).
void copy_records(int from, int to, int count, long words, int read_tag, int write_tag,
                  bool check_values = false) {
  const int i2 = static_cast<int>(2 * words);
  for (int k = 0; k < count; ++k) {
    blckin(store(), from, 1, i2, 1, read_tag);
    if (check_values && !values_finite(store(), words)) bad_record(matrix_record);
    blckot(store(), to, 1, i2, 1, write_tag);
  }
}

// Whether a block layout of `columns` columns in `count` blocks of `width`,
// the last `last` wide, is consistent.
bool blocks_cover(int columns, int count, int width, int last) {
  if (count < 1 || width < 1 || last < 1 || last > width) return false;
  return static_cast<long long>(count - 1) * width + last == columns;
}

// Checks the saved plan against the structure (n unknowns, ns per section,
// n_sec sections) and against the storage of this build.
void check_plan(int n, int ns, int n_sec) {
  const matpar_block& p = matpar;
  const long long store_words = matrix_words;
  const long long in_core = static_cast<long long>(ns) * n;
  bool ok = p.matrix_words >= 0;
  long long needed = 0;  // words of storage the saved factors take
  switch (p.matrix_case) {
    case 1:
    case 2:
      ok = ok && (p.matrix_case == 1) == (n_sec == 1) && p.matrix_words == in_core;
      needed = in_core;
      break;
    case 3:
      ok = ok && n_sec == 1 && blocks_cover(n, p.block_count, p.block_columns, p.last_block_columns) &&
           p.sym_block_count == p.block_count && p.sym_block_columns == p.block_columns &&
           p.sym_last_block_columns == p.last_block_columns &&
           p.matrix_words == static_cast<long long>(n) * p.block_columns;
      needed = p.matrix_words;
      break;
    case 4:
      ok = ok && n_sec > 1 && p.matrix_words == static_cast<long long>(ns) * ns;
      needed = p.matrix_words;
      break;
    case 5:
      ok = ok && n_sec > 1 &&
           blocks_cover(ns, p.sym_block_count, p.sym_block_columns, p.sym_last_block_columns) &&
           p.matrix_words == static_cast<long long>(ns) * p.sym_block_columns;
      needed = p.matrix_words;
      break;
    default:
      ok = false;
  }
  if (!ok) bad_record(13);
  if (needed > store_words) too_large();
}

// Writes the factored matrix: from storage, or copied from the scratch units.
void write_matrix(int n, int ns, int n_sec) {
  const int mc = matpar.matrix_case;
  if (mc <= 2) {
    blckot(store(), ngf_unit, 1, static_cast<int>(2LL * ns * n), 1, 0);
    return;
  }
  unit_rewind(13);
  if (mc == 4) {
    copy_records(13, ngf_unit, n_sec, static_cast<long>(ns) * ns, tag_out_read13,
                 tag_out_write13);
    unit_rewind(13);
    return;
  }
  unit_rewind(14);
  const long words = static_cast<long>(ns) * matpar.sym_block_columns;
  if (mc == 3) {
    copy_records(13, ngf_unit, matpar.block_count, words, tag_out_read13, tag_out_write13);
    copy_records(14, ngf_unit, matpar.block_count, words, tag_out_read14, tag_out_write14);
  } else {
    for (int k = 0; k < n_sec; ++k) {
      copy_records(13, ngf_unit, matpar.sym_block_count, words, tag_out_mode_read13,
                   tag_out_mode_write13);
      copy_records(14, ngf_unit, matpar.sym_block_count, words, tag_out_mode_read14,
                   tag_out_mode_write14);
    }
  }
  unit_rewind(13);
  unit_rewind(14);
}

// Reads the factored matrix into storage, or onto scratch unit 13 with each
// mode's forward blocks followed by its reversed blocks.
void read_matrix(int n, int ns, int n_sec) {
  const int mc = matpar.matrix_case;
  if (mc <= 2) {
    blckin(store(), ngf_unit, 1, static_cast<int>(2LL * ns * n), 1, tag_in_read);
    if (!values_finite(store(), static_cast<long>(ns) * n)) bad_record(matrix_record);
    return;
  }
  unit_rewind(13);
  if (mc == 4) {
    copy_records(ngf_unit, 13, n_sec, static_cast<long>(ns) * ns, tag_in_read, tag_in_write,
                 true);
  } else {
    copy_records(ngf_unit, 13, n_sec * 2 * matpar.sym_block_count,
                 static_cast<long>(ns) * matpar.sym_block_columns, tag_in_read, tag_in_write,
                 true);
  }
  unit_rewind(13);
}

// The summary box of the saved run.
void summary(int n, int ns, int n_sec) {
  const char* stars = "(5X,'**************************************************',"
                      "'**********************************')";
  const char* side = "(5X,'**',80X,'**')";
  wlist(listing_unit, "(/,/,/,/)");
  wlist(listing_unit, stars);
  wlist(listing_unit, stars);
  wlist(listing_unit, side);
  wlist(listing_unit,
        "(5X,'** NUMERICAL GREEN''S FUNCTION',53X,'**',/,5X,'** NO. SEGMENTS =',I4,10X,"
        "'NO. PATCHES =',I4,34X,'**')",
        {data.seg_count, data.patch_count});
  if (n_sec > 1) wlist(listing_unit, "(5X,'** NO. SYMMETRIC SECTIONS =',I4,51X,'**')", {n_sec});
  wlist(listing_unit,
        "(5X,'** N.G.F. MATRIX -  CORE STORAGE =',I7,' COMPLEX NUMBERS,  CASE',I2,16X,'**')",
        {matpar.matrix_words, matpar.matrix_case});
  if (matpar.matrix_case > 2)
    wlist(listing_unit, "(5X,'**',19X,'MATRIX SIZE =',I7,' COMPLEX NUMBERS',25X,'**')",
          {static_cast<long long>(ns) * n});
  wlist(listing_unit, "(5X,'** FREQUENCY =',1P,E12.5,' MHZ.',51X,'**')", {save.frequency_mhz});
  if (gnd.ground_terms == 2) {
    if (gnd.ground_type == 1)
      wlist(listing_unit, "(5X,'** PERFECT GROUND',65X,'**')");
    else if (gnd.ground_type == 0)
      wlist(listing_unit,
            "(5X,'** FINITE GROUND.  REFLECTION COEFFICIENT APPROXIMATION',27X,'**')");
    else if (gnd.ground_type == 2)
      wlist(listing_unit, "(5X,'** FINITE GROUND.  SOMMERFELD SOLUTION',44X,'**')");
    if (gnd.ground_type != 1)
      wlist(listing_unit,
            "(5X,'** GROUND PARAMETERS - DIELECTRIC CONSTANT =',1P,E12.5,26X,'**',/,5X,'**',"
            "21X,'CONDUCTIVITY =',E12.5,' MHOS/M.',25X,'**')",
            {save.ground_eps, save.ground_sigma});
  }
  wlist(listing_unit, side);
  for (int c = 1; c <= save.comment_count; ++c) {
    std::string words[comment_words];
    std::vector<LValue> values;
    for (int g = 0; g < comment_words; ++g) {
      words[g] = comment_word(g + 1, c);
      values.emplace_back(words[g]);
    }
    wlist(listing_unit, "(5X,'** ',19A4,' **')", values);
  }
  wlist(listing_unit, side);
  wlist(listing_unit, stars);
  wlist(listing_unit, stars);
  wlist(listing_unit, "(/,/,/,/)");
}

// The table of the saved segments' end points (metres).
void segment_ends_table() {
  wlist(listing_unit,
        "(39X,'NUMERICAL GREEN''S FUNCTION DATA',/,41X,'COORDINATES OF SEGMENT ENDS',/,51X,"
        "'(METERS)',/,5X,'SEG.',11X,'- - - END ONE - - -',26X,'- - - END TWO - - -',/,6X,"
        "'NO.',6X,'X',14X,'Y',14X,'Z',14X,'X',14X,'Y',14X,'Z')");
  for (int i = 1; i <= data.seg_count; ++i)
    wlist(listing_unit, "(1X,I7,1P,6E15.6)",
          {i, data.seg_x[i], data.seg_y[i], data.seg_z[i], data.seg_length[i], data.seg_dir_x[i],
           data.seg_dir_y[i]});
}

}  // namespace

// Writes the numerical Green's function file of the factored structure.
void gfout() {
  const int nseg = data.seg_count, npatch = data.patch_count;
  const int n = nseg + 2 * npatch;
  const int ns = section_unknowns();
  const int n_sec = section_count(n, ns);
  if (!unit_open(ngf_unit, ngf_name, OpenMode::Replace)) file_error("OPENING");

  Record rec;
  rec_put_int(rec, nseg);
  rec_put_int(rec, data.sym_seg_count);
  rec_put_int(rec, npatch);
  rec_put_int(rec, data.sym_patch_count);
  rec_put_real(rec, data.wavelength);
  rec_put_real(rec, save.frequency_mhz);
  rec_put_int(rec, data.symmetry_kind);
  rec_put_int(rec, gnd.ground_terms);
  rec_put_int(rec, gnd.ground_type);
  rec_put_int(rec, gnd.radial_count);
  rec_put_real(rec, save.ground_eps);
  rec_put_real(rec, save.ground_sigma);
  rec_put_real(rec, save.screen_length_m);
  rec_put_real(rec, save.screen_wire_radius_m);
  rec_put_int(rec, zload.load_count);
  rec_put_int(rec, save.comment_count);
  unit_write_record(ngf_unit, rec.data(), rec.size());

  auto write = [&rec]() {
    unit_write_record(ngf_unit, rec.data(), rec.size());
    rec.clear();
  };
  rec.clear();
  if (nseg > 0) {
    put_reals(rec, data.seg_x.from(1), nseg);
    put_reals(rec, data.seg_y.from(1), nseg);
    put_reals(rec, data.seg_z.from(1), nseg);
    write();
    put_reals(rec, data.seg_length.from(1), nseg);
    put_reals(rec, data.seg_radius.from(1), nseg);
    put_reals(rec, data.seg_dir_x.from(1), nseg);
    write();
    put_reals(rec, data.seg_dir_y.from(1), nseg);
    put_reals(rec, angl.seg_dir_z.from(1), nseg);
    write();
    for (int i = 1; i <= nseg; ++i) rec_put_int(rec, data.end1_link[i]);
    for (int i = 1; i <= nseg; ++i) rec_put_int(rec, data.end2_link[i]);
    write();
    for (int i = 1; i <= nseg; ++i) rec_put_int(rec, data.tag_number[i]);
    write();
    if (zload.load_count > 0) {
      for (int i = 1; i <= nseg; ++i) rec_put_complex(rec, zload.load_impedance[i]);
      write();
    }
  }
  if (npatch > 0) {
    const int s0 = slot_limit - npatch + 1;
    put_reals(rec, data.seg_x.from(s0), npatch);
    put_reals(rec, data.seg_y.from(s0), npatch);
    put_reals(rec, data.seg_z.from(s0), npatch);
    write();
    put_reals(rec, data.seg_length.from(s0), npatch);
    put_reals(rec, data.seg_radius.from(s0), npatch);
    put_reals(rec, data.seg_dir_x.from(s0), npatch);
    write();
    put_reals(rec, data.seg_dir_y.from(s0), npatch);
    put_reals(rec, angl.seg_dir_z.from(s0), npatch);
    write();
    for (int s = s0; s <= slot_limit; ++s) rec_put_real(rec, patch_t2_x(s));
    for (int s = s0; s <= slot_limit; ++s) rec_put_real(rec, patch_t2_y(s));
    write();
    for (int s = s0; s <= slot_limit; ++s) rec_put_real(rec, patch_t2_z(s));
    write();
  }
  const int plan[plan_members] = {matpar.matrix_case,       matpar.block_count,
                                  matpar.block_columns,     matpar.last_block_columns,
                                  matpar.sym_block_count,   matpar.sym_block_columns,
                                  matpar.sym_last_block_columns, matpar.matrix_words};
  for (int v : plan) rec_put_int(rec, v);
  write();
  if (gnd.ground_type == 2) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(&ggrid);
    rec.assign(bytes, bytes + sizeof ggrid);
    write();
  }
  if (n_sec > 1) {
    for (int j = 1; j <= n_sec; ++j)
      for (int i = 1; i <= n_sec; ++i) rec_put_complex(rec, smat.sym_transform(i, j));
    write();
  }
  for (int i = 1; i <= n; ++i) rec_put_int(rec, save.pivot_rows[i]);
  put_reals(rec, &csave.comment_text(1, 1), comment_reals);
  write();
  write_matrix(n, ns, n_sec);
  unit_flush(ngf_unit);  // the file is whole before the line says so
  unit_rewind(ngf_unit);
  wlist(listing_unit,
        "(/,/,/,' ****NUMERICAL GREEN''S FUNCTION FILE ON TAPE',I3,' ****',/,5X,"
        "'MATRIX STORAGE -',I7,' COMPLEX NUMBERS',/,/,/)",
        {ngf_unit, matpar.matrix_words});
}

// Reads the numerical Green's function file and restores the saved run.
void gfil(int print_flag) {
  if (!unit_open(ngf_unit, ngf_name, OpenMode::Existing)) file_error("OPENING");
  unit_rewind(ngf_unit);

  Record rec = read_record(1, header_bytes);
  std::size_t at = 0;
  const int nseg = rec_get_int(rec, at);
  const int sym_segs = rec_get_int(rec, at);
  const int npatch = rec_get_int(rec, at);
  const int sym_patches = rec_get_int(rec, at);
  const double wavelength = rec_get_real(rec, at);
  const double frequency = rec_get_real(rec, at);
  const int symmetry = rec_get_int(rec, at);
  const int ground_terms = rec_get_int(rec, at);
  const int ground_type = rec_get_int(rec, at);
  const int radials = rec_get_int(rec, at);
  const double eps = rec_get_real(rec, at);
  const double sigma = rec_get_real(rec, at);
  const double screen_length = rec_get_real(rec, at);
  const double screen_radius = rec_get_real(rec, at);
  const int loads = rec_get_int(rec, at);
  const int comments = rec_get_int(rec, at);
  const int ns = sym_segs + 2 * sym_patches;
  const long long n_wide = static_cast<long long>(nseg) + 2LL * npatch;
  // Counts that no saved run can have.
  if (nseg < 0 || npatch < 0 || sym_segs < 0 || sym_patches < 0 || sym_segs > nseg ||
      sym_patches > npatch || comments < 0 || comments > max_comment_cards ||
      (ground_terms != 1 && ground_terms != 2) ||
      !(std::isfinite(wavelength) && wavelength > 0.0) ||
      !(std::isfinite(frequency) && frequency > 0.0) || (n_wide > 0 && ns <= 0) ||
      (ns > 0 && n_wide % ns != 0) || (ns > 0 && n_wide / ns > max_sym_sections))
    bad_record(1);
  // Ground and screen values that are not numbers, and a wavelength that is
  // not the saved frequency's.
  const double formed = speed_of_light / frequency;
  if (!std::isfinite(eps) || !std::isfinite(sigma) || !std::isfinite(screen_length) ||
      !std::isfinite(screen_radius) || !std::isfinite(formed) ||
      !(std::fabs(wavelength - formed) <= wavelength_tolerance * formed))
    bad_record(1);
  if (static_cast<long long>(nseg) + npatch > slot_limit) too_large();
  const int n = static_cast<int>(n_wide);
  const int n_sec = section_count(n, ns);

  data.ngf_seg_count = nseg;
  data.sym_seg_count = sym_segs;
  data.ngf_patch_count = npatch;
  data.sym_patch_count = sym_patches;
  data.wavelength = wavelength;
  save.frequency_mhz = frequency;
  data.symmetry_kind = symmetry;
  gnd.ground_terms = ground_terms;
  gnd.ground_type = ground_type;
  gnd.radial_count = radials;
  save.ground_eps = eps;
  save.ground_sigma = sigma;
  save.screen_length_m = screen_length;
  save.screen_wire_radius_m = screen_radius;
  zload.ngf_load_count = loads;
  save.comment_count = comments;
  data.seg_count = nseg;
  data.patch_count = npatch;
  data.first_new_seg = nseg + 1;
  data.first_new_patch = npatch + 1;

  const std::size_t nb = static_cast<std::size_t>(nseg);
  if (nseg > 0) {
    rec = read_real_record(2, 24 * nb);
    at = 0;
    get_reals(rec, at, data.seg_x.from(1), nseg);
    get_reals(rec, at, data.seg_y.from(1), nseg);
    get_reals(rec, at, data.seg_z.from(1), nseg);
    rec = read_real_record(3, 24 * nb);
    at = 0;
    get_reals(rec, at, data.seg_length.from(1), nseg);
    get_reals(rec, at, data.seg_radius.from(1), nseg);
    get_reals(rec, at, data.seg_dir_x.from(1), nseg);
    rec = read_real_record(4, 16 * nb);
    at = 0;
    get_reals(rec, at, data.seg_dir_y.from(1), nseg);
    get_reals(rec, at, angl.seg_dir_z.from(1), nseg);
    rec = read_record(5, 8 * nb);
    at = 0;
    for (int i = 1; i <= nseg; ++i) data.end1_link[i] = rec_get_int(rec, at);
    for (int i = 1; i <= nseg; ++i) data.end2_link[i] = rec_get_int(rec, at);
    // A link names a saved segment (either sign) or a saved patch.
    for (int i = 1; i <= nseg; ++i) {
      for (int link : {data.end1_link[i], data.end2_link[i]}) {
        const bool segment = link >= -nseg && link <= nseg;
        const bool patch = link > patch_link_base && link <= patch_link_base + npatch;
        if (!segment && !patch) bad_record(5);
      }
    }
    rec = read_record(6, 4 * nb);
    at = 0;
    for (int i = 1; i <= nseg; ++i) data.tag_number[i] = rec_get_int(rec, at);
    if (loads != 0) {
      rec = read_real_record(7, 16 * nb);
      at = 0;
      for (int i = 1; i <= nseg; ++i) zload.load_impedance[i] = rec_get_complex(rec, at);
    }
    // Centre, length and direction in wavelengths back to end points in metres.
    for (int i = 1; i <= nseg; ++i) {
      const double cx = wavelength * data.seg_x[i], cy = wavelength * data.seg_y[i];
      const double cz = wavelength * data.seg_z[i];
      const double h = 0.5 * wavelength * data.seg_length[i];
      const double dx = data.seg_dir_x[i], dy = data.seg_dir_y[i], dz = angl.seg_dir_z[i];
      data.seg_x[i] = cx - h * dx;
      data.seg_y[i] = cy - h * dy;
      data.seg_z[i] = cz - h * dz;
      data.seg_length[i] = cx + h * dx;
      data.seg_dir_x[i] = cy + h * dy;
      data.seg_dir_y[i] = cz + h * dz;
      data.seg_radius[i] = wavelength * data.seg_radius[i];
    }
  }
  if (npatch > 0) {
    const std::size_t mb = static_cast<std::size_t>(npatch);
    const int s0 = slot_limit - npatch + 1;
    rec = read_real_record(8, 24 * mb);
    at = 0;
    get_reals(rec, at, data.seg_x.from(s0), npatch);
    get_reals(rec, at, data.seg_y.from(s0), npatch);
    get_reals(rec, at, data.seg_z.from(s0), npatch);
    rec = read_real_record(9, 24 * mb);
    at = 0;
    get_reals(rec, at, data.seg_length.from(s0), npatch);
    get_reals(rec, at, data.seg_radius.from(s0), npatch);
    get_reals(rec, at, data.seg_dir_x.from(s0), npatch);
    rec = read_real_record(10, 16 * mb);
    at = 0;
    get_reals(rec, at, data.seg_dir_y.from(s0), npatch);
    get_reals(rec, at, angl.seg_dir_z.from(s0), npatch);
    rec = read_real_record(11, 16 * mb);
    at = 0;
    for (int s = s0; s <= slot_limit; ++s) set_patch_t2_x(s, rec_get_real(rec, at));
    for (int s = s0; s <= slot_limit; ++s) set_patch_t2_y(s, rec_get_real(rec, at));
    rec = read_real_record(12, 8 * mb);
    at = 0;
    for (int s = s0; s <= slot_limit; ++s) set_patch_t2_z(s, rec_get_real(rec, at));
    for (int s = s0; s <= slot_limit; ++s) {
      patch_x(s) *= wavelength;
      patch_y(s) *= wavelength;
      patch_z(s) *= wavelength;
      patch_area(s) *= wavelength * wavelength;
    }
  }

  rec = read_record(13, 4 * plan_members);
  at = 0;
  matpar.matrix_case = rec_get_int(rec, at);
  matpar.block_count = rec_get_int(rec, at);
  matpar.block_columns = rec_get_int(rec, at);
  matpar.last_block_columns = rec_get_int(rec, at);
  matpar.sym_block_count = rec_get_int(rec, at);
  matpar.sym_block_columns = rec_get_int(rec, at);
  matpar.sym_last_block_columns = rec_get_int(rec, at);
  matpar.matrix_words = rec_get_int(rec, at);
  check_plan(n, ns, n_sec);
  if (ground_type == 2) {
    ggrid_block grid;
    if (unit_read_record_into(ngf_unit, &grid, sizeof grid) != RecordRead::ok ||
        !grid_record_valid(grid))
      bad_record(14);
    ggrid = grid;
    grid_loaded();
  }
  if (n_sec > 1) {
    rec = read_real_record(15, 16 * static_cast<std::size_t>(n_sec) * n_sec);
    at = 0;
    for (int j = 1; j <= n_sec; ++j)
      for (int i = 1; i <= n_sec; ++i) smat.sym_transform(i, j) = rec_get_complex(rec, at);
  }
  rec = read_record(16, 4 * static_cast<std::size_t>(n) + 8 * comment_reals);
  at = 0;
  for (int i = 1; i <= n; ++i) {
    const int p = rec_get_int(rec, at);
    if (p < 1 || p > ns) bad_record(16);  // pivots stay within their mode
    save.pivot_rows[i] = p;
  }
  get_reals(rec, at, &csave.comment_text(1, 1), comment_reals);
  read_matrix(n, ns, n_sec);
  unit_rewind(ngf_unit);

  summary(n, ns, n_sec);
  if (print_flag != 0) segment_ends_table();
}
