// The run-level blocks of the listing that the frequency loop writes, the
// current records of the plot file, and the impedance and receiving stores.
#include "model/run_listing.h"

#include <algorithm>
#include <cmath>

#include "listing.h"
#include "model/run_control.h"
#include "solver/factor.h"
#include "units.h"
#include "utilities.h"

// Word e is filled by current_table and read back by receiving_pattern_table as (phi step - 1) *
// theta_count + theta step, so excitations have to be numbered with theta running fastest for
// values and printed angles to match.
receiving_store_block receiving_store;

namespace {

constexpr int listing_unit = 3;
constexpr int plot_unit = 8;
constexpr double tiny_resistance = 1e-20;  // smaller load resistances dissipate nothing
constexpr double charge_factor = 1e-6;     // charge per basis amplitude over the frequency (MHz)

// Polarisation text of a plane wave.
const char* polarisation_text(int type) {
  // The texts are padded to six characters to fill the A6 field of the formats that print them; a
  // type outside 1 to 3 gives blanks.
  switch (type) {
    case 1: return "LINEAR";
    case 2: return "RIGHT ";
    case 3: return "LEFT  ";
    default: return "      ";
  }
}

// Whether segment i is selected by a print selection other than -2 and -1;
// count runs over the segments of the selected tag.
bool in_selection(const print_selection& sel, int i, int& count) {
  // The caller sets count to 0 before a table and passes the segments in ascending order, once
  // each, because count is the running position within the tag. With tag 5 on segments 11 to 20,
  // first 2 and last 3 select segments 12 and 13. Mode -1 is not tested here; the callers deal
  // with it before they call.
  if (sel.mode == -2) return true;
  // A segment of another tag leaves count unchanged. Tag 0 matches every segment, so first and
  // last are then absolute segment numbers.
  if (sel.tag != 0 && data.tag_number[i] != sel.tag) return false;
  ++count;
  return count >= sel.first && count <= sel.last;
}

// One row of the currents or charge table for segment i and value v.
void segment_row(int i, cplx v) {
  // The scale factor 1P stays in force for the rest of a format, so 0P has to come before the F9.3
  // of the phase; without it the phase would print ten times too large.
  wlist(listing_unit, "(1X,2I5,3F9.4,F9.5,1X,1P,3E12.4,0P,F9.3)",
        {i, data.tag_number[i], data.seg_x[i], data.seg_y[i], data.seg_z[i],
         data.seg_length[i], v.real(), v.imag(), safe_abs(v), cang(v)});
}

// The frequency of step k of the loop, stepped as the loop steps it.
double frequency_of_step(int k) {
  // Replays the steps from the first frequency instead of using a closed formula, so that rounding
  // agrees with the loop. k = 1 skips the loop and gives first_frequency; k = 3 takes step 2 and
  // then step 3, each from the result before.
  double f = run.first_frequency;
  for (int j = 2; j <= k; ++j) f = step_frequency(f, run.first_frequency, j);
  return f;
}

// Writes the rows of one network group: kinds of a line (2, 3) or of a
// network (1).
void network_group(bool lines) {
  if (lines) {
    wlist(listing_unit,
          "(/,6X,'- FROM -    - TO -',11X,'TRANSMISSION LINE',15X,'-  -  SHUNT ADMITTANCES "
          "(MHOS)  -  -',14X,'LINE',/,6X,'TAG  SEG.','   TAG  SEG.',6X,'IMPEDANCE',6X,"
          "'LENGTH',12X,'- END ONE -',17X,'- END TWO -',12X,'TYPE',/,6X,'NO.   NO.   NO.   "
          "NO.',9X,'OHMS',8X,'METERS',9X,'REAL',10X,'IMAG.',9X,'REAL',10X,'IMAG.')");
  } else {
    wlist(listing_unit,
          "(/,6X,'- FROM -',4X,'- TO -',26X,'-  -  ADMITTANCE MATRIX',' ELEMENTS (MHOS)  -  "
          "-',/,6X,'TAG  SEG.   TAG  SEG.',13X,'(ON','E,ONE)',19X,'(ONE,TWO)',19X,"
          "'(TWO,TWO)',/,6X,'NO.   NO.   NO','.   NO.',8X,'REAL',10X,'IMAG.',9X,'REAL',10X,"
          "'IMAG.',9X,'REAL',10X,'IMAG.')");
  }
  for (int k = 1; k <= netcx.network_count; ++k) {
    const int kind = netcx.net_kind[k];
    // Entries of the other group are passed over here, which keeps the card order within a group
    // while networks and lines print under different headings.
    if ((kind != 1) != lines) continue;
    const int s1 = netcx.net_seg1[k], s2 = netcx.net_seg2[k];
    // The type word is split over the fields A6 and A2: STRAIG and HT join to STRAIGHT, CROSSE and
    // D to CROSSED. Networks keep the blanks.
    const char* type6 = "      ";
    const char* type2 = "  ";
    if (kind == 2) {
      type6 = "STRAIG";
      type2 = "HT";
    } else if (kind == 3) {
      type6 = "CROSSE";
      type2 = "D ";
    }
    // For a line, net_y11_im holds its length in metres, while for a network it is an admittance
    // that may well be negative, hence the test on lines. Segment centres are in wavelengths, so
    // centres 0.25 apart at a wavelength of 10 m give 2.5 m. The result is written back to the
    // shared block, so later readers see the computed length.
    if (lines && netcx.net_y11_im[k] <= 0.0) {
      const double dx = data.seg_x[s2] - data.seg_x[s1];
      const double dy = data.seg_y[s2] - data.seg_y[s1];
      const double dz = data.seg_z[s2] - data.seg_z[s1];
      netcx.net_y11_im[k] = data.wavelength * std::sqrt(dx * dx + dy * dy + dz * dz);
    }
    wlist(listing_unit, "(4X,4(I5,1X),1P,6(3X,E11.4),3X,A6,A2)",
          {data.tag_number[s1], s1, data.tag_number[s2], s2, netcx.net_y11_re[k],
           netcx.net_y11_im[k], netcx.net_y12_re[k], netcx.net_y12_im[k], netcx.net_y22_re[k],
           netcx.net_y22_im[k], type6, type2});
  }
}

}  // namespace

