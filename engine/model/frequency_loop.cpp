// The computing half of the run control: the frequency loop and the stages
// that the restart points name (frequency-loop start, matrix, excitation
// loop, near field, far field), the saved geometry and its scaling to
// wavelengths, the restart-point advances and the returns to the card loop.
// Each stage entry is recorded in the stage trace.
#include <climits>
#include <complex>

#include "blocks.h"
#include "listing.h"
#include "model/ground_setup.h"
#include "model/ngf_file.h"
#include "model/run_control.h"
#include "model/run_listing.h"
#include "model/segment_lookup.h"
#include "model/stage_trace.h"
#include "solver/coupling.h"
#include "solver/excitation.h"
#include "solver/factor.h"
#include "solver/loads.h"
#include "solver/matrix_fill.h"
#include "solver/near_fields.h"
#include "solver/networks.h"
#include "solver/partition_fill.h"
#include "solver/partitioned.h"
#include "solver/patterns.h"
#include "utilities.h"

namespace {

constexpr int listing_unit = 3;
// 299.8 MHz * metres, the single-precision value widened (299.79998779296875).
constexpr double speed_of_light = static_cast<double>(299.8f);
constexpr double degrees_to_radians = 0.01745329252;
// Scratch units of the out-of-core factorisation.
constexpr int scratch11 = 11, scratch12 = 12, scratch13 = 13, scratch14 = 14;

// How an excitation loop ends.
enum class loop_end {
  to_card_loop,  // the computation is finished for this card
  next_frequency // go on with the end of the frequency pass
};

// Writes the blank layout that closes a computation.
void blank_layout() { wlist(listing_unit, "(/,/,/,/,/)"); }

bool last_frequency() { return run.freq_index >= run.freq_count; }

bool plane_wave() { return fpat.excitation_type >= 1 && fpat.excitation_type <= 3; }

cplx* store_at(int index) { return cmb.matrix_store.from(index); }

// Saves the geometry of the structure in metres, once per structure: the
// wires, then the patch slots.
void save_geometry() {
  if (run.wires_saved == 0) {
    for (int i = 1; i <= data.seg_count; ++i) {
      run.saved_x[i] = data.seg_x[i];
      run.saved_y[i] = data.seg_y[i];
      run.saved_z[i] = data.seg_z[i];
      run.saved_length[i] = data.seg_length[i];
      run.saved_radius[i] = data.seg_radius[i];
    }
    run.wires_saved = 1;
  }
  if (run.patches_saved == 0) {
    for (int s = slot_limit; s > slot_limit - data.patch_count; --s) {
      run.saved_x[s] = data.seg_x[s];
      run.saved_y[s] = data.seg_y[s];
      run.saved_z[s] = data.seg_z[s];
      run.saved_radius[s] = data.seg_radius[s];
    }
    run.patches_saved = 1;
  }
}

// Scales the saved geometry by s (wavelengths per metre); patch areas by s^2.
void scale_geometry(double s) {
  for (int i = 1; i <= data.seg_count; ++i) {
    data.seg_x[i] = run.saved_x[i] * s;
    data.seg_y[i] = run.saved_y[i] * s;
    data.seg_z[i] = run.saved_z[i] * s;
    data.seg_length[i] = run.saved_length[i] * s;
    data.seg_radius[i] = run.saved_radius[i] * s;
  }
  for (int k = slot_limit; k > slot_limit - data.patch_count; --k) {
    data.seg_x[k] = run.saved_x[k] * s;
    data.seg_y[k] = run.saved_y[k] * s;
    data.seg_z[k] = run.saved_z[k] * s;
    data.seg_radius[k] = run.saved_radius[k] * s * s;
  }
}

// Stage 1 steps 4 to 7 for the present frequency: the frequency and
// wavelength, the frequency block and the rescaled geometry.
void frequency_pass() {
  trace_stage("frequency");
  if (run.freq_index > 1)
    save.frequency_mhz = step_frequency(save.frequency_mhz, run.first_frequency, run.freq_index);
  data.wavelength = speed_of_light / save.frequency_mhz;
  const double scale = save.frequency_mhz / speed_of_light;
  frequency_block();
  scale_geometry(scale);
}

// Stage 2: loads, antenna environment, fill and factorisation. Returns true
// when a WG card has written its file and the card loop takes over.
bool matrix_stage() {
  trace_stage("matrix");
  const bool loads_given = zload.load_count > 0;
  loading_header(loads_given);
  // Loads cleared by LD -1 must not stay on the new segments, where the
  // loss and the slope sources of a structure from a Green's function file
  // would still see them.
  if (loads_given)
    load(run.ld_type, run.ld_tag, run.ld_first, run.ld_last, run.ld_resistance,
         run.ld_inductance, run.ld_capacitance);
  else
    clear_new_loads();
  ground_setup();
  double t0 = 0.0, t1 = 0.0;
  second(t0);
  if (matpar.ngf_case == 0) {
    cmset(netcx.equation_count, store_at(1), run.kh_distance, run.extended_kernel);
    second(t1);
    factrs(netcx.section_equation_count, netcx.equation_count, store_at(1),
           save.pivot_rows.from(1), run.factor_work.from(1), scratch11, scratch12, scratch13,
           scratch14);
  } else if (netcx.ngf_new_equation_count > 0) {
    cmngf(store_at(run.partition_b_start), store_at(run.partition_c_start),
          store_at(run.partition_d_start), matpar.ngf_b_rows, netcx.equation_count,
          netcx.ngf_new_equation_count, run.kh_distance, run.extended_kernel);
    second(t1);
    facgf(store_at(1), store_at(run.partition_b_start), store_at(run.partition_c_start),
          store_at(run.partition_d_start), store_at(run.partition_work_start),
          save.pivot_rows.from(1), run.factor_work.from(1), data.sym_seg_count,
          data.ngf_seg_count, data.sym_patch_count, data.ngf_patch_count, netcx.equation_count,
          netcx.ngf_new_equation_count);
  } else {
    // The factors came with the structure and nothing is filled: the
    // excitation and the near fields still take the KH distance and the
    // kernel switch in force, as a fill would leave them.
    dataj.approx_distance = run.kh_distance;
    dataj.extended_kernel = run.extended_kernel;
  }
  if (matpar.ngf_case == 0 || netcx.ngf_new_equation_count > 0) {
    const double fill_time = elapsed_seconds(t0, t1);
    second(t0);
    matrix_timing(fill_time, elapsed_seconds(t1, t0));
  }
  run.restart_point = 3;
  netcx.network_ready = 0;
  if (run.prev_kind == kind_wg) {
    trace_stage("gfout");
    gfout();
    return true;
  }
  return false;
}

// Whether the present excitation is made by voltage sources (types 0 and 5,
// and the negative types of a slope-discontinuity source).
bool voltage_sources() {
  const int type = fpat.excitation_type;
  return type == 0 || type == 5 || type < 0;
}

// The stored sources, networks and lines name segments of the present
// structure (one can be left from an earlier structure after NX).
void check_stored_segments() {
  for (int i = 1; i <= vsorc.applied_src_count; ++i)
    check_present_segment(vsorc.applied_src_seg[i], "VOLTAGE SOURCE");
  for (int i = 1; i <= vsorc.slope_src_count; ++i)
    check_present_segment(vsorc.slope_src_seg[i], "VOLTAGE SOURCE");
  for (int j = 1; j <= netcx.network_count; ++j) {
    const char* what = netcx.net_kind[j] == 1 ? "NETWORK PORT" : "TRANSMISSION LINE END";
    check_present_segment(netcx.net_seg1[j], what);
    check_present_segment(netcx.net_seg2[j], what);
  }
}

// Stage 3 steps a to i for one excitation: the excitation block and vector,
// the network data, the solution with the networks, the impedance store and
// the tables of currents, charges, patch currents and power.
void one_excitation() {
  trace_stage("excitation");
  check_stored_segments();
  const int type = fpat.excitation_type;
  const int e = run.excitation_number;
  double p[6] = {run.f1, run.f2, run.f3, run.f4, run.f5, run.f6};
  if (!voltage_sources()) excitation_block();
  if (type == 4) {
    const double wl = data.wavelength;
    p[0] = run.theta / wl;  // the current element's x, y, z in metres
    p[1] = run.phi / wl;
    p[2] = run.eta / wl;
    p[3] = run.theta_step * degrees_to_radians;
    p[4] = run.phi_step * degrees_to_radians;
    p[5] = fpat.excitation_extra / (wl * wl);
  } else if (!voltage_sources()) {
    p[0] = run.theta * degrees_to_radians;
    p[1] = run.phi * degrees_to_radians;
    p[2] = run.eta * degrees_to_radians;
    p[3] = run.theta_step * degrees_to_radians;
    p[4] = run.phi_step * degrees_to_radians;
    p[5] = fpat.excitation_extra;
  }
  etmns(p[0], p[1], p[2], p[3], p[4], p[5], type, crnt.solution_vector.from(1));
  if (netcx.network_count > 0 && e == 1) network_data();
  if (e > 1 && run.current_print.mode > 0) netcx.port_table_off = 1;
  netwk(store_at(1), store_at(run.partition_b_start), store_at(run.partition_c_start),
        store_at(run.partition_d_start), save.pivot_rows.from(1), crnt.solution_vector.from(1));
  netcx.network_ready = 1;
  keep_impedance(run.freq_index);
  fpat.structure_loss = 0.0;
  if (data.seg_count > 0) {
    current_table(e);
    charge_table();
  }
  patch_current_table();
  if (voltage_sources()) power_budget();
}

// Stage 3, entered at the excitation (entry 3), the near field (4) or the
// far field (5): every excitation of the sweep with its field stages.
loop_end excitation_loop(int entry) {
  const int kind = run.prev_kind;
  const bool swept = entry <= 3;
  if (entry <= 3) {
    run.theta_index = run.phi_index = 1;
    run.excitation_number = 1;
    netcx.port_table_off = 0;
  }
  // Set once the near field of the last frequency is computed: the request
  // ends after every excitation of that frequency has had its near field.
  bool near_request_done = false;
  for (;;) {
    bool fields = true;
    if (entry <= 3) {
      one_excitation();
      run.restart_point = 4;
      if (yparm.coupling_port_count > 0) {
        trace_stage("couple");
        couple(crnt.solution_vector.from(1), data.wavelength);
      }
      if (kind == kind_xq_currents) {
        if (!plane_wave()) {
          if (run.freq_count != 1) return loop_end::next_frequency;
          blank_layout();
          return loop_end::to_card_loop;
        }
        fields = false;
      }
    }
    if (fields) {
      // Near-field stage (entered at point 4, or at 5 by NE and NH).
      if (entry <= 4 || kind == kind_ne) {
        run.restart_point = 5;
        if (fpat.near_mode != -1) {
          trace_stage("near");
          nfpat();
          if (run.freq_count == 1) {
            fpat.near_mode = -1;
            blank_layout();
            return loop_end::to_card_loop;
          }
          if (last_frequency()) near_request_done = true;
        }
      }
      // Far-field stage.
      if (gnd.far_field_mode != -1) {
        fpat.pattern_input_power = netcx.input_power;
        fpat.pattern_network_loss = netcx.network_loss;
        trace_stage("far");
        rdpat();
      }
    }
    // Next angle of a plane-wave sweep; a pass entered at the field stages
    // computes the fields of the present solution only.
    // The indices are compared before they are raised, so that a count of
    // the largest integer ends the sweep.
    if (!plane_wave() || entry > 3) break;
    if (run.excitation_number < INT_MAX) ++run.excitation_number;
    run.theta += run.theta_step;
    if (run.theta_index < run.theta_count) {
      ++run.theta_index;
      continue;
    }
    run.theta_index = 1;
    run.theta = run.theta_start;
    run.phi += run.phi_step;
    if (run.phi_index < run.phi_count) {
      ++run.phi_index;
      continue;
    }
    run.phi = run.phi_start;
    break;
  }
  if (near_request_done) fpat.near_mode = -1;
  if (swept && plane_wave() && run.current_print.mode >= 2) {
    trace_stage("receiving");
    receiving_pattern_table();
  }
  return loop_end::next_frequency;
}

}  // namespace

