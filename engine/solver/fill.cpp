// The interaction-matrix fill: cmset, which fills the equations of the
// first symmetric section block by block (wire and patch sources, loads,
// the symmetric-mode combination, the block writes to scratch unit 11),
// and the element routines cmww, cmws, cmsw and cmss.
#include "solver/fill.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <string>
#include <vector>

#include "blocks.h"
#include "solver/basis.h"
#include "solver/efield.h"
#include "solver/ground_kernel.h"
#include "solver/hfield.h"
#include "solver/matrix_fill.h"
#include "solver/out_of_core.h"
#include "solver/patch_kernels.h"
#include "solver/workers.h"
#include "units.h"

namespace {

constexpr double pi_fill = 3.141592654;
constexpr int patch_link_base = 10000;  // a link at or above this joins a patch
constexpr int block_unit = 11;          // scratch unit of the out-of-core blocks
constexpr int block_write_tag = 31;     // names the fill's block write to the block copier

// Element (r, x) of the storage mode: adds v, or sets it when add is false.
inline void put(cplx* mat, int ld, cplx* aux, int ldx, int mode, int r, int x, cplx v,
                bool add) {
  cplx* at;
  if (mode == 0)
    at = mat + (r - 1) + static_cast<long long>(x - 1) * ld;
  else if (mode == 2 && x > ld)
    at = aux + (x - ld - 1) + static_cast<long long>(r - 1) * ldx;
  else
    at = mat + (x - 1) + static_cast<long long>(r - 1) * ld;
  if (add)
    *at += v;
  else
    *at = v;
}

// Spreads the three term values tk, ts, tc of one observation over the
// components in segj, added to (r, bf_segment) in the storage mode.
void spread(cplx* mat, int ld, cplx* aux, int ldx, int mode, int r, cplx tk, cplx ts, cplx tc) {
  const int count = segj.bf_count;
  if (mode == 1) {
    cplx* col = mat + static_cast<long long>(r - 1) * ld - 1;
    for (int c = 1; c <= count; ++c)
      col[segj.bf_segment[c]] +=
          tk * segj.bf_const_coef[c] + ts * segj.bf_sin_coef[c] + tc * segj.bf_cos_coef[c];
    return;
  }
  for (int c = 1; c <= count; ++c) {
    const cplx v = tk * segj.bf_const_coef[c] + ts * segj.bf_sin_coef[c] +
                   tc * segj.bf_cos_coef[c];
    put(mat, ld, aux, ldx, mode, r, segj.bf_segment[c], v, true);
  }
}

// Patch joined by end 1 (f = -1) or end 2 (f = +1) of segment i, end 2
// first; 0 when neither end meets a patch.
int joined_patch(int i, double& f, bool end1_first) {
  const int l1 = data.end1_link[i], l2 = data.end2_link[i];
  if (end1_first) {
    if (l1 >= patch_link_base) {
      f = -1.0;
      return l1 - patch_link_base;
    }
    if (l2 >= patch_link_base) {
      f = 1.0;
      return l2 - patch_link_base;
    }
    return 0;
  }
  if (l2 >= patch_link_base) {
    f = 1.0;
    return l2 - patch_link_base;
  }
  if (l1 >= patch_link_base) {
    f = -1.0;
    return l1 - patch_link_base;
  }
  return 0;
}

// Value at the patch end (f = -1 end 1, +1 end 2) of segment i of the last
// component in segj (the segment's own basis function).
double own_value_at_end(int i, double f) {
  const int c = segj.bf_count;
  const double psi = pi_fill * data.seg_length[i] * f;
  return segj.bf_const_coef[c] + std::sin(psi) * segj.bf_sin_coef[c] +
         std::cos(psi) * segj.bf_cos_coef[c];
}


// The basis components of every wire source segment (trio, with the
// unknown numbers of the fill) and its extended-kernel end codes, gathered
// once so that the fill can run through the matrix column by column.
struct SourceTable {
  std::vector<int> first;  // components of segment j: first[j] .. first[j+1]-1
  std::vector<int> unknown;
  std::vector<double> a, b, c;
  std::vector<int> code1, code2;
};

SourceTable source_table(int n, int m) {
  SourceTable t;
  const int nseg = data.seg_count;
  t.first.assign(nseg + 2, 0);
  t.code1.assign(nseg + 1, 0);
  t.code2.assign(nseg + 1, 0);
  for (int j = 1; j <= nseg; ++j) {
    trio(j);
    t.first[j] = static_cast<int>(t.unknown.size());
    for (int c = 1; c <= segj.bf_count; ++c) {
      const int x = segj.bf_segment[c];
      t.unknown.push_back(x + ((x - 1) / n) * 2 * m);
      t.a.push_back(segj.bf_const_coef[c]);
      t.b.push_back(segj.bf_sin_coef[c]);
      t.c.push_back(segj.bf_cos_coef[c]);
    }
    if (dataj.extended_kernel != 0) {
      kernel_end_codes(j);
      t.code1[j] = dataj.end1_kernel[1];
      t.code2[j] = dataj.end2_kernel[1];
    }
  }
  t.first[nseg + 1] = static_cast<int>(t.unknown.size());
  return t;
}

// Makes wire segment j the source of dataj with its end codes.
void load_table_source(const SourceTable& t, int j) {
  load_wire_source(j);
  if (dataj.extended_kernel != 0) {
    dataj.end1_kernel[1] = t.code1[j];
    dataj.end2_kernel[1] = t.code2[j];
  }
}

// Adds the three term values of source j over its components to one
// stored column (col[x] is row x).
void add_source(const SourceTable& t, int j, cplx* col, cplx tk, cplx ts, cplx tc) {
  for (int k = t.first[j]; k < t.first[j + 1]; ++k)
    col[t.unknown[k]] += tk * t.a[k] + ts * t.b[k] + tc * t.c[k];
}

// Tangential fields along (dx, dy, dz) at (x, y, z), radius a, of source
// segment j when it lies in free space at or beyond the KH distance: the
// values efld and cmww give there, in the same operations, without going
// through dataj. False (nothing computed) for any other pair.
inline bool far_in_free_space(int j, double x, double y, double z, double a, double dx,
                              double dy, double dz, cplx& tk, cplx& ts, cplx& tc) {
  if (gnd.ground_terms != 1) return false;
  const double ux = data.seg_dir_x[j], uy = data.seg_dir_y[j], uz = 1.0 * angl.seg_dir_z[j];
  const double ddx = x - data.seg_x[j], ddy = y - data.seg_y[j], ddz = z - 1.0 * data.seg_z[j];
  const double zp = ddx * ux + ddy * uy + ddz * uz;
  const double wx = ddx - zp * ux, wy = ddy - zp * uy, wz = ddz - zp * uz;
  const double rho = std::sqrt(wx * wx + wy * wy + wz * wz + a * a);
  const double r = std::sqrt(zp * zp + rho * rho);
  if (r < dataj.approx_distance) return false;
  double ex = 0.0, ey = 0.0, ez = 0.0;
  if (rho > 1e-10) {
    const double inv_rho = 1.0 / rho;
    ex = wx * inv_rho;
    ey = wy * inv_rho;
    ez = wz * inv_rho;
  }
  cplx ezk, erk, ezc, erc;
  element_field(data.seg_length[j], r, zp, rho, ezk, erk, ezc, erc);
  const cplx kx = ex * erk + ux * ezk, ky = ey * erk + uy * ezk, kz = ez * erk + uz * ezk;
  const cplx cx = ex * erc + ux * ezc, cy = ey * erc + uy * ezc, cz = ez * erc + uz * ezc;
  const cplx zero = 0.0;
  tk = dx * kx + dy * ky + dz * kz;
  ts = dx * zero + dy * zero + dz * zero;
  tc = dx * cx + dy * cy + dz * cz;
  return true;
}

// An integration warning held back during a block's column-by-column pass,
// with its place in the order that cmww and cmws called source by source
// would write it: by source segment, the wire equations before the patch
// equations, then by equation (the patch sources of section q come after
// every wire source, as source N + q).
struct HeldLine {
  int source, patch_phase, equation;
  std::string text;
};

// The held warnings of one thread, and the collector of its current kernel
// call.
struct HeldLines {
  std::vector<HeldLine> lines;
  std::vector<std::string> fresh;