// Frequency, wavelength, the KH distance and the extended-kernel line.
void frequency_block() {
  // Both values are taken as they stand, so the frequency and its wavelength must already be those
  // of the present pass.
  wlist(listing_unit,
        "(/,/,/,/,33X,'- - - - - - FREQUENCY - - - - - -',/,/,36X,'FREQUENCY=',1P,E11.4,"
        "' MHZ',/,36X,'WAVELENGTH=',E11.4,' METERS')",
        {save.frequency_mhz, data.wavelength});
  wlist(listing_unit,
        "(/,/,/,/,20X,'APPROXIMATE INTEGRATION EMPLOYED FOR SEGMENTS MORE THAN',F8.3,"
        "' WAVELENGTHS APART')",
        {run.kh_distance});
  if (run.extended_kernel != 0)
    wlist(listing_unit, "(/,20X,'THE EXTENDED THIN WIRE KERNEL WILL BE USED')");
}

// The loading header and, without load cards, what is loaded.
void loading_header(bool loads_given) {
  wlist(listing_unit, "(/,/,/,30X,' - - - STRUCTURE IMPEDANCE LOADING - - -')");
  // With load cards the heading is all that is written here; the two lines below describe a run
  // whose own cards add no load.
  if (loads_given) return;
  if (zload.ngf_load_count == 0)
    wlist(listing_unit, "(/,35X,'THIS STRUCTURE IS NOT LOADED')");
  else
    wlist(listing_unit, "(/,35X,' LOADING ONLY IN N.G.F. SECTION')");
}

