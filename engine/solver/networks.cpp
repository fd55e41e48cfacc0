// Solution of the structure with its two-port networks and transmission
// lines: the asymmetry check of the driving-point admittances, the network
// equations with the port voltages as extra unknowns, the port excitation
// table and the antenna input parameters with the input power and the
// network loss.
#include "solver/networks.h"

#include <cmath>
#include <complex>
#include <vector>

#include "blocks.h"
#include "listing.h"
#include "solver/excitation.h"
#include "solver/factor.h"
#include "solver/solgf.h"
#include "units.h"
#include "utilities.h"

namespace {

constexpr int listing_unit = 3;
constexpr int net_dim = 30;       // rows and columns of the network system
constexpr double two_pi = 6.283185308;

// The network system, kept between calls while network_ready is 1.
// Y(i, j) is stored column-major with leading dimension 30; undriven ports
// take rows from 1 upward, driven ports (network port on a source segment)
// from 30 downward.
struct network_state {
  cplx y[net_dim * net_dim];
  int pivots[net_dim];
  cplx rhs[net_dim];
  cplx v[net_dim];
  int undriven_seg[net_dim];  // list A
  int driven_seg[net_dim];    // list B
  cplx driven_voltage[net_dim];
  int undriven_count;         // NTEQ
  int driven_count;           // NTSC
};
constinit network_state net{};  // constant-initialised: nothing to clear at start-up

std::vector<cplx> work;  // work vector of the unit solves

cplx& Y(int i, int j) { return net.y[(i - 1) + (j - 1) * net_dim]; }

// The network system cannot hold the ports: nothing was solved, so the run
// ends with status 1.
[[noreturn]] void dimension_stop() {
  wlist(listing_unit, "(1X,'ERROR - - NETWORK ARRAY DIMENSIONS TOO SMALL')");
  error_stop();
}

int total_equations() { return netcx.equation_count + netcx.ngf_new_equation_count; }

// Stops the run unless the solution just expanded by cabc is finite: the
// segment currents and patch current components in e, and the current
// amplitudes of every segment, from which the tables and fields are formed.
void check_solution(const cplx* e) {
  const int n = data.seg_count + 3 * data.patch_count;
  for (int k = 0; k < n; ++k)
    if (!is_finite(e[k])) not_finite_stop("CURRENTS ARE");
  for (int i = 1; i <= data.seg_count; ++i)
    if (!all_finite({crnt.amp_const_re[i], crnt.amp_const_im[i], crnt.amp_sin_re[i],
                     crnt.amp_sin_im[i], crnt.amp_cos_re[i], crnt.amp_cos_im[i]}))
      not_finite_stop("CURRENTS ARE");
}

// One solve of the structure for vector b through the solution routine.
void structure_solve(cplx* a, cplx* bp, cplx* cp, cplx* dp, int* pivots, cplx* b) {
  const int neq2 = netcx.ngf_new_equation_count;
  solgf(a, bp, cp, dp, b, pivots, data.sym_seg_count, data.ngf_seg_count, data.seg_count,
        data.sym_patch_count, data.ngf_patch_count, data.patch_count, netcx.equation_count,
        neq2, neq2 != 0 ? neq2 : 1);
}

// Sizes the work vector for the solution and the expanded patch currents.
void size_work() {
  const std::size_t need = static_cast<std::size_t>(
      std::max(total_equations(), data.seg_count + 3 * data.patch_count));
  if (work.size() < need) work.resize(need);
}

// Unit solve at segment s: afterwards work[m-1] is the current at the centre
// of segment m. Slope sources carry no current in these solves.
void unit_solve(int s, cplx* a, cplx* bp, cplx* cp, cplx* dp, int* pivots) {
  size_work();
  std::fill(work.begin(), work.end(), cplx(0.0));
  work[s - 1] = 1.0;
  const int held = vsorc.slope_used_count;
  vsorc.slope_used_count = 0;
  structure_solve(a, bp, cp, dp, pivots, work.data());
  cabc(work.data());
  vsorc.slope_used_count = held;
}

// Appends s to the list unless present; returns its 1-based position.
int find_or_add(int* list, int& count, int s) {
  for (int i = 0; i < count; ++i)
    if (list[i] == s) return i + 1;
  if (count >= net_dim) dimension_stop();
  list[count++] = s;
  return count;
}

// First applied-field source on segment s, or 0.
int source_on(int s) {
  for (int i = 1; i <= vsorc.applied_src_count; ++i)
    if (vsorc.applied_src_seg[i] == s) return i;
  return 0;
}

// Relative asymmetry of the driving-point admittances of the port and
// source segments.
void asymmetry_check(cplx* a, cplx* bp, cplx* cp, cplx* dp, int* pivots) {
  int list[net_dim];
  int n = 0;
  auto add = [&](int s) {
    for (int i = 0; i < n; ++i)
      if (list[i] == s) return;
    if (n >= net_dim) dimension_stop();
    list[n++] = s;
  };
  for (int j = 1; j <= netcx.network_count; ++j) {
    add(netcx.net_seg1[j]);
    add(netcx.net_seg2[j]);
  }
  for (int i = 1; i <= vsorc.applied_src_count; ++i) add(vsorc.applied_src_seg[i]);
  if (n < 2) return;
  for (int i = 1; i <= n; ++i) {
    unit_solve(list[i - 1], a, bp, cp, dp, pivots);
    for (int j = 1; j <= n; ++j)
      Y(j, i) = work[list[j - 1] - 1] / data.seg_length[list[i - 1]];
  }
  double largest = 0.0, sum = 0.0;
  int seg_i = 0, seg_j = 0;
  for (int i = 2; i <= n; ++i) {
    for (int j = 1; j < i; ++j) {
      const double rel = safe_abs((Y(i, j) - Y(j, i)) / Y(i, j));
      sum += rel * rel;
      if (rel >= largest) {
        largest = rel;
        seg_i = list[i - 1];
        seg_j = list[j - 1];
      }
    }
  }
  const double rms = std::sqrt(2.0 * sum / (n * (n - 1.0)));
  if (!std::isfinite(largest) || !std::isfinite(rms))
    not_finite_stop("DRIVING POINT ADMITTANCE ASYMMETRY IS");
  wlist(listing_unit,
        "(/,/,/,3X,'MAXIMUM RELATIVE ASYMMETRY OF THE DRIVING POINT',' ADMITTANCE MATRIX IS',"
        "1P,E10.3,' FOR SEGMENTS',I5,' AND',I5,/,3X,'RMS RELATIVE ASYMMETRY IS',E10.3)",
        {largest, seg_i, seg_j, rms});
}

// Two-port admittances y11, y12, y22 of network j (siemens).
void two_port(int j, cplx& y11, cplx& y12, cplx& y22) {
  if (netcx.net_kind[j] == 1) {
    y11 = cplx(netcx.net_y11_re[j], netcx.net_y11_im[j]);
    y12 = cplx(netcx.net_y12_re[j], netcx.net_y12_im[j]);
    y22 = cplx(netcx.net_y22_re[j], netcx.net_y22_im[j]);
    return;
  }
  const double z0 = netcx.net_y11_re[j];
  const double bl = two_pi * netcx.net_y11_im[j] / data.wavelength;
  const double s = std::sin(bl), c = std::cos(bl);
  y12 = cplx(0.0, 1.0 / (z0 * s));
  if (netcx.net_kind[j] == 3) y12 = -y12;
  const cplx shunt = cplx(0.0, -(c / s) / z0);
  y11 = cplx(netcx.net_y12_re[j], netcx.net_y12_im[j]) + shunt;
  y22 = cplx(netcx.net_y22_re[j], netcx.net_y22_im[j]) + shunt;
}

// Builds and factors the network equations.
void build_network(cplx* a, cplx* bp, cplx* cp, cplx* dp, int* pivots) {
  for (cplx& z : net.y) z = 0.0;
  for (cplx& z : net.rhs) z = 0.0;
  net.undriven_count = net.driven_count = 0;
  for (int j = 1; j <= netcx.network_count; ++j) {
    const int seg[2] = {netcx.net_seg1[j], netcx.net_seg2[j]};
    int row[2];
    int src[2];
    for (int p = 0; p < 2; ++p) {
      src[p] = source_on(seg[p]);
      if (src[p] != 0) {
        int pos = 0;
        for (int i = 0; i < net.driven_count; ++i)
          if (net.driven_seg[i] == seg[p]) pos = i + 1;
        if (pos == 0) {
          if (net.driven_count >= net_dim) dimension_stop();
          net.driven_seg[net.driven_count] = seg[p];
          net.driven_voltage[net.driven_count] = vsorc.applied_src_voltage[src[p]];
          pos = ++net.driven_count;
        }
        row[p] = net_dim + 1 - pos;
      } else {
        row[p] = find_or_add(net.undriven_seg, net.undriven_count, seg[p]);
      }
      if (net.undriven_count + net.driven_count > net_dim) dimension_stop();
    }
    cplx y11, y12, y22;
    two_port(j, y11, y12, y22);
    const cplx self[2] = {y11, y22};
    for (int p = 0; p < 2; ++p) {
      const int r = row[p], other = row[1 - p];
      if (src[p] == 0) {
        Y(r, r) -= self[p] * data.seg_length[seg[p]];
        Y(r, other) -= y12 * data.seg_length[seg[p]];
      } else {
        const cplx v = net.driven_voltage[net_dim - r];
        net.rhs[r - 1] += self[p] * v / data.wavelength;
        net.rhs[other - 1] += y12 * v / data.wavelength;
      }
    }
  }
  // Structure terms: the current at port j of the unit solve at port i goes
  // with the network term of ports i and j, as the factorisation reads the
  // stored array transposed.
  for (int i = 1; i <= net.undriven_count; ++i) {
    unit_solve(net.undriven_seg[i - 1], a, bp, cp, dp, pivots);
    for (int j = 1; j <= net.undriven_count; ++j) Y(i, j) += work[net.undriven_seg[j - 1] - 1];
  }
  if (net.undriven_count > 0) factr(net.undriven_count, net.y, net.pivots, net_dim);
}

// The header of the port and antenna-input tables.
const char* const column_head =
    "/,3X,'TAG',3X,'SEG.',4X,'VOLTAGE (VOLTS)',9X,'CURRENT (AMPS)',9X,'IMPEDANCE (OHMS)',"
    "8X,'ADMITTANCE (MHOS)',6X,'POWER',/,3X,'NO.',3X,'NO.',4X,'REAL',8X,'IMAG.',"
    "3(7X,'REAL',8X,'IMAG.'),5X,'(WATTS)'";

// One row of the port or antenna-input table; returns the power.
double port_row(const char* layout, int s, cplx v, cplx i, bool print) {
  const cplx y = i / v;
  const cplx z = v / i;
  netcx.input_impedance = z;
  const double p = 0.5 * (v * std::conj(i)).real();
  if (!print) return p;
  // A port without current has no impedance, a port without voltage no
  // admittance: such a row is no result.
  if (!is_finite(v) || !is_finite(i) || !is_finite(y) || !is_finite(z) || !std::isfinite(p))
    not_finite_stop("INPUT IMPEDANCE IS");
  wlist(listing_unit, layout,
        {data.tag_number[s], s, v.real(), v.imag(), i.real(), i.imag(), z.real(), z.imag(),
         y.real(), y.imag(), p});
  return p;
}

const char* const port_layout = "(2(1X,I5),1P,9E12.5)";
const char* const slope_layout = "(1X,I5,' *',I4,1P,9E12.5)";

}  // namespace