  // Files the lines of the kernel call just made under its source and
  // equation.
  void take(int source, int patch_phase, int equation) {
    for (std::string& text : fresh) lines.push_back({source, patch_phase, equation, std::move(text)});
    fresh.clear();
  }
};

// Writes the held lines of every thread to the listing in source order.
void write_held(std::vector<HeldLines>& held) {
  std::vector<HeldLine> all;
  for (HeldLines& h : held) {
    for (HeldLine& l : h.lines) all.push_back(std::move(l));
    h.lines.clear();
  }
  std::stable_sort(all.begin(), all.end(), [](const HeldLine& a, const HeldLine& b) {
    if (a.source != b.source) return a.source < b.source;
    if (a.patch_phase != b.patch_phase) return a.patch_phase < b.patch_phase;
    return a.equation < b.equation;
  });
  for (const HeldLine& l : all) unit_write(3, l.text);
}

// One column block of the fill and what its parts share. The parts of the
// first pass each own whole storage columns (a wire equation, or the one
// or two equations of a patch): they clear them and add the wire sources.
// The parts of the second pass assign and add the patch sources, again by
// whole columns. Every part starts from the kernel state of the caller and
// keeps its warnings with its thread, so a block comes out the same on any
// number of threads.
struct BlockFill {
  const SourceTable* t;
  const kernel_state* start;
  cplx* mat;
  long long nu;
  int b0, w, i1, iw, ip1, ip2;
  int p1;                    // first patch with an equation in the block
  int wire_parts;            // parts of the wire equations in the first pass
  std::vector<int> splits;   // second pass: first equation of each wire part
  std::vector<HeldLines> held;  // one per thread

