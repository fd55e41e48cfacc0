// The computing half of the run control: the frequency loop and the stages
// that the restart points name (frequency-loop start, matrix, excitation
// loop, near field, far field), the restart-point advances and the returns
// to the card loop. Each stage entry is recorded in the stage trace.
#include <complex>

#include "blocks.h"
#include "listing.h"
#include "model/ngf_file.h"
#include "model/run_control.h"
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

namespace {

constexpr int listing_unit = 3;
constexpr float speed_of_light = 299.8f;           // MHz * metres (single precision)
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

// Stage 1 steps 4 to 7 for the present frequency: the frequency and
// wavelength, the frequency block and the rescaled geometry.
void frequency_pass() {
  trace_stage("frequency");
  if (run.freq_index > 1) {
    if (run.freq_step_type == 1)
      save.frequency_mhz *= run.freq_step;
    else
      save.frequency_mhz = run.first_frequency + (run.freq_index - 1) * run.freq_step;
  }
  data.wavelength = speed_of_light / save.frequency_mhz;
}

// Stage 2: loads, antenna environment, fill and factorisation. Returns true
// when a WG card has written its file and the card loop takes over.
bool matrix_stage() {
  trace_stage("matrix");
  if (zload.load_count > 0)
    load(run.ld_type, run.ld_tag, run.ld_first, run.ld_last, run.ld_resistance,
         run.ld_inductance, run.ld_capacitance);
  if (matpar.ngf_case == 0) {
    cmset(netcx.equation_count, store_at(1), run.kh_distance, run.extended_kernel);
    factrs(netcx.section_equation_count, netcx.equation_count, store_at(1),
           save.pivot_rows.from(1), run.factor_work.from(1), scratch11, scratch12, scratch13,
           scratch14);
  } else if (netcx.ngf_new_equation_count > 0) {
    cmngf(store_at(run.partition_b_start), store_at(run.partition_c_start),
          store_at(run.partition_d_start), matpar.ngf_b_rows, netcx.equation_count,
          netcx.ngf_new_equation_count, run.kh_distance, run.extended_kernel);
    facgf(store_at(1), store_at(run.partition_b_start), store_at(run.partition_c_start),
          store_at(run.partition_d_start), store_at(run.partition_work_start),
          save.pivot_rows.from(1), run.factor_work.from(1), data.sym_seg_count,
          data.ngf_seg_count, data.sym_patch_count, data.ngf_patch_count, netcx.equation_count,
          netcx.ngf_new_equation_count);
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

// Stage 3 steps a to i for one excitation: the excitation vector and the
// solution with the networks.
void one_excitation() {
  trace_stage("excitation");
  const int type = fpat.excitation_type;
  double p[6] = {run.f1, run.f2, run.f3, run.f4, run.f5, run.f6};
  if (type == 4) {
    const double wl = data.wavelength;
    p[0] = run.theta / wl;  // the current element's x, y, z in metres
    p[1] = run.phi / wl;
    p[2] = run.eta / wl;
    p[3] = run.theta_step * degrees_to_radians;
    p[4] = run.phi_step * degrees_to_radians;
    p[5] = fpat.excitation_extra / (wl * wl);
  } else if (type >= 1) {
    p[0] = run.theta * degrees_to_radians;
    p[1] = run.phi * degrees_to_radians;
    p[2] = run.eta * degrees_to_radians;
    p[3] = run.theta_step * degrees_to_radians;
    p[4] = run.phi_step * degrees_to_radians;
    p[5] = fpat.excitation_extra;
  }
  etmns(p[0], p[1], p[2], p[3], p[4], p[5], type, crnt.solution_vector.from(1));
  if (run.excitation_number > 1 && run.current_print.mode > 0) netcx.port_table_off = 1;
  netwk(store_at(1), store_at(run.partition_b_start), store_at(run.partition_c_start),
        store_at(run.partition_d_start), save.pivot_rows.from(1), crnt.solution_vector.from(1));
  netcx.network_ready = 1;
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
          if (last_frequency()) fpat.near_mode = -1;
          if (run.freq_count == 1) {
            blank_layout();
            return loop_end::to_card_loop;
          }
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
    if (!plane_wave() || entry > 3) break;
    ++run.excitation_number;
    run.theta += run.theta_step;
    if (++run.theta_index <= run.theta_count) continue;
    run.theta_index = 1;
    run.theta = run.theta_start;
    run.phi += run.phi_step;
    if (++run.phi_index <= run.phi_count) continue;
    run.phi = run.phi_start;
    break;
  }
  if (swept && plane_wave() && run.current_print.mode >= 2) trace_stage("receiving");
  return loop_end::next_frequency;
}

}  // namespace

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
      blank_layout();
    }
    run.freq_count = 1;
    run.freq_index = 1;
    return;
  }
}