void netwk(cplx* a, cplx* bp, cplx* cp, cplx* dp, int* pivots, cplx* e) {
  netcx.input_power = 0.0;
  netcx.network_loss = 0.0;
  const double wl = data.wavelength;
  if (netcx.network_ready == 0) {
    if (netcx.asymmetry_check != 0) asymmetry_check(a, bp, cp, dp, pivots);
    if (netcx.network_count > 0) build_network(a, bp, cp, dp, pivots);
  }
  const bool networks = netcx.network_count > 0;
  if (networks) {
    size_work();
    const int neqt = total_equations();
    for (int i = 0; i < neqt; ++i) work[i] = e[i];
    structure_solve(a, bp, cp, dp, pivots, work.data());
    cabc(work.data());
    const int nteq = net.undriven_count;
    for (int i = 1; i <= nteq; ++i)
      net.v[i - 1] = net.rhs[i - 1] + work[net.undriven_seg[i - 1] - 1];
    if (nteq > 0) solve(nteq, net.y, net.pivots, net.v, net_dim);
    for (int i = 1; i <= nteq; ++i) e[net.undriven_seg[i - 1] - 1] -= net.v[i - 1];
    structure_solve(a, bp, cp, dp, pivots, e);
    cabc(e);
    check_solution(e);
    const bool print = netcx.port_table_off != 1;
    if (print) {
      wlist(listing_unit,
            "(/,/,/,27X,'- - - STRUCTURE EXCITATION DATA AT NETWORK CONNECTION POINTS - - -')");
      wlist(listing_unit, std::string("(") + column_head + ")");
    }
    for (int i = 1; i <= nteq; ++i) {
      const int s = net.undriven_seg[i - 1];
      const cplx v = net.v[i - 1] * data.seg_length[s] * wl;
      netcx.network_loss -= port_row(port_layout, s, v, e[s - 1] * wl, print);
    }
    for (int i = 1; i <= net.driven_count; ++i) {
      const int s = net.driven_seg[i - 1];
      netcx.network_loss -=
          port_row(port_layout, s, net.driven_voltage[i - 1], e[s - 1] * wl, print);
    }
  } else {
    structure_solve(a, bp, cp, dp, pivots, e);
    cabc(e);
    check_solution(e);
  }
  if (vsorc.applied_src_count + vsorc.slope_src_count <= 0) return;
  wlist(listing_unit, "(/,/,/,42X,'- - - ANTENNA INPUT PARAMETERS - - -')");
  wlist(listing_unit, std::string("(") + column_head + ")");
  for (int k = 1; k <= vsorc.applied_src_count; ++k) {
    const int s = vsorc.applied_src_seg[k];
    const cplx v = vsorc.applied_src_voltage[k];
    int driven = 0;
    if (networks)
      for (int i = 1; i <= net.driven_count; ++i)
        if (net.driven_seg[i - 1] == s) driven = i;
    cplx cur = e[s - 1];
    if (driven != 0) {
      const int col = net_dim + 1 - driven;
      cur += net.rhs[col - 1];
      for (int j = 1; j <= net.undriven_count; ++j) cur -= Y(j, col) * net.v[j - 1];
    }
    const double p = port_row(port_layout, s, v, cur * wl, true);
    netcx.input_power += p;
    if (driven != 0) netcx.network_loss += p;
  }
  for (int k = 1; k <= vsorc.slope_src_count; ++k) {
    const int s = vsorc.slope_src_seg[k];
    const cplx v = vsorc.slope_src_voltage[k];
    const double pl = 3.141592654 * data.seg_length[s];
    const cplx cur = (cplx(crnt.amp_const_re[s], crnt.amp_const_im[s]) -
                      cplx(crnt.amp_sin_re[s], crnt.amp_sin_im[s]) * std::sin(pl) +
                      cplx(crnt.amp_cos_re[s], crnt.amp_cos_im[s]) * std::cos(pl)) *
                     wl;
    netcx.input_power += port_row(slope_layout, s, v, cur, true);
  }
}