// The matrix timing block.
void matrix_timing(double fill_seconds, double factor_seconds) {
  wlist(listing_unit,
        "(/,/,/,32X,'- - - MATRIX TIMING - - -',/,/,24X,'FILL=',F9.3,' SEC.,  FACTOR=',F9.3,"
        "' SEC.')",
        {fill_seconds, factor_seconds});
}

// The excitation block of a plane wave or current element.
void excitation_block() {
  const int type = fpat.excitation_type;
  const int mode = run.current_print.mode;
  // A positive current print mode stands for the receiving forms, whose rows carry theta and phi
  // themselves, so the plane-wave block is left out for them. A current element prints its block
  // in every mode.
  if (mode <= 0 || type == 4) wlist(listing_unit, "(/,/,/,40X,'- - - EXCITATION - - -')");
  if (type == 4) {
    // A current element reuses the plane-wave fields: theta, phi and eta hold the position x, y
    // and z, the two angle steps hold alpha and beta, and excitation_extra holds the dipole moment
    // instead of the axial ratio.
    wlist(listing_unit,
          "(/,31X,'POSITION (METERS)',14X,'ORIENTATION (DEG)=',/,28X,'X',12X,'Y',12X,'Z',10X,"
          "'ALPHA',5X,'BETA',4X,'DIPOLE MOMENT',/,/,4X,'CURRENT SOURCE',1X,3(3X,F10.5),1X,"
          "2(3X,F7.2),4X,F8.3)",
          {run.theta, run.phi, run.eta, run.theta_step, run.phi_step, fpat.excitation_extra});
  } else if (mode <= 0) {
    wlist(listing_unit,
          "(/,4X,'PLANE WAVE',4X,'THETA=',F7.2,' DEG,  PHI=',F7.2,' DEG,  ETA=',F7.2,"
          "' DEG,  TYPE -',A6,'=  AXIAL RATIO=',F6.3)",
          {run.theta, run.phi, run.eta, polarisation_text(type), fpat.excitation_extra});
  }
}

// Network data in two groups, the first entry's group first.
void network_data() {
  wlist(listing_unit, "(/,/,/,44X,'- - - NETWORK DATA - - -')");
  // Entry 1 is read before any count is tested, so the call needs at least one network or line.
  const bool lines_first = netcx.net_kind[1] != 1;
  // Looks ahead for the second kind so that no heading is printed over an empty group. Kinds 1, 2,
  // 1 print entries 1 and 3 as networks, then entry 2 as a line.
  bool has_other = false;
  for (int k = 1; k <= netcx.network_count; ++k)
    if ((netcx.net_kind[k] != 1) != lines_first) has_other = true;
  network_group(lines_first);
  if (has_other) network_group(!lines_first);
}

