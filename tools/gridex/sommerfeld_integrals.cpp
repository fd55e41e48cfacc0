// The Sommerfeld integrals of the ground grid and their numerical method.
//
// With gamma1 = sqrt(lambda^2 - k^2), gamma2 = sqrt(lambda^2 - eps k^2) (real
// parts >= 0, +j sqrt(...) on a lossless ground below its branch point),
// Dh = gamma1 + gamma2, Dv = eps gamma1 + gamma2, f = (eps - 1)/(eps + 1),
// e = exp(-gamma1 Z), J0 and J1 of lambda rho, g = exp(-jkR)/R and
// A = -j eta/(8 pi^2), the Hertz potentials of the element in air are
//   vertical:   Pz = A [g(direct) + int Rv J0 e lambda/gamma1],
//               Rv = (eps gamma1 - gamma2)/Dv;
//   horizontal: Px = A [g(direct) + int Rh J0 e lambda/gamma1],
//               Rh = (gamma1 - gamma2)/Dh = (eps - 1) k^2/Dh^2,
//               Pz = A d/dx int U J0 e lambda, U = 2 (eps - 1)/(Dh Dv)
// (eps Px, eps dPx/dz, eps Pz and div P continuous at the ground), and
// E = grad div P + k^2 P. Less the image field f E(image) of the engine
// (Rv -> Rv - f, Rh -> Rh + f, div P -> div P + f/gamma1 ...), with
// Q = Rv - f = 2 eps (eps - 1) k^2/((eps + 1) Dh Dv):
//   erv = A int Q lambda^2 J1 e
//   ezv = A int Q lambda^3/gamma1 J0 e
//   erh = -ezv/eps + A [(1/eps) int Q lambda^2/gamma1 J1/rho e
//                       + k^2 int Rh lambda/gamma1 J0 e] + A k^2 f g
//   eph =            A [(1/eps) int Q lambda^2/gamma1 J1/rho e
//                       - k^2 int Rh lambda/gamma1 J0 e] - A k^2 f g
// (the z field of a horizontal element along rho is -erv). For large
// lambda, Q lambda^2 -> q2 = eps (eps - 1) k^2/(eps + 1)^2 and
// e -> exp(-lambda Z) (1 + a/lambda), a = k^2 Z/2: the integrands less
// q2 (1 + a/lambda) J1, q2 J0 and q2/lambda J1/rho times exp(-lambda Z)
// fall off fast enough to be summed, and the subtracted parts are added
// back in closed form:
//   int J1 exp(-lambda Z) = rho/(R (R + Z)),
//   int J1/lambda exp(-lambda Z) = rho/(R + Z),
//   int J0 exp(-lambda Z) = 1/R.
#include "sommerfeld_integrals.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr double pi = 3.14159265358979323846;

// Gauss-Kronrod 7-15 nodes and weights on [-1, 1].
constexpr double gk_nodes[8] = {
    0.991455371120812639206854697526329, 0.949107912342758524526189684047851,
    0.864864423359769072789712788640926, 0.741531185599394439863864773280788,
    0.586087235467691130294144845693013, 0.405845151377397166906606412076961,
    0.207784955007898467600689403773245, 0.0};
constexpr double gk_weights[8] = {
    0.022935322010529224963732008058970, 0.063092092629978553290700663189204,
    0.104790010322250183839876322541518, 0.140653259715525918745189590510238,
    0.169004726639267902826583426598550, 0.190350578064785409913256402421014,
    0.204432940075298892414161999234649, 0.209482141084727828012999174891714};
constexpr double gauss_weights[4] = {
    0.129484966168869693270611432679082, 0.279705391489276667901467771423780,
    0.381830050505118944950369775488975, 0.417959183673469387755102040816327};

constexpr int max_panels = 400;          // splits of one adaptive integration
constexpr int max_tail_panels = 600;     // half-period panels of the tail
constexpr double tail_negligible = 50.0; // lambda Z beyond which exp(-lambda Z) is nothing
constexpr double decay_panel = 8.0;      // tail panel width in units of 1/Z at most
constexpr int epsilon_window = 24;       // partial sums the extrapolation looks at