  // Storage column of equation i of the block (patch equation e is
  // equation n + e).
  cplx* column(int i) const { return mat + static_cast<long long>(i - b0 - 1) * nu; }
};

// Source evaluations (equations times sources) of a block a thread should
// have at least: about 1.5 ms of work, against some 40 us to start a thread
// and 10 us to wake one. A 51-segment structure (2601) stays on one thread,
// a 121-segment one takes three.
constexpr long long fill_evaluations_per_thread = 4000;

// Wire sources at wire equation i: every source segment in turn (the order
// in which each element gathers its terms is that of cmww called source by
// source), the segment's own load after its own source term.
void wire_column(const BlockFill& f, int i, HeldLines& held) {
  const SourceTable& t = *f.t;
  const int nseg = data.seg_count;
  const int n = data.sym_seg_count;
  cplx* col = f.column(i) - 1;
  const double xi = data.seg_x[i], yi = data.seg_y[i], zi = data.seg_z[i];
  const double ai = data.seg_radius[i];
  const double dx = data.seg_dir_x[i], dy = data.seg_dir_y[i], dz = angl.seg_dir_z[i];
  for (int j = 1; j <= nseg; ++j) {
    cplx tk, ts, tc;
    if (!far_in_free_space(j, xi, yi, zi, ai, dx, dy, dz, tk, ts, tc)) {
      load_table_source(t, j);
      efld(xi, yi, zi, ai, i - j);
      if (!held.fresh.empty()) held.take(j, 0, i);
      tk = dx * dataj.field_const_x + dy * dataj.field_const_y + dz * dataj.field_const_z;
      ts = dx * dataj.field_sin_x + dy * dataj.field_sin_y + dz * dataj.field_sin_z;
      tc = dx * dataj.field_cos_x + dy * dataj.field_cos_y + dz * dataj.field_cos_z;
    }
    add_source(t, j, col, tk, ts, tc);
    if (j == i && zload.load_count != 0 && j <= n && j - f.b0 >= 1 && j - f.b0 <= f.w) {
      for (int k = t.first[j]; k < t.first[j + 1]; ++k)
        col[t.unknown[k]] -= (t.a[k] + t.c[k]) * zload.load_impedance[j];
    }
  }
}

// Adds sg times the components along (tx, ty, tz) of the three term fields
// in dataj, spread over the components of source j, to one stored column.
void add_tangential(const SourceTable& t, int j, cplx* col, double sg, double tx, double ty,
                    double tz) {
  add_source(t, j, col,
             sg * (tx * dataj.field_const_x + ty * dataj.field_const_y + tz * dataj.field_const_z),
             sg * (tx * dataj.field_sin_x + ty * dataj.field_sin_y + tz * dataj.field_sin_z),
             sg * (tx * dataj.field_cos_x + ty * dataj.field_cos_y + tz * dataj.field_cos_z));
}

// Wire sources at the equations of patch p in the block: both share the
// patch's magnetic field (computed for the first of them, as cmws does).
void patch_column_pair(const BlockFill& f, int p, HeldLines& held) {
  const SourceTable& t = *f.t;
  const int nseg = data.seg_count;
  const int i = std::max(2 * p - 1, f.ip1);  // the equation that computes the field
  const int s = patch_slot(p);
  const double sg = -patch_sign(s);
  const int n = data.sym_seg_count;
  cplx* col_odd = i % 2 == 1 ? f.column(n + i) - 1 : nullptr;
  cplx* col_even = 2 * p <= f.ip2 ? f.column(n + 2 * p) - 1 : nullptr;
  for (int j = 1; j <= nseg; ++j) {
    load_wire_source(j);
    hsfld(patch_x(s), patch_y(s), patch_z(s), 0.0);
    if (!held.fresh.empty()) held.take(j, 1, i);
    if (col_odd) add_tangential(t, j, col_odd, sg, patch_t2_x(s), patch_t2_y(s), patch_t2_z(s));
    if (col_even) add_tangential(t, j, col_even, sg, patch_t1_x(s), patch_t1_y(s), patch_t1_z(s));
  }
}

// Equations first..last of the block, in storage columns first-b0.. : clears
// their columns.
void clear_columns(const BlockFill& f, int first, int last) {
  std::fill(f.column(first), f.column(last + 1), cplx(0.0));
}

// Makes the kernels called by one part collect their warnings in the
// part's thread.
struct PartSink {
  std::vector<std::string>* const previous;
  explicit PartSink(HeldLines& held) : previous(kernel_warning_sink()) {
    kernel_warning_sink() = &held.fresh;
  }
  ~PartSink() { kernel_warning_sink() = previous; }
};

// Starts a part from the caller's kernel state, the grid interpolation's
// cell forgotten: what a part computes does not depend on the parts its
// thread ran before it.
void start_part(const BlockFill& f) {
  kernel_state_load(*f.start);
  intrp_cache() = intrp_state{};
}

// First pass, part k: a wire equation, or the equations of one patch.
void wire_source_part(BlockFill& f, int k, int thread) {
  start_part(f);
  HeldLines& held = f.held[thread];
  const PartSink sink(held);
  if (k < f.wire_parts) {
    const int i = f.i1 + k;
    clear_columns(f, i, i);
    if (data.seg_count != 0) wire_column(f, i, held);
  } else {
    const int p = f.p1 + (k - f.wire_parts);
    const int n = data.sym_seg_count;
    clear_columns(f, n + std::max(2 * p - 1, f.ip1), n + std::min(2 * p, f.ip2));
    if (data.seg_count != 0) patch_column_pair(f, p, held);
  }
}

// The wire equations at which cmsw's count of junction sub-patches stands
// at its start for every section: where a run of its observation segments
// may be split without changing what it computes (normally every one).
std::vector<int> junction_splits(int i1, int iw, int m, int ns) {
  std::vector<char> ok(iw - i1 + 1, 1);
  for (int q = 1; q <= ns; ++q) {
    const int j1 = (q - 1) * m + 1, j2 = q * m;
    int g = 1;
    for (int i = i1; i <= iw; ++i) {
      if (g != 1) ok[i - i1] = 0;
      double f = 0.0;
      const int pj = joined_patch(i, f, false);
      for (int p = j1; p <= j2; ++p)
        for (int t = 1; t <= gnd.ground_terms; ++t)
          if ((p == pj || g != 1) && t != 2) g = g % 4 + 1;
    }
  }
  std::vector<int> splits;
  for (int i = i1; i <= iw; ++i)
    if (i == i1 || ok[i - i1]) splits.push_back(i);
  return splits;
}

// Second pass, part k: the patch sources of every section at a run of wire
// equations (cmsw), or at the equations of one patch (cmss). Warnings of
// section q file after those of every wire source, as cmset's calls would
// write them: section by section, cmsw before cmss.
void patch_source_part(BlockFill& f, int k, int thread) {
  start_part(f);
  HeldLines& held = f.held[thread];
  const PartSink sink(held);
  const int n = data.sym_seg_count, m = data.sym_patch_count;
  const int u = n + 2 * m;
  const int ns = (2 * data.patch_count + data.seg_count) / u;
  const int wire_parts = static_cast<int>(f.splits.size());
  for (int q = 1; q <= ns; ++q) {
    const int j1 = (q - 1) * m + 1, j2 = q * m;
    const int r0 = q * u - 2 * m + 1;
    if (k < wire_parts) {
      const int a = f.splits[k];
      const int b = k + 1 < wire_parts ? f.splits[k + 1] - 1 : f.iw;
      cplx* col = f.column(a);
      cmsw(j1, j2, a, b, col + (r0 - 1), col, 0, static_cast<int>(f.nu), 1);
      if (!held.fresh.empty()) held.take(data.seg_count + q, 0, a);
    } else {
      const int p = f.p1 + (k - wire_parts);
      const int ea = std::max(2 * p - 1, f.ip1), eb = std::min(2 * p, f.ip2);
      cmss(j1, j2, ea, eb, f.column(n + ea) + (r0 - 1), static_cast<int>(f.nu), 1);
      if (!held.fresh.empty()) held.take(data.seg_count + q, 1, ea);
    }
  }
}

}  // namespace

