// Impedance loads: load, which turns the stored LD cards into one load
// impedance per segment (series and parallel R, L, C, the same per metre,
// fixed impedances and wire conductivity) and prints the loading table;
// zint, the internal impedance of a round wire from the Kelvin functions;
// prnt, one row of the table.
#include "solver/loads.h"

#include <cmath>
#include <complex>
#include <string>

#include "blocks.h"
#include "listing.h"
#include "units.h"

namespace {

constexpr int listing_unit = 3;
// Angular frequency times the wavelength in metres: 2 pi times 2.998E8.
constexpr double omega_lambda = 1883698955.0;
// A card value of at most this magnitude counts as absent.
constexpr double absent = 1e-20;
// A table value of at most this magnitude prints as a blank field (1E-30
// held in single precision).
constexpr double print_floor = static_cast<double>(1e-30f);
constexpr int max_load_type = 5;  // wire conductivity, the last type of the table

// Type texts of the table, as stored (fixed widths 8, 20 and 16).
const std::string_view type_text[] = {" SERIES ",
                                      "PARALLEL",
                                      " SERIES (PER METER) ",
                                      "PARALLEL (PER METER)",
                                      "FIXED IMPEDANCE ",
                                      "  WIRE  "};

// Writes a loading-card error (with the tag when given) and stops.
[[noreturn]] void card_error(std::string_view layout, std::initializer_list<LValue> values = {}) {
  wlist(listing_unit, layout, values);
  error_stop();
}

// Load of one segment of length len (wavelengths) and radius rad
// (wavelengths) for a card of type kind and values r, l, c at wavelength
// wl metres, divided by the length in wavelengths.
cplx segment_load(int kind, double r, double l, double c, double wl, double len, double rad) {
  const double w = omega_lambda / wl;
  const cplx j(0.0, 1.0);
  cplx z, y;
  switch (kind) {
    case 1:
      y = len * (j * w * c);
      if (std::fabs(l) > absent) y += len / (j * w * l);
      if (std::fabs(r) > absent) y += len / r;
      return 1.0 / y;
    case 2:
      z = cplx(r * wl, omega_lambda * l);
      if (std::fabs(c) > absent) z += 1.0 / (j * omega_lambda * c * len * len);
      return z;
    case 3:
      y = j * omega_lambda * c * len * len;
      if (std::fabs(l) > absent) y += 1.0 / (j * omega_lambda * l);
      if (std::fabs(r) > absent) y += 1.0 / (r * wl);
      return 1.0 / y;
    case 4:
      return cplx(r, l) / len;
    case 5:
      zint(z, r * wl, rad);
      return z;
    default:
      z = cplx(r, w * l) / len;
      if (std::fabs(c) > absent) z += 1.0 / (j * w * c * len);
      return z;
  }
}

// The exponent theta(y) of the Kelvin-function asymptotic forms, its series
// in u = 8 / y.
cplx theta_series(double y) {
  static const cplx c[6] = {{0.0110486, -0.0110485}, {0.0, -0.0009765},
                            {-0.0000906, -0.0000901}, {-0.0000252, 0.0},
                            {-0.0000034, 0.0000051},  {0.0000006, 0.0000019}};
  const double u = 8.0 / y;
  cplx s = 0.0;
  double p = 1.0;
  for (const cplx& ck : c) {
    p *= u;
    s += ck * p;
  }
  return cplx(y * 0.70710678, y * 0.70710678) - cplx(0.0, 0.3926991) + s;
}

// The factor phi(y) of the derivatives' asymptotic forms, a series in
// u = 8 / y.
cplx phi_series(double y) {
  static const cplx d[7] = {{0.7071068, 0.7071068},  {-0.0625001, -0.0000001},
                            {-0.0013813, 0.0013811}, {0.0000005, 0.0002452},
                            {0.0000346, 0.0000338},  {0.0000117, -0.0000024},
                            {0.0000016, -0.0000032}};
  const double u = 8.0 / y;
  cplx s = 0.0;
  double p = 1.0;
  for (const cplx& dk : d) {
    s += dk * p;
    p *= u;
  }
  return s;
}

}  // namespace

void zint(cplx& result, double sigl, double rolam) {
  constexpr double asymptotic_end = 110.0;  // beyond: the ratio's limit
  constexpr double series_end = 8.0;        // up to: the polynomial forms
  const double x = std::sqrt(2368.705 * sigl) * rolam;
  cplx ratio;
  if (x > asymptotic_end) {
    ratio = cplx(0.70710678, -0.70710678);
  } else if (x > series_end) {
    const cplx g = std::exp(theta_series(x)) / std::sqrt(6.2831853 * x);
    const cplx k = std::sqrt(1.5707963 / x) * std::exp(theta_series(-x));
    const cplx p = cplx(0.0, 0.31830989161357204) * k;
    const cplx br = g + p;
    const cplx brp = phi_series(x) * g - phi_series(-x) * p;
    ratio = br / brp;
  } else {
    const double y = (x * 0.125) * (x * 0.125);
    const double m = y * y;
    const double ber =
        1.0 + m * (-64.0 + m * (113.77778 + m * (-32.363456 + m * (2.641914 +
              m * (-0.08349609 + m * (0.00122552 - 9.01E-06 * m))))));
    const double bei =
        y * (16.0 + m * (-113.77778 + m * (72.817777 + m * (-10.567658 +
             m * (0.52185615 + m * (-0.01103667 + 0.00011346 * m))))));
    const double berp =
        x * y * (-4.0 + m * (14.222222 + m * (-6.0681481 + m * (0.66047849 +
                 m * (-0.02609253 + m * (0.00045957 - 3.94E-06 * m))))));
    const double beip =
        x * (0.5 + m * (-10.666667 + m * (11.377778 + m * (-2.3116751 +
             m * (0.14677204 + m * (-0.00379386 + 4.609E-05 * m))))));
    ratio = cplx(ber, bei) / cplx(berp, beip);
  }
  result = cplx(0.0, std::sqrt(60.0 / sigl)) * ratio / rolam;
}

