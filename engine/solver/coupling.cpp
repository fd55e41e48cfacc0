// Coupling between the CP ports: couple records, for each excitation that
// drives the next port alone, its driving-point and transfer admittances,
// and after the last port prints the maximum coupling of every pair with
// the load and input impedances that give it (max_coupling).
#include "solver/coupling.h"

#include <cmath>
#include <complex>

#include "blocks.h"
#include "listing.h"
#include "model/segment_lookup.h"
#include "solver/factor.h"
#include "utilities.h"

namespace {

constexpr int listing_unit = 3;
// Below this ratio the coupling takes its series form (0.01 held in single
// precision, 0.009999999776482582).
constexpr double series_ratio = static_cast<double>(0.01f);

// a / b formed as a conj(b) / |b|^2.
cplx quotient(cplx a, cplx b) {
  const double d = b.real() * b.real() + b.imag() * b.imag();
  const double re = a.real() * b.real() + a.imag() * b.imag();
  const double im = a.imag() * b.real() - a.real() * b.imag();
  return {re / d, im / d};
}

// Index in coupling_mutual_y of port j seen while port p is excited (n
// ports; p itself skipped).
int mutual_index(int p, int j, int n) { return (p - 1) * (n - 1) + (j < p ? j : j - 1); }

// The isolation table of the n recorded ports.
void isolation_table(int n) {
  wlist(listing_unit,
        "(/,/,/,36X,'- - - ISOLATION DATA - - -',/,/,6X,'- - COUPLING BETWEEN - -',8X,"
        "'MAXIMUM',15X,'- - - FOR MAXIMUM COUPLING - - -',/,12X,'SEG.',14X,'SEG.',3X,"
        "'COUPLING',4X,'LOAD IMPEDANCE (2ND SEG.)',7X,'INPUT IMPEDANCE',/,2X,'TAG/SEG.',3X,"
        "'NO.',4X,'TAG/SEG.',3X,'NO.',6X,'(DB)',8X,'REAL',9X,'IMAG.',9X,'REAL',9X,'IMAG.')");
  for (int i = 1; i < n; ++i) {
    const int ti = yparm.coupling_tag[i], pi = yparm.coupling_seg[i];
    const int si = isegno(ti, pi);
    for (int j = i + 1; j <= n; ++j) {
      const int tj = yparm.coupling_tag[j], pj = yparm.coupling_seg[j];
      const int sj = isegno(tj, pj);
      const cplx y12 = 0.5 * (yparm.coupling_mutual_y[mutual_index(i, j, n)] +
                              yparm.coupling_mutual_y[mutual_index(j, i, n)]);
      double r, c;
      cplx zl, zin;
      const bool in_range =
          max_coupling(yparm.coupling_self_y[i], yparm.coupling_self_y[j], y12, r, c, zl, zin);
      if (!std::isfinite(r) || (in_range && !(std::isfinite(db10(c)) && is_finite(zl) &&
                                              is_finite(zin))))
        not_finite_stop("COUPLING IS");
      if (!in_range) {
        wlist(listing_unit,
              "(2(1X,I4,1X,I4,1X,I5,2X),'**ERROR** COUPLING IS NOT BETWEEN 0 AND 1. (=',1P,"
              "E12.5,')')",
              {ti, pi, si, tj, pj, sj, r});
        continue;
      }
      wlist(listing_unit, "(2(1X,I4,1X,I4,1X,I5,2X),F9.3,2X,1P,2(2X,E12.5,1X,E12.5))",
            {ti, pi, si, tj, pj, sj, db10(c), zl.real(), zl.imag(), zin.real(), zin.imag()});
    }
  }
}

}  // namespace

bool max_coupling(cplx y11, cplx y22, cplx y12, double& r, double& c, cplx& zl, cplx& zin) {
  const cplx q = y12 * y12;
  const double h = safe_abs(q);
  cplx x = 0.0;
  if (h == 0.0) {
    // No transfer admittance: no coupling, and conjugate matching at both
    // ports (x = 0 has no direction to take from q).
    r = 0.0;
    c = 0.0;
  } else {
    r = h / (2.0 * y11.real() * y22.real() - q.real());
    if (!(r >= 0.0 && r <= 1.0)) return false;
    c = r < series_ratio ? 0.5 * (r + 0.25 * r * r * r) : (1.0 - std::sqrt(1.0 - r * r)) / r;
    x = cplx(c * q.real() / h, -c * q.imag() / h);
  }
  const cplx w = quotient(1.0 - x, 1.0 + x);
  const cplx yl = y22.real() * (1.0 + w) - y22;
  zl = quotient(1.0, yl);
  const cplx yin = y11 - quotient(q, y22 + yl);
  zin = quotient(1.0, yin);
  return true;
}

void couple(const cplx* e, double wavelength) {
  if (vsorc.applied_src_count != 1 || vsorc.slope_src_count != 0) return;
  const int n = yparm.coupling_port_count;
  // Every port is recorded: later excitations add nothing until a CP card
  // starts the list again.
  if (yparm.coupling_ports_done >= n) return;
  const int p = yparm.coupling_ports_done + 1;
  const int s = isegno(yparm.coupling_tag[p], yparm.coupling_seg[p]);
  if (s != vsorc.applied_src_seg[1]) return;
  yparm.coupling_ports_done = p;
  const cplx v = vsorc.applied_src_voltage[1];
  yparm.coupling_self_y[p] = quotient(wavelength * e[s - 1], v);
  for (int j = 1; j <= n; ++j) {
    if (j == p) continue;
    const int sj = isegno(yparm.coupling_tag[j], yparm.coupling_seg[j]);
    yparm.coupling_mutual_y[mutual_index(p, j, n)] = quotient(wavelength * e[sj - 1], v);
  }
  if (p < n) return;
  isolation_table(n);
}