// Makes wire segment j the source of dataj.
void load_wire_source(int j) {
  dataj.src_length = data.seg_length[j];
  dataj.src_radius = data.seg_radius[j];
  dataj.src_x = data.seg_x[j];
  dataj.src_y = data.seg_y[j];
  dataj.src_z = data.seg_z[j];
  dataj.src_dir_x = data.seg_dir_x[j];
  dataj.src_dir_y = data.seg_dir_y[j];
  dataj.src_dir_z = angl.seg_dir_z[j];
}

// Makes the patch in slot s the source of dataj.
void load_patch_source(int s) {
  src_area() = patch_area(s);
  dataj.src_x = patch_x(s);
  dataj.src_y = patch_y(s);
  dataj.src_z = patch_z(s);
  src_t1_x() = patch_t1_x(s);
  src_t1_y() = patch_t1_y(s);
  src_t1_z() = patch_t1_z(s);
  src_t2_x() = patch_t2_x(s);
  set_src_t2_y(patch_t2_y(s));
  set_src_t2_z(patch_t2_z(s));
}

void cmww(int j, int i1, int i2, cplx* mat, int ld, cplx* aux, int ldx, int mode) {
  load_wire_source(j);
  if (dataj.extended_kernel != 0) kernel_end_codes(j);
  for (int i = i1; i <= i2; ++i) {
    const int r = i - i1 + 1;
    efld(data.seg_x[i], data.seg_y[i], data.seg_z[i], data.seg_radius[i], i - j);
    const double dx = data.seg_dir_x[i], dy = data.seg_dir_y[i], dz = angl.seg_dir_z[i];
    const cplx tk = dx * dataj.field_const_x + dy * dataj.field_const_y + dz * dataj.field_const_z;
    const cplx ts = dx * dataj.field_sin_x + dy * dataj.field_sin_y + dz * dataj.field_sin_z;
    const cplx tc = dx * dataj.field_cos_x + dy * dataj.field_cos_y + dz * dataj.field_cos_z;
    spread(mat, ld, aux, ldx, mode, r, tk, ts, tc);
  }
}