void prnt(int tag, int first, int last, double q1, double q2, double q3, double q4, double q5,
          double q6, std::string_view text) {
  std::string part[3] = {"     ", "     ", "     "};
  if (tag == 0 && first == 0 && last == 0) {
    part[0] = "  ALL";
  } else {
    const int number[3] = {tag, first, last};
    for (int k = 0; k < 3; ++k)
      if (number[k] != 0) part[k] = format_layout("(I5)", {number[k]}).substr(0, 5);
  }
  std::string field[6];
  const double q[6] = {q1, q2, q3, q4, q5, q6};
  for (int k = 0; k < 6; ++k)
    field[k] = std::fabs(q[k]) > print_floor ? format_layout("(1P,E13.4)", {q[k]}).substr(0, 13)
                                             : std::string(13, ' ');
  const std::string layout = "(/,3X,3A5,3X,6A13,3X,A" + std::to_string(text.size()) + ")";
  wlist(listing_unit, layout,
        {part[0], part[1], part[2], field[0], field[1], field[2], field[3], field[4], field[5],
         text});
}

void clear_new_loads() {
  for (int i = data.first_new_seg; i <= data.seg_count; ++i) zload.load_impedance[i] = 0.0;
}

void load(const arr1<int, slot_limit>& type, const arr1<int, slot_limit>& tag,
          const arr1<int, slot_limit>& first, const arr1<int, slot_limit>& last,
          const arr1<double, slot_limit>& value1, const arr1<double, slot_limit>& value2,
          const arr1<double, slot_limit>& value3) {
  wlist(listing_unit,
        "(/,/,7X,'LOCATION',10X,'RESISTANCE',3X,'INDUCTANCE',2X,'CAPACITANCE',7X,"
        "'IMPEDANCE (OHMS)',5X,'CONDUCTIVITY',4X,'TYPE',/,4X,'ITAG',' FROM THRU',10X,'OHMS',"
        "8X,'HENRYS',7X,'FARADS',8X,'REAL',6X,'IMAGINARY',4X,'MHOS/METER')");
  const int nseg = data.seg_count;
  // Segments read from a Green's function file keep the loads they came with.
  clear_new_loads();
  bool twice = false;
  for (int n = 1; n <= zload.load_count; ++n) {
    const int kind = type[n] < 0 ? 0 : type[n];
    const double r = value1[n], l = value2[n], c = value3[n];
    if (kind > max_load_type)
      card_error("(/,10X,'IMPROPER LOAD TYPE CHOOSEN, REQUESTED TYPE IS ',I3)", {type[n]});
    if (kind == 5 && !(r > 0.0))
      card_error("(/,10X,'LOADING DATA CARD ERROR, WIRE CONDUCTIVITY NOT POSITIVE')");
    if ((kind == 1 || kind == 3) && std::fabs(r) <= absent && std::fabs(l) <= absent &&
        std::fabs(c) <= absent)
      card_error("(/,10X,'LOADING DATA CARD ERROR, PARALLEL LOAD WITH NO ELEMENT')");
    const int t = tag[n];
    int j1 = data.first_new_seg, j2 = nseg;
    if (t == 0 && (first[n] != 0 || last[n] != 0)) {
      j1 = first[n];
      j2 = last[n] < nseg ? last[n] : nseg;  // nothing is loaded past the last segment
      if (j1 <= data.ngf_seg_count)
        card_error("(' ERROR - LOADING MAY NOT BE ADDED TO SEGMENTS IN N.G.F. SECTION')");
    }
    int matched = 0, loaded = 0;
    for (int i = j1; i <= j2; ++i) {
      if (t != 0) {
        if (data.tag_number[i] != t) continue;
        if (first[n] != 0) {
          ++matched;
          if (matched < first[n] || matched > last[n]) continue;
        }
      }
      const cplx z = segment_load(kind, r, l, c, data.wavelength, data.seg_length[i],
                                  data.seg_radius[i]);
      cplx& zi = zload.load_impedance[i];
      if (std::fabs(zi.real()) + std::fabs(zi.imag()) > absent) twice = true;
      zi += z;
      ++loaded;
    }
    if (loaded == 0)
      card_error("(/,10X,'LOADING DATA CARD ERROR, NO SEGMENT HAS AN ITAG = ',I5)", {t});
    if (kind <= 3)
      prnt(t, first[n], last[n], r, l, c, 0.0, 0.0, 0.0, type_text[kind]);
    else if (kind == 4)
      prnt(t, first[n], last[n], 0.0, 0.0, 0.0, r, l, 0.0, type_text[kind]);
    else
      prnt(t, first[n], last[n], 0.0, 0.0, 0.0, 0.0, 0.0, r, type_text[kind]);
  }
  if (twice)
    wlist(listing_unit,
          "(/,10X,'NOTE, SOME OF THE ABOVE SEGMENTS HAVE BEEN LOADED TWICE - IMPEDANCES "
          "ADDED')");
  // A structure of symmetric cells carries the loads of its first cell in
  // every cell.
  if (data.ngf_seg_count + 2 * data.ngf_patch_count > 0 || data.sym_seg_count <= 0) return;
  const int cells = nseg / data.sym_seg_count;
  for (int k = 1; k < cells; ++k)
    for (int i = 1; i <= data.sym_seg_count; ++i)
      zload.load_impedance[i + k * data.sym_seg_count] = zload.load_impedance[i];
}