// Currents of the segments: headers, loss, rows, plot records, store.
void current_table(int e) {
  const print_selection& sel = run.current_print;
  const int type = fpat.excitation_type;
  // Print modes: 0 and -2 give the full table, -1 nothing, 1 receiving rows, 2 receiving rows and
  // the store, 3 the store alone.
  if (sel.mode == 0 || sel.mode == -2) {
    wlist(listing_unit,
          "(/,/,/,29X,'- - - CURRENTS AND LOCATION - - -',/,/,33X,'DISTANCES IN WAVELENGTHS')");
    wlist(listing_unit,
          "(/,/,2X,'SEG.',2X,'TAG',4X,'COORD. OF SEG. CENTER',5X,'SEG.',12X,'- - - CURRENT "
          "(AMPS) - - -',/,2X,'NO.',3X,'NO.',5X,'X',8X,'Y',8X,'Z',6X,'LENGTH',5X,'REAL',8X,"
          "'IMAG.',7X,'MAG.',8X,'PHASE')");
  } else if ((sel.mode == 1 || sel.mode == 2) && e == 1) {
    // The heading is written for the first excitation only, so the rows of later excitations in
    // the sweep continue beneath it.
    wlist(listing_unit,
          "(/,/,/,33X,'- - - RECEIVING PATTERN PARAMETERS - - -',/,43X,'ETA=',F7.2,' DEGREES',"
          "/,43X,'TYPE -',A6,/,43X,'AXIAL RATIO=',F6.3,/,/,11X,'THETA',6X,'PHI',10X,'-  "
          "CURRENT  -',9X,'SEG',/,11X,'(DEG)',5X,'(DEG)',7X,'MAGNITUDE',4X,'PHASE',6X,'NO.',/)",
          {run.eta, polarisation_text(type), fpat.excitation_extra});
  }
  // The loss starts afresh with each excitation and is summed whatever the print mode;
  // power_budget reads it, so this function has to run first even when no currents are printed.
  fpat.structure_loss = 0.0;
  const bool loaded = zload.load_count != 0 || zload.ngf_load_count != 0;
  int count = 0;
  for (int i = 1; i <= data.seg_count; ++i) {
    // The solution holds current per wavelength; multiplying by the wavelength gives amperes. The
    // finite check below covers unselected segments too, since they also enter the loss.
    const cplx current = data.wavelength * crnt.solution_vector[i];
    if (!is_finite(current)) not_finite_stop("CURRENTS ARE");
    const double magnitude = safe_abs(current);
    const double phase = cang(current);
    const double resistance = zload.load_impedance[i].real();
    // Loss is half the squared peak current times resistance times length: 2 A, 10 ohms and length
    // 0.1 add 0.5 * 4 * 10 * 0.1 = 2 W.
    if (loaded && std::fabs(resistance) >= tiny_resistance)
      fpat.structure_loss += 0.5 * magnitude * magnitude * resistance * data.seg_length[i];
    // This exit must stay below the loss sum, or segments hidden from the listing would drop out
    // of the power budget.
    if (sel.mode == -1 || !in_selection(sel, i, count)) continue;
    if (sel.mode == 0 || sel.mode == -2) {
      segment_row(i, current);
      // Plot records are written only beside printed table rows: form 1 gives real and imaginary
      // parts, form 2 magnitude and phase.
      if (plot.plot_kind == 1) {
        if (plot.plot_form == 1) unit_write_free(plot_unit, {current.real(), current.imag()});
        if (plot.plot_form == 2) unit_write_free(plot_unit, {magnitude, phase});
      }
    }
    // There is one word per excitation, so if several segments are selected the last one
    // overwrites the others and its number is kept. Excitations beyond the store are dropped here,
    // and the pattern table reports the truncation.
    if ((sel.mode == 2 || sel.mode == 3) && e <= impedance_store_words) {
      receiving_store.word[e] = magnitude;
      receiving_store.segment = i;
    }
    if (sel.mode == 1 || sel.mode == 2)
      wlist(listing_unit, "(10X,2(F7.2,3X),1X,1P,E11.4,3X,0P,F7.2,4X,I5)",
            {run.theta, run.phi, magnitude, phase, i});
  }
}

