// Junction basis functions: sbf (one basis function on one segment), trio
// (all components on one segment) and tbf (one basis function whole).
//
// The segments met at an end are found by walking the ring of end links; a
// ground or patch end is modelled by the segment's own mirror image, a ring
// with the segment itself as its only member.
#include "solver/basis.h"

#include <cmath>
#include <cstdlib>

#include "blocks.h"
#include "listing.h"
#include "units.h"

namespace {

constexpr double pi_basis = 3.141592654;
// Below this half-angle 1 - cos 2D is taken from its series (0.015 held in
// single precision).
constexpr double series_limit = 0.014999999664723873;
constexpr double euler_gamma = 0.577215664;
constexpr int patch_link_base = 10000;  // a link above this joins a patch
constexpr int max_members = max_bf_components - 1;  // ring members of both ends

// One segment met in a ring, with its ring sign.
struct Member {
  int seg;
  double p;
};

// The per-segment quantities of the basis-function formulas.
struct SegTerms {
  double d, sin_d, cos_d, s, c, a, t;
};

// D, S, C, A and T of segment k (length and radius in wavelengths).
SegTerms seg_terms(int k) {
  SegTerms q;
  q.d = pi_basis * data.seg_length[k];
  q.sin_d = std::sin(q.d);
  q.cos_d = std::cos(q.d);
  q.s = 2.0 * q.sin_d * q.cos_d;
  if (q.d > series_limit) {
    q.c = 1.0 - q.cos_d * q.cos_d + q.sin_d * q.sin_d;
  } else {
    const double x2 = 4.0 * q.d * q.d;
    q.c = x2 * (0.5 + x2 * (x2 * 0.0013888889 - 0.041666666667));
  }
  q.a = 1.0 / junction_charge_constant(k);
  q.t = q.a * q.c / q.s;
  return q;
}

// Link code at end e (1 or 2) of segment s.
int link_at(int s, int e) { return e == 1 ? data.end1_link[s] : data.end2_link[s]; }

// Walks the ring at end `end` of segment i, appending its members to list
// from position n on. A free end has no ring; a ground or patch end gives i
// itself with sign +1. Returns false for a broken ring: a zero, ground or
// patch link after the first step, a link naming no segment, or more than
// max_members members in the list.
bool walk_ring(int i, int end, Member* list, int& n) {
  int k = link_at(i, end);
  if (k == 0) return true;
  if (k == i || k > patch_link_base) {
    if (n >= max_members) return false;
    list[n++] = {i, 1.0};
    return true;
  }
  double p = -1.0;
  int s = i;
  int e = end;
  for (;;) {
    const int m = std::abs(k);
    if (k == 0 || k > patch_link_base || m == s || m > data.seg_count) return false;
    if (k > 0) {
      p = -p;
      e = 3 - e;
    }
    if (m == i) return true;
    if (n >= max_members) return false;
    list[n++] = {m, p};
    s = m;
    k = link_at(m, e);
  }
}

// Terms a, b, c of ring member m (sign p) in a basis function centred on i.
void member_terms(const Member& m, int i, double& a, double& b, double& c) {
  const SegTerms q = seg_terms(m.seg);
  a = m.p * q.a / q.s;
  b = q.a / (2.0 * q.cos_d);
  c = -m.p * q.a / (2.0 * q.sin_d);
  if (m.seg == i) b = -b;
}

// Factors of the end-1 and end-2 members and the centre coefficients of the
// basis function of segment i, for the rings present at its ends.
struct Scaling {
  double f1 = 0.0, f2 = 0.0;             // member factors of end 1 and end 2
  double a = -1.0, b = 0.0, c = 0.0;     // centre component
};

// Scaling and centre term of basis function i, with ring sums sum1 and sum2
// and the free-end term n_end (0 when left out).
Scaling centre_scaling(int i, bool ring1, bool ring2, double sum1, double sum2, double n_end) {
  const SegTerms q = seg_terms(i);
  const double c2 = q.cos_d * q.cos_d - q.sin_d * q.sin_d;
  Scaling r;
  if (ring1 && ring2) {
    const double g = q.s * (q.a * q.a - sum1 * sum2) + c2 * q.a * (sum1 + sum2);
    r.f1 = (q.a * q.c + q.s * sum2) / g;
    r.f2 = (q.a * q.c + q.s * sum1) / g;
    r.b = q.sin_d * q.a * (r.f1 - r.f2) / q.s;
    r.c = q.cos_d * q.a * (r.f1 + r.f2) / q.s;
  } else if (ring1) {
    r.f1 = (q.c + q.s * n_end) / (q.s * (q.a - n_end * sum1) + c2 * (sum1 + n_end * q.a));
    const double den = c2 - q.s * n_end;
    r.b = (r.f1 * q.a * (q.cos_d - n_end * q.sin_d) - q.sin_d) / den;
    r.c = (q.cos_d - r.f1 * q.a * (q.sin_d + n_end * q.cos_d)) / den;
  } else if (ring2) {
    r.f2 = (q.c + q.s * n_end) / (q.s * (q.a - n_end * sum2) + c2 * (sum2 + n_end * q.a));
    const double den = c2 - q.s * n_end;
    r.b = (q.sin_d - r.f2 * q.a * (q.cos_d - n_end * q.sin_d)) / den;
    r.c = (q.cos_d - r.f2 * q.a * (q.sin_d + n_end * q.cos_d)) / den;
  } else {
    r.c = 1.0 / (q.cos_d - n_end * q.sin_d);
  }
  return r;
}

// Free-end term N of segment i.
double free_end_term(int i) {
  const double m = pi_basis * data.seg_radius[i];
  return m * (1.0 - 0.5 * m * m) / (1.0 - m * m);
}

// Sum of T over the members list[from..to-1].
double ring_sum(const Member* list, int from, int to) {
  double sum = 0.0;
  for (int k = from; k < to; ++k) sum += seg_terms(list[k].seg).t;
  return sum;
}

// Writes a connection error line of a basis-function routine and stops.
[[noreturn]] void connection_error(const char* layout, int seg) {
  wlist(3, layout, {seg});
  error_stop();
}

}  // namespace