// How the integration variable t maps to lambda.
enum class path_map { sine, cosh, direct };

// The point of the integration at t.
lambda_point map_point(path_map m, double t) {
  const double k = grid_k;
  switch (m) {
    case path_map::sine: {
      const double c = std::cos(t);
      return {k * std::sin(t), cplx(0.0, k * c), k * c, cplx(0.0, -1.0)};
    }
    case path_map::cosh: {
      const double s = std::sinh(t);
      return {k * std::cosh(t), cplx(k * s, 0.0), k * s, cplx(1.0, 0.0)};
    }
    case path_map::direct:
    default: {
      const double g = std::sqrt((t - k) * (t + k));
      return {t, cplx(g, 0.0), 1.0, cplx(1.0 / g, 0.0)};
    }
  }
}

// Largest magnitude over the four values.
double max_abs(const four_values& v) {
  double m = 0.0;
  for (const cplx& c : v) m = std::max(m, std::abs(c));
  return m;
}

struct panel {
  double a, b;
  four_values value;
  double error;
};

// The 15-point Kronrod estimate of the integral over [a, b] and its
// difference from the 7-point Gauss estimate.
panel gauss_kronrod(const lambda_integrand& f, path_map m, double a, double b) {
  const double half = 0.5 * (b - a), mid = 0.5 * (a + b);
  four_values kron{}, gauss{}, v;
  for (int i = 0; i < 8; ++i) {
    const int nodes = i == 7 ? 1 : 2;
    for (int s = 0; s < nodes; ++s) {
      const double t = mid + (s == 0 ? 1.0 : -1.0) * half * gk_nodes[i];
      f(map_point(m, t), v);
      for (int c = 0; c < 4; ++c) {
        kron[c] += gk_weights[i] * v[c];
        if (i % 2 == 1) gauss[c] += gauss_weights[i / 2] * v[c];
      }
    }
  }
  panel p{a, b, {}, 0.0};
  for (int c = 0; c < 4; ++c) {
    p.value[c] = half * kron[c];
    p.error = std::max(p.error, std::abs(half * (kron[c] - gauss[c])));
  }
  return p;
}

// Adaptive integral over [a, b]: the panel of largest error is halved until
// the errors add up to at most tol.
four_values adaptive(const lambda_integrand& f, path_map m, double a, double b, double tol) {
  std::vector<panel> panels{gauss_kronrod(f, m, a, b)};
  for (;;) {
    double total = 0.0;
    std::size_t worst = 0;
    for (std::size_t i = 0; i < panels.size(); ++i) {
      total += panels[i].error;
      if (panels[i].error > panels[worst].error) worst = i;
    }
    if (total <= tol || static_cast<int>(panels.size()) >= max_panels) break;
    const panel p = panels[worst];
    const double mid = 0.5 * (p.a + p.b);
    if (!(mid > p.a && mid < p.b)) break;
    panels[worst] = gauss_kronrod(f, m, p.a, mid);
    panels.push_back(gauss_kronrod(f, m, mid, p.b));
  }
  four_values sum{};
  for (const panel& p : panels)
    for (int c = 0; c < 4; ++c) sum[c] += p.value[c];
  return sum;
}

// Limit of the partial sums s by Wynn's epsilon algorithm (the last even
// column reached); stops early where two entries coincide.
cplx epsilon_limit(const std::vector<cplx>& s) {
  const std::size_t n = s.size();
  std::vector<cplx> before(n + 1, cplx(0.0)), now(s), next;
  cplx best = s.back();
  for (std::size_t col = 1; col < n; ++col) {
    next.assign(n - col, cplx(0.0));
    for (std::size_t i = 0; i + 1 < now.size(); ++i) {
      const cplx d = now[i + 1] - now[i];
      if (d == cplx(0.0)) return col % 2 == 1 ? now[i + 1] : best;
      next[i] = before[i + 1] + 1.0 / d;
      if (!std::isfinite(next[i].real()) || !std::isfinite(next[i].imag())) return best;
    }
    before = now;
    now = next;
    if (col % 2 == 0) best = now.back();
  }
  return best;
}