// Charge densities of the segments selected by the PQ card.
void charge_table() {
  const print_selection& sel = run.charge_print;
  // Leaves before the heading, so a patch-only structure or a suppressed table writes nothing.
  if (data.seg_count == 0 || sel.mode == -1) return;
  wlist(listing_unit,
        "(/,/,/,34X,'- - - CHARGE DENSITIES - - -',/,/,36X,'DISTANCES IN WAVELENGTHS',/,/,/,"
        "2X,'SEG.',2X,'TAG',4X,'COORD. OF SEG. CENTER',5X,'SEG.',10X,'CHARGE DENSITY "
        "(COULOMBS/METER)',/,2X,'NO.',3X,'NO.',5X,'X',8X,'Y',8X,'Z',6X,'LENGTH',5X,'REAL',8X,"
        "'IMAG.',7X,'MAG.',8X,'PHASE')");
  int count = 0;
  for (int i = 1; i <= data.seg_count; ++i) {
    if (!in_selection(sel, i, count)) continue;
    // Dividing 1e-6 by the frequency in MHz equals dividing 1 by the frequency in Hz; at 300 MHz
    // the factor is about 3.33e-9. The imaginary unit turns the phase by 90 degrees.
    const cplx q = cplx(0.0, 1.0) * cplx(crnt.amp_sin_re[i], crnt.amp_sin_im[i]) *
                   charge_factor / save.frequency_mhz;
    if (!is_finite(q)) not_finite_stop("CHARGE DENSITIES ARE");
    segment_row(i, q);
  }
}

// Surface and rectangular current components of every patch.
void patch_current_table() {
  if (data.patch_count == 0) return;
  wlist(listing_unit,
        "(/,/,/,/,41X,'- - - - SURFACE PATCH CURRENTS - - - -',/,/,50X,'DISTANCE IN "
        "WAVELENGTHS',/,50X,'CURRENT IN AMPS/METER',/,/,28X,'- - SURFACE COMPONENTS - -',19X,"
        "'- - - RECTANGULAR COMPONENTS - - -',/,6X,'PATCH CENTER',6X,'TANGENT VECTOR 1',3X,"
        "'TANGENT VECTOR 2',11X,'X',19X,'Y',19X,'Z',/,5X,'X',6X,'Y',6X,'Z',5X,'MAG.',7X,"
        "'PHASE',3X,'MAG.',7X,'PHASE',3(4X,'REAL',6X,'IMAG. '))");
  const int n = data.seg_count;
  for (int k = 1; k <= data.patch_count; ++k) {
    // Patches are stored from the top of the slot arrays downwards: patch 1 is in slot_limit,
    // patch 2 in slot_limit - 1.
    const int s = slot_limit + 1 - k;
    // Patch currents follow the n segment entries, three rectangular components to a patch. With n
    // = 10, patch 2 uses entries 14, 15 and 16.
    const cplx ex = crnt.solution_vector[n + 3 * k - 2];
    const cplx ey = crnt.solution_vector[n + 3 * k - 1];
    const cplx ez = crnt.solution_vector[n + 3 * k];
    // The surface components are the dot products of the current with the two tangent vectors of
    // the patch.
    const cplx j1 = patch_t1_x(s) * ex + patch_t1_y(s) * ey + patch_t1_z(s) * ez;
    const cplx j2 = patch_t2_x(s) * ex + patch_t2_y(s) * ey + patch_t2_z(s) * ez;
    if (!is_finite(j1) || !is_finite(j2)) not_finite_stop("CURRENTS ARE");
    wlist(listing_unit, "(1X,I4,/,1X,3F7.3,2(1P,E11.4,0P,F8.2),1P,6E10.2)",
          {k, patch_x(s), patch_y(s), patch_z(s), safe_abs(j1), cang(j1), safe_abs(j2),
           cang(j2), ex.real(), ex.imag(), ey.real(), ey.imag(), ez.real(), ez.imag()});
    if (plot.plot_kind != 1) continue;
    // Components 1 to 3 write x, y or z alone and 4 writes all three in one record; other values
    // write none.
    switch (plot.plot_component) {
      case 1: unit_write_free(plot_unit, {ex.real(), ex.imag()}); break;
      case 2: unit_write_free(plot_unit, {ey.real(), ey.imag()}); break;
      case 3: unit_write_free(plot_unit, {ez.real(), ez.imag()}); break;
      case 4:
        unit_write_free(plot_unit,
                        {ex.real(), ex.imag(), ey.real(), ey.imag(), ez.real(), ez.imag()});
        break;
      default: break;
    }
  }
}

