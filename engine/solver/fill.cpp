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
#include "solver/hfield.h"
#include "solver/matrix_fill.h"
#include "solver/out_of_core.h"
#include "solver/patch_kernels.h"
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

// Integration warnings of one block, held back during its column-by-column
// pass and written in the order that cmww and cmws called source by source
// would write them: by source segment, the wire equations before the patch
// equations, then by equation.
struct HeldWarnings {
  struct Line {
    int source, patch_phase, equation;
    std::string text;
  };
  std::vector<Line> lines;
  std::vector<std::string> fresh;  // collector of the current kernel call
  std::vector<std::string>* previous_sink;

  HeldWarnings() : previous_sink(kernel_warning_sink()) { kernel_warning_sink() = &fresh; }
  ~HeldWarnings() { kernel_warning_sink() = previous_sink; }

  // Files the lines of the kernel call just made under its source and
  // equation.
  void take(int source, int patch_phase, int equation) {
    for (std::string& text : fresh) lines.push_back({source, patch_phase, equation, std::move(text)});
    fresh.clear();
  }

  // Writes the held lines to the listing in source order.
  void write() {
    kernel_warning_sink() = previous_sink;
    std::stable_sort(lines.begin(), lines.end(), [](const Line& a, const Line& b) {
      if (a.source != b.source) return a.source < b.source;
      if (a.patch_phase != b.patch_phase) return a.patch_phase < b.patch_phase;
      return a.equation < b.equation;
    });
    for (const Line& l : lines) unit_write(3, l.text);
    lines.clear();
  }
};

// The wire sources of one block, column by column: for each observation
// equation every source segment in turn (the order in which each element
// gathers its terms is that of cmww and cmws called source by source), the
// segment's own load after its own source term.
void wire_sources(const SourceTable& t, int nu, cplx* mat, int b0, int w, int i1, int iw,
                  int ip1, int ip2, int cp) {
  const int nseg = data.seg_count;
  const int n = data.sym_seg_count;
  HeldWarnings held;
  for (int i = i1; i <= iw; ++i) {
    cplx* col = mat + static_cast<long long>(i - b0 - 1) * nu - 1;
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
      if (j == i && zload.load_count != 0 && j <= n && j - b0 >= 1 && j - b0 <= w) {
        for (int k = t.first[j]; k < t.first[j + 1]; ++k)
          col[t.unknown[k]] -= (t.a[k] + t.c[k]) * zload.load_impedance[j];
      }
    }
  }
  // Patch equations: both equations of a patch share its magnetic field.
  for (int i = ip1; i <= ip2; ++i) {
    if (i % 2 == 0 && i != ip1) continue;
    const int p = (i + 1) / 2;
    const int s = patch_slot(p);
    const double sg = -patch_sign(s);
    const bool odd_in = i % 2 == 1;  // equation 2p-1 lies in the block
    const bool even_in = 2 * p <= ip2;
    cplx* col_odd = odd_in ? mat + static_cast<long long>(cp + i - ip1 - 1) * nu - 1 : nullptr;
    cplx* col_even =
        even_in ? mat + static_cast<long long>(cp + 2 * p - ip1 - 1) * nu - 1 : nullptr;
    for (int j = 1; j <= nseg; ++j) {
      load_wire_source(j);
      hsfld(patch_x(s), patch_y(s), patch_z(s), 0.0);
      if (!held.fresh.empty()) held.take(j, 1, i);
      if (col_odd) {
        const double tx = patch_t2_x(s), ty = patch_t2_y(s), tz = patch_t2_z(s);
        add_source(t, j, col_odd,
                   sg * (tx * dataj.field_const_x + ty * dataj.field_const_y + tz * dataj.field_const_z),
                   sg * (tx * dataj.field_sin_x + ty * dataj.field_sin_y + tz * dataj.field_sin_z),
                   sg * (tx * dataj.field_cos_x + ty * dataj.field_cos_y + tz * dataj.field_cos_z));
      }
      if (col_even) {
        const double tx = patch_t1_x(s), ty = patch_t1_y(s), tz = patch_t1_z(s);
        add_source(t, j, col_even,
                   sg * (tx * dataj.field_const_x + ty * dataj.field_const_y + tz * dataj.field_const_z),
                   sg * (tx * dataj.field_sin_x + ty * dataj.field_sin_y + tz * dataj.field_sin_z),
                   sg * (tx * dataj.field_cos_x + ty * dataj.field_cos_y + tz * dataj.field_cos_z));
      }
    }
  }
  held.write();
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
  for (int b = 1; b <= matpar.block_count; ++b) {
    const int b0 = (b - 1) * matpar.block_columns;
    const int w = b == matpar.block_count ? matpar.last_block_columns : matpar.block_columns;
    std::fill(mat, mat + w * ldm, cplx(0.0));
    const int i1 = b0 + 1, i2 = b0 + w;
    const int iw = std::min(i2, n);
    const int ip1 = std::max(1, i1 - n), ip2 = i2 - n;
    const int cp = i1 <= n ? n - i1 + 2 : 1;
    if (nseg != 0) wire_sources(sources, nu, mat, b0, w, i1, iw, ip1, ip2, cp);
    if (npatch != 0) {
      for (int q = 1; q <= ns; ++q) {
        const int j1 = (q - 1) * m + 1, j2 = q * m;
        const int r0 = q * u - 2 * m + 1;
        if (i1 <= iw) cmsw(j1, j2, i1, iw, &at(r0, 1), mat, 0, nu, 1);
        if (ip1 <= ip2) cmss(j1, j2, ip1, ip2, &at(r0, cp), nu, 1);
      }
    }
    const int mc = matpar.matrix_case;
    if (mc == 2 || mc == 4 || mc == 5) {
      for (int i = 1; i <= w; ++i) {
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
  if (matpar.matrix_case > 2) unit_rewind(block_unit);
}