// Adds the integrals over [la, lb] with the map m, in pieces no longer than
// width (in lambda), so that no piece holds more than one oscillation or
// decay length for the error estimate to miss.
void add_range(const lambda_integrand& f, path_map m, double la, double lb, double width,
               double tol, four_values& sum) {
  const int pieces = std::max(1, static_cast<int>(std::ceil((lb - la) / width)));
  const double k = grid_k;
  for (int p = 0; p < pieces; ++p) {
    const double a = la + (lb - la) * p / pieces, b = la + (lb - la) * (p + 1) / pieces;
    double ta = a, tb = b;
    if (m == path_map::cosh) {
      ta = std::acosh(std::max(1.0, a / k));
      tb = std::acosh(b / k);
    }
    const four_values v = adaptive(f, m, ta, tb, tol / pieces);
    for (int c = 0; c < 4; ++c) sum[c] += v[c];
  }
}

}  // namespace

four_values sommerfeld_integral(const lambda_integrand& f, double rho, double z, cplx k2,
                                double scale, const integration_options& opt) {
  const double k = grid_k;
  const double tol = opt.tolerance * scale;
  const double half_period = rho > 0.0 ? pi / rho : HUGE_VAL;
  const double width = z > 0.0 ? std::min(half_period, decay_panel / z) : half_period;
  four_values sum = adaptive(f, path_map::sine, 0.0, 0.5 * pi, 0.1 * tol);

  // [k, tail]: hyperbolic substitution, a break at the branch point of the
  // ground, pieces of at most a half period.
  const double tail = opt.tail_start * std::max(k, std::abs(k2));
  std::vector<double> cuts{k};
  if (opt.split_path) cuts.push_back(2.0 * k);
  const double branch = k2.real();
  if (branch > cuts.back() * (1.0 + 1e-9) && branch < tail) cuts.push_back(branch);
  cuts.push_back(tail);
  std::sort(cuts.begin(), cuts.end());
  for (std::size_t i = 0; i + 1 < cuts.size(); ++i) {
    const path_map m = (opt.split_path && cuts[i] >= 2.0 * k) ? path_map::direct : path_map::cosh;
    add_range(f, m, cuts[i], cuts[i + 1], width, 0.2 * tol, sum);
  }

  // The tail: panels of a half period (or of the decay length), their
  // partial sums taken to the limit.
  if (z * tail > tail_negligible) return sum;
  std::vector<cplx> partial[4];
  four_values running{}, last_limit{};
  int settled = 0, small = 0;
  double a = tail;
  for (int n = 0; n < max_tail_panels; ++n) {
    const four_values v = adaptive(f, path_map::direct, a, a + width, 0.01 * tol);
    a += width;
    for (int c = 0; c < 4; ++c) {
      running[c] += v[c];
      partial[c].push_back(running[c]);
      if (partial[c].size() > static_cast<std::size_t>(epsilon_window))
        partial[c].erase(partial[c].begin());
    }
    small = max_abs(v) <= 0.01 * tol ? small + 1 : 0;
    if (small >= 2) {
      for (int c = 0; c < 4; ++c) sum[c] += running[c];
      return sum;
    }
    if (n < 3) continue;
    four_values limit;
    double change = 0.0;
    for (int c = 0; c < 4; ++c) {
      limit[c] = epsilon_limit(partial[c]);
      change = std::max(change, std::abs(limit[c] - last_limit[c]));
    }
    last_limit = limit;
    settled = change <= 0.1 * tol ? settled + 1 : 0;
    if (settled >= 2) break;
  }
  for (int c = 0; c < 4; ++c) sum[c] += last_limit[c];
  return sum;
}