double step_frequency(double previous, double first, int k) {
  if (run.freq_step_type == 1) return previous * run.freq_step;
  return first + (k - 1) * run.freq_step;
}

void compute_from_restart() {
  int entry = run.restart_point;
  // An XQ that computes currents only has nothing left to do once the
  // currents of the present excitation are known.
  if (run.prev_kind == kind_xq_currents && entry >= 4) {
    blank_layout();
    return;
  }
  if (entry == 1) {
    trace_stage("start");
    save_geometry();
    run.first_frequency = save.frequency_mhz;
    if (matpar.matrix_words == 0)
      fblock(netcx.section_equation_count, netcx.equation_count, matrix_words,
             run.ngf_reserve, data.symmetry_kind);
    run.freq_index = 1;
  }
  for (;;) {
    if (entry == 1) frequency_pass();
    if (entry <= 2 && matrix_stage()) return;
    if (excitation_loop(entry < 3 ? 3 : entry) == loop_end::to_card_loop) return;
    if (last_frequency()) gnd.far_field_mode = -1;
    if (run.freq_count == 1) {
      blank_layout();
      return;
    }
    if (!last_frequency()) {
      ++run.freq_index;
      entry = 1;
      continue;
    }
    if (run.impedance_mode != 0) {
      trace_stage("impedance");
      impedance_table();
    }
    run.freq_count = 1;
    run.freq_index = 1;
    return;
  }
}