void cmws(int j, int i1, int i2, cplx* mat, int ld, cplx* aux, int ldx, int mode) {
  load_wire_source(j);
  for (int i = i1; i <= i2; ++i) {
    const int r = i - i1 + 1;
    const int p = (i + 1) / 2;
    const int s = patch_slot(p);
    if (i % 2 == 1 || i == i1) hsfld(patch_x(s), patch_y(s), patch_z(s), 0.0);
    double tx, ty, tz;
    if (i % 2 == 1) {
      tx = patch_t2_x(s);
      ty = patch_t2_y(s);
      tz = patch_t2_z(s);
    } else {
      tx = patch_t1_x(s);
      ty = patch_t1_y(s);
      tz = patch_t1_z(s);
    }
    const double sg = -patch_sign(s);
    const cplx tk = sg * (tx * dataj.field_const_x + ty * dataj.field_const_y + tz * dataj.field_const_z);
    const cplx ts = sg * (tx * dataj.field_sin_x + ty * dataj.field_sin_y + tz * dataj.field_sin_z);
    const cplx tc = sg * (tx * dataj.field_cos_x + ty * dataj.field_cos_y + tz * dataj.field_cos_z);
    spread(mat, ld, aux, ldx, mode, r, tk, ts, tc);
  }
}

void cmsw(int j1, int j2, int i1, int i2, cplx* mat, cplx* aux, int off, int ld, int mode) {
  const int n = data.sym_seg_count;
  const int m2 = 2 * data.sym_patch_count;
  if (mode < 0) {
    // Single-junction mode: j1 is the segment.
    const int i = j1;
    if (i < i1 || i > i2) return;
    double f = 0.0;
    const int p = joined_patch(i, f, true);
    if (p == 0 || p > data.ngf_patch_count) return;
    load_patch_source(patch_slot(p));
    dataj.patch_image = 1;
    cplx e[9];
    pcint(data.seg_x[i], data.seg_y[i], data.seg_z[i], data.seg_dir_x[i], data.seg_dir_y[i],
          angl.seg_dir_z[i], e);
    const double b = own_value_at_end(i, f);
    put(aux, ld, aux, ld, 0, i - i1 + 1, segj.bf_segment[segj.bf_count], b * f * e[8], true);
    return;
  }
  int g = 1;
  cplx e[9];
  for (int i = i1; i <= i2; ++i) {
    const int r = i - i1 + 1;
    const double xi = data.seg_x[i], yi = data.seg_y[i], zi = data.seg_z[i];
    const double dx = data.seg_dir_x[i], dy = data.seg_dir_y[i], dz = angl.seg_dir_z[i];
    double f = 0.0;
    const int pj = joined_patch(i, f, false);
    for (int p = j1; p <= j2; ++p) {
      const int c = p - j1 + 1;
      const int s = patch_slot(p);
      load_patch_source(s);
      for (int t = 1; t <= gnd.ground_terms; ++t) {
        dataj.patch_image = t;
        if ((p == pj || g != 1) && t != 2) {
          // The four sub-patches of the joined patch, from p on.
          if (g == 1) {
            pcint(xi, yi, zi, dx, dy, dz, e);
            const cplx fj = f * e[8];
            trio(i);
            int x;
            if (i > data.ngf_seg_count) {
              x = i - off;
              if (i <= n) x += ((x - 1) / n) * m2;
            } else {
              x = data.ngf_joint_index[i] + (data.seg_count - data.ngf_seg_count) +
                  2 * (data.patch_count - data.ngf_patch_count);
            }
            const double b = own_value_at_end(i, f);
            put(aux, ld, aux, ld, mode == 0 ? 0 : 1, r, x, b * fj, true);
          }
          put(mat, ld, mat, ld, mode == 0 ? 0 : 1, r, 2 * c - 1, e[g - 1], false);
          put(mat, ld, mat, ld, mode == 0 ? 0 : 1, r, 2 * c, e[g + 3], false);
          g = g % 4 + 1;
          continue;
        }
        unere(xi, yi, zi);
        const cplx e1 = dx * dataj.field_const_x + dy * dataj.field_const_y + dz * dataj.field_const_z;
        const cplx e2 = dx * dataj.field_sin_x + dy * dataj.field_sin_y + dz * dataj.field_sin_z;
        put(mat, ld, mat, ld, mode == 0 ? 0 : 1, r, 2 * c - 1, e1, true);
        put(mat, ld, mat, ld, mode == 0 ? 0 : 1, r, 2 * c, e2, true);
      }
    }
  }
}