namespace {

// gamma2 = sqrt(lambda^2 - k2sq) with a real part >= 0; on a lossless
// ground below the branch point, +j sqrt(k2sq - lambda^2) (outgoing).
cplx gamma2_of(double lambda, cplx k2sq) {
  const cplx s = lambda * lambda - k2sq;
  if (s.imag() == 0.0 && s.real() < 0.0) return cplx(0.0, std::sqrt(-s.real()));
  return std::sqrt(s);
}

// J1(x)/x, 1/2 at x = 0.
double j1_over_x(double x) {
  if (x < 1e-6) return 0.5 - x * x / 16.0;
  return std::cyl_bessel_j(1.0, x) / x;
}

}  // namespace

ground_functions sommerfeld_values(cplx eps, double r, double theta,
                                const integration_options& opt) {
  if (eps == cplx(1.0)) return {};
  const double k = grid_k, k_sq = k * k;
  const cplx a_const(0.0, -grid_field_constant);
  const cplx f = (eps - 1.0) / (eps + 1.0);
  const cplx q2 = eps * (eps - 1.0) * k_sq / ((eps + 1.0) * (eps + 1.0));
  const double st = std::sin(theta), ct = std::cos(theta);
  if (r <= 0.0) {
    // R times the closed-form parts; the integrals stay finite as R -> 0.
    const cplx c3 = q2 / (1.0 + st);
    return {a_const * q2 * ct / (1.0 + st), a_const * q2,
            a_const * (-q2 / eps + c3 / eps + k_sq * f), a_const * (c3 / eps - k_sq * f)};
  }
  const double rho = std::max(0.0, r * ct), z = r * st;
  const double a = 0.5 * k_sq * z;
  const cplx k2sq = eps * k_sq;
  const cplx qc = 2.0 * eps * (eps - 1.0) * k_sq / (eps + 1.0);
  const cplx hc = (eps - 1.0) * k_sq;
  const lambda_integrand integrand = [&](const lambda_point& p, four_values& out) {
    const double lam = p.lambda;
    const cplx g2 = gamma2_of(lam, k2sq);
    const cplx dh = p.gamma1 + g2, dv = eps * p.gamma1 + g2;
    const cplx q = qc / (dh * dv);
    const cplx rh = hc / (dh * dh);
    const double x = lam * rho;
    const double j0 = std::cyl_bessel_j(0.0, x);
    const double jx = j1_over_x(x);
    const double j1 = x * jx, j1r = lam * jx;
    const cplx e = std::exp(-p.gamma1 * z);
    const double es = std::exp(-lam * z);
    const double l2 = lam * lam;
    out[0] = q * l2 * j1 * e * p.w0 - q2 * (j1 + a * rho * jx) * es * p.w0;
    out[1] = q * l2 * lam * j0 * e * p.w1 - q2 * j0 * es * p.w0;
    out[2] = q * l2 * j1r * e * p.w1 - q2 * jx * es * p.w0;
    out[3] = rh * lam * j0 * e * p.w1;
  };
  const double scale = (std::abs(q2) + k_sq * std::abs(eps - 1.0)) / r;
  const four_values in = sommerfeld_integral(integrand, rho, z, std::sqrt(k2sq), scale, opt);
  const cplx c1 = q2 * (rho / (r * (r + z)) + a * rho / (r + z));
  const cplx c2 = q2 / r;
  const cplx c3 = q2 / (r + z);
  const cplx g = std::polar(1.0, -k * r) / r;
  const cplx ezv = a_const * (in[1] + c2);
  ground_functions out;
  out.erv = a_const * (in[0] + c1);
  out.ezv = ezv;
  out.erh = -ezv / eps + a_const * ((in[2] + c3) / eps + k_sq * in[3]) + a_const * k_sq * f * g;
  out.eph = a_const * ((in[2] + c3) / eps - k_sq * in[3]) - a_const * k_sq * f * g;
  const cplx norm = r * std::polar(1.0, k * r);
  out.erv *= norm;
  out.ezv *= norm;
  out.erh *= norm;
  out.eph *= norm;
  return out;
}