// Input, radiated and lost power and the efficiency.
void power_budget() {
  // Radiated power is what remains after the losses, not an integral over the far field. An input
  // of 1 W with 0.05 W network loss and 0.15 W structure loss leaves 0.8 W, an efficiency of 80
  // percent.
  const double radiated = netcx.input_power - netcx.network_loss - fpat.structure_loss;
  const double efficiency = 100.0 * radiated / netcx.input_power;
  // Without input power (no source) the efficiency is an undefined ratio and
  // is printed as the division gives it; every power must be a number.
  if (!all_finite({netcx.input_power, radiated, fpat.structure_loss, netcx.network_loss}) ||
      (netcx.input_power != 0.0 && !std::isfinite(efficiency)))
    not_finite_stop("POWER BUDGET IS");
  wlist(listing_unit,
        "(/,/,/,40X,'- - - POWER BUDGET - - -',/,/,43X,'INPUT POWER   =',1P,E11.4,' WATTS',/,"
        "43X,'RADIATED POWER=',E11.4,' WATTS',/,43X,'STRUCTURE LOSS=',E11.4,' WATTS',/,43X,"
        "'NETWORK LOSS  =',E11.4,' WATTS',/,43X,'EFFICIENCY    =',0P,F7.2,' PERCENT')",
        {netcx.input_power, radiated, fpat.structure_loss, netcx.network_loss, efficiency});
}

// Resistance, reactance, magnitude and phase of frequency k (k <= 50).
void keep_impedance(int k) {
  // Frequencies past the last row are neither stored nor counted in the normalisation;
  // impedance_table prints the truncation message.
  if (run.impedance_mode == 0 || k > max_impedance_rows) return;
  const cplx z = netcx.input_impedance;
  const double magnitude = safe_abs(z);
  // Four words per frequency: k = 3 fills words 9 to 12.
  run.impedance_store[4 * (k - 1) + 1] = z.real();
  run.impedance_store[4 * (k - 1) + 2] = z.imag();
  run.impedance_store[4 * (k - 1) + 3] = magnitude;
  run.impedance_store[4 * (k - 1) + 4] = cang(z);
  // Mode 2 keeps the given norm untouched. Otherwise the norm is a running maximum, so the value
  // it holds before the first frequency acts as a floor.
  if (run.impedance_mode != 2 && magnitude > run.impedance_norm) run.impedance_norm = magnitude;
}

// The stored magnitudes of the sweep over their largest, in decibels.
void receiving_pattern_table() {
  // The product is widened before multiplying, so large counts cannot overflow an int before the
  // limit is tested.
  long long n = static_cast<long long>(run.theta_count) * run.phi_count;
  if (n > impedance_store_words) {
    n = impedance_store_words;
    wlist(listing_unit, "(/,/,/,4X,'RECEIVING PATTERN STORAGE TOO SMALL,ARRAY TRUNCA','TED')");
  }
  double factor = 0.0;
  // The maximum is taken over the same n words that are printed, so no printed magnitude exceeds
  // 1.
  for (int w = 1; w <= n; ++w) factor = std::max(factor, receiving_store.word[w]);
  wlist(listing_unit,
        "(/,/,/,32X,'- - - NORMALIZED RECEIVING PATTERN - - -',/,41X,'NORMALIZATION FACTOR=',"
        "1P,E11.4,/,41X,'ETA=',0P,F7.2,' DEGREES',/,41X,'TYPE -',A6,/,41X,'AXIAL RATIO=',F6.3,"
        "/,41X,'SEGMENT NO.=',I5,/,/,21X,'THETA',6X,'PHI',9X,'-  PATTERN  -',/,21X,'(DEG)',5X,"
        "'(DEG)',8X,'DB',8X,'MAGNITUDE',/)",
        {factor, run.eta, polarisation_text(fpat.excitation_type), fpat.excitation_extra,
         receiving_store.segment});
  // Angles are rebuilt from the start values, because run.theta and run.phi are the running angles
  // of the sweep.
  double phi = run.phi_start;
  for (long long ip = 1; ip <= run.phi_count; ++ip) {
    double theta = run.theta_start;
    for (long long it = 1; it <= run.theta_count; ++it) {
      // Theta runs fastest: with 19 theta values, the third theta of the second phi is word 19 + 3
      // = 22.
      const long long w = (ip - 1) * run.theta_count + it;
      if (w > n) return;
      // The largest word gives 1. If every stored magnitude is zero, the factor is zero too and
      // 0/0 is caught by the check below.
      const double v = receiving_store.word[w] / factor;
      if (!std::isfinite(v)) not_finite_stop("NORMALIZED RECEIVING PATTERN IS");
      wlist(listing_unit, "(20X,2(F7.2,3X),1X,F7.2,4X,1P,E11.4)", {theta, phi, db20(v), v});
      theta += run.theta_step;
    }
    phi += run.phi_step;
  }
}