void cmss(int j1, int j2, int i1, int i2, cplx* mat, int ld, int mode) {
  const int q1 = (i1 + 1) / 2, q2 = (i2 + 1) / 2;
  int c0 = i1 % 2 == 1 ? 1 : 0;
  const int md = mode == 0 ? 0 : 1;
  for (int q = q1; q <= q2; ++q, c0 += 2) {
    const int s = patch_slot(q);
    const double sg = patch_sign(s);
    const double a1x = sg * patch_t1_x(s), a1y = sg * patch_t1_y(s), a1z = sg * patch_t1_z(s);
    const double a2x = sg * patch_t2_x(s), a2y = sg * patch_t2_y(s), a2z = sg * patch_t2_z(s);
    const double xo = patch_x(s), yo = patch_y(s), zo = patch_z(s);
    for (int p = j1; p <= j2; ++p) {
      const int c = p - j1 + 1;
      const int sp = patch_slot(p);
      load_patch_source(sp);
      hintg(xo, yo, zo);
      cplx a11 = -(a2x * dataj.field_const_x + a2y * dataj.field_const_y + a2z * dataj.field_const_z);
      const cplx a12 = -(a2x * dataj.field_sin_x + a2y * dataj.field_sin_y + a2z * dataj.field_sin_z);
      const cplx a21 = -(a1x * dataj.field_const_x + a1y * dataj.field_const_y + a1z * dataj.field_const_z);
      cplx a22 = -(a1x * dataj.field_sin_x + a1y * dataj.field_sin_y + a1z * dataj.field_sin_z);
      if (s == sp) {
        a11 -= 0.5;
        a22 += 0.5;
      }
      if (2 * q - 1 >= i1) {
        put(mat, ld, mat, ld, md, c0, 2 * c - 1, a11, false);
        put(mat, ld, mat, ld, md, c0, 2 * c, a12, false);
      }
      if (2 * q - 1 < i2) {
        put(mat, ld, mat, ld, md, c0 + 1, 2 * c - 1, a21, false);
        put(mat, ld, mat, ld, md, c0 + 1, 2 * c, a22, false);
      }
    }
  }
}