double junction_charge_constant(int k) {
  return std::log(1.0 / (pi_basis * data.seg_radius[k])) - euler_gamma;
}

void sbf(int i, int j, double& a, double& b, double& c) {
  a = b = c = 0.0;
  Member list[max_members];
  int n = 0;
  if (!walk_ring(i, 1, list, n))
    connection_error("(' SBF - SEGMENT CONNECTION ERROR FOR SEGMENT',I5)", i);
  const int n1 = n;
  if (!walk_ring(i, 2, list, n))
    connection_error("(' SBF - SEGMENT CONNECTION ERROR FOR SEGMENT',I5)", i);
  int met_end = 0;
  for (int k = 0; k < n; ++k) {
    if (list[k].seg != j) continue;
    member_terms(list[k], i, a, b, c);
    met_end = k < n1 ? 1 : 2;
  }
  const Scaling sc = centre_scaling(i, data.end1_link[i] != 0, data.end2_link[i] != 0,
                                    ring_sum(list, 0, n1), ring_sum(list, n1, n),
                                    free_end_term(i));
  if (met_end == 1) {
    a *= sc.f1;
    b *= sc.f1;
    c *= sc.f1;
  } else if (met_end == 2) {
    a *= sc.f2;
    b *= -sc.f2;
    c *= sc.f2;
  }
  if (j == i) {
    a += sc.a;
    b += sc.b;
    c += sc.c;
  }
}

void trio(int j) {
  segj.bf_count = 0;
  Member list[max_members];
  int n = 0;
  for (int end = 1; end <= 2; ++end) {
    const int k = link_at(j, end);
    if (k == 0 || k == j || k > patch_link_base) continue;
    if (!walk_ring(j, end, list, n))
      connection_error("(' TRIO - SEGMENT CONNENTION ERROR FOR SEGMENT',I5)", j);
  }
  for (int k = 0; k < n; ++k) {
    const int m = list[k].seg;
    if (m == j) continue;
    const int q = ++segj.bf_count;
    sbf(m, j, segj.bf_const_coef[q], segj.bf_sin_coef[q], segj.bf_cos_coef[q]);
    segj.bf_segment[q] = m;
  }
  const int q = ++segj.bf_count;
  sbf(j, j, segj.bf_const_coef[q], segj.bf_sin_coef[q], segj.bf_cos_coef[q]);
  segj.bf_segment[q] = j;
}

void tbf(int i, int end_cap) {
  segj.bf_count = 0;
  Member list[max_members];
  int n = 0;
  if (!walk_ring(i, 1, list, n))
    connection_error("(' TBF - SEGMENT CONNECTION ERROR FOR SEGMENT',I5)", i);
  const int n1 = n;
  if (!walk_ring(i, 2, list, n))
    connection_error("(' TBF - SEGMENT CONNECTION ERROR FOR SEGMENT',I5)", i);
  const Scaling sc = centre_scaling(i, data.end1_link[i] != 0, data.end2_link[i] != 0,
                                    ring_sum(list, 0, n1), ring_sum(list, n1, n),
                                    end_cap != 0 ? free_end_term(i) : 0.0);
  for (int k = 0; k < n; ++k) {
    double a, b, c;
    member_terms(list[k], i, a, b, c);
    const int q = ++segj.bf_count;
    if (k < n1) {
      segj.bf_const_coef[q] = sc.f1 * a;
      segj.bf_sin_coef[q] = sc.f1 * b;
      segj.bf_cos_coef[q] = sc.f1 * c;
    } else {
      segj.bf_const_coef[q] = sc.f2 * a;
      segj.bf_sin_coef[q] = -sc.f2 * b;
      segj.bf_cos_coef[q] = sc.f2 * c;
    }
    segj.bf_segment[q] = list[k].seg;
  }
  const int q = ++segj.bf_count;
  segj.bf_const_coef[q] = sc.a;
  segj.bf_sin_coef[q] = sc.b;
  segj.bf_cos_coef[q] = sc.c;
  segj.bf_segment[q] = i;
}