// The stored impedances of the loop, plain and normalised.
void impedance_table() {
  // A slope source takes precedence over an applied one, and the last source of its list is named;
  // 0 is printed when there is neither.
  int source = 0;
  if (vsorc.slope_src_count > 0)
    source = vsorc.slope_src_seg[vsorc.slope_src_count];
  else if (vsorc.applied_src_count > 0)
    source = vsorc.applied_src_seg[vsorc.applied_src_count];
  const double norm = run.impedance_norm;
  wlist(listing_unit,
        "(/,/,/,36X,'- - - INPUT IMPEDANCE DATA - - -',/,45X,'SOURCE SEGMENT NO.',I4,/,45X,"
        "'NORMALIZATION FACTOR=',1P,E12.5,/,/,7X,'FREQ.',13X,'-  -  UNNORMALIZED IMPEDANCE  "
        "-  -',21X,'-  -  NORMALIZED IMPEDANCE  -  -',/,19X,'RESISTANCE',4X,'REACTANCE',6X,"
        "'MAGNITUDE',4X,'PHASE',7X,'RESISTANCE',4X,'REACTANCE',6X,'MAGNITUDE',4X,'PHASE',/,8X,"
        "'MHZ',11X,'OHMS',10X,'OHMS',11X,'OHMS',5X,'DEGREES',47X,'DEGREES',/)",
        {source, norm});
  // The cut to the stored rows matches the limit in keep_impedance, so no word is read that it
  // would not have written.
  int rows = run.freq_count;
  if (rows > max_impedance_rows) {
    rows = max_impedance_rows;
    wlist(listing_unit,
          "(/,/,/,4X,'STORAGE FOR IMPEDANCE NORMALIZATION TOO SMALL, ARRAY TRUNCATED')");
  }
  for (int k = 1; k <= rows; ++k) {
    const double r = run.impedance_store[4 * (k - 1) + 1];
    const double x = run.impedance_store[4 * (k - 1) + 2];
    const double m = run.impedance_store[4 * (k - 1) + 3];
    const double p = run.impedance_store[4 * (k - 1) + 4];
    // A norm of zero makes the ratios infinite or undefined and stops here, with the frequency of
    // the row passed along.
    if (!all_finite({r, x, m, p, r / norm, x / norm, m / norm}))
      not_finite_stop("INPUT IMPEDANCE IS", frequency_of_step(k));
    // The phase appears in both halves unchanged, since dividing by a positive norm does not turn
    // the impedance.
    wlist(listing_unit,
          "(3X,F9.3,2X,1P,2(2X,E12.5),3X,E12.5,2X,0P,F7.2,2X,1P,2(2X,E12.5),3X,E12.5,2X,0P,"
          "F7.2)",
          {frequency_of_step(k), r, x, m, p, r / norm, x / norm, m / norm, p});
  }
  wlist(listing_unit, "(/,/,/,/,/)");
}