void cmset(int nu, cplx* mat, double khd, int ekf) {
  const int n = data.sym_seg_count, m = data.sym_patch_count;
  const int nseg = data.seg_count, npatch = data.patch_count;
  const int u = n + 2 * m;
  // Nothing to fill (and no section size to divide by).
  if (nu <= 0 || u <= 0) return;
  const int ns = (2 * npatch + nseg) / u;
  if (matpar.matrix_case > 2) unit_rewind(block_unit);
  dataj.approx_distance = khd;
  dataj.extended_kernel = ekf;
  const long long ldm = nu;
  auto at = [&](int row, int col) -> cplx& { return mat[(row - 1) + (col - 1) * ldm]; };
  const SourceTable sources = source_table(n, m);
  const kernel_state start = kernel_state_save();
  for (int b = 1; b <= matpar.block_count; ++b) {
    BlockFill f;
    f.t = &sources;
    f.start = &start;
    f.mat = mat;
    f.nu = ldm;
    f.b0 = (b - 1) * matpar.block_columns;
    f.w = b == matpar.block_count ? matpar.last_block_columns : matpar.block_columns;
    f.i1 = f.b0 + 1;
    const int i2 = f.b0 + f.w;
    f.iw = std::min(i2, n);
    f.ip1 = std::max(1, f.i1 - n);
    f.ip2 = i2 - n;
    f.p1 = (f.ip1 + 1) / 2;
    f.wire_parts = std::max(0, f.iw - f.i1 + 1);
    const int patch_parts = f.ip1 <= f.ip2 ? (f.ip2 + 1) / 2 - f.p1 + 1 : 0;
    const long long evaluations = static_cast<long long>(f.w) * (nseg + 2LL * npatch);
    const int threads = threads_for(evaluations, fill_evaluations_per_thread);
    f.held.resize(threads);
    auto first_pass = [&f](int k, int thread) { wire_source_part(f, k, thread); };
    run_parts(f.wire_parts + patch_parts, threads, first_pass);
    if (npatch != 0) {
      if (f.wire_parts > 0) f.splits = junction_splits(f.i1, f.iw, m, ns);
      auto second_pass = [&f](int k, int thread) { patch_source_part(f, k, thread); };
      run_parts(static_cast<int>(f.splits.size()) + patch_parts, threads, second_pass);
    }
    write_held(f.held);
    const int mc = matpar.matrix_case;
    if (mc == 2 || mc == 4 || mc == 5) {
      for (int i = 1; i <= f.w; ++i) {
        for (int j = 1; j <= u; ++j) {
          cplx sum = 0.0;
          for (int k = 1; k <= ns; ++k) {
            scratm.scratch_vector[k] = at(j + (k - 1) * u, i);
            sum += scratm.scratch_vector[k];
          }
          at(j, i) = sum;
          for (int kk = 2; kk <= ns; ++kk) {
            cplx v = scratm.scratch_vector[1];
            for (int k = 2; k <= ns; ++k) v += smat.sym_transform(kk, k) * scratm.scratch_vector[k];
            at(j + (kk - 1) * u, i) = v;
          }
        }
      }
    }
    if (mc >= 3)
      blckot(mat, block_unit, 1, static_cast<int>(2 * matpar.block_columns * ldm), 1,
             block_write_tag);
  }
  // The kernels' working blocks are left as they were before the fill,
  // whichever thread computed what.
  kernel_state_load(start);
  if (matpar.matrix_case > 2) unit_rewind(block_unit);
}
