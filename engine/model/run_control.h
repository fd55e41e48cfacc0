// The run control: start-up, comment section, structure set-up and the
// program-control card loop with its restart state, and the computing stages
// that the restart points name.
#pragma once

#include <string>

#include "blocks.h"

// Kind of the previous program-control card.
enum card_kind : int {
  kind_geometry = 1,    // geometry section, FR, KH or EK
  kind_cp = 2,
  kind_ld = 3,
  kind_gn = 4,
  kind_ex = 5,
  kind_nt = 6,          // NT or TL
  kind_xq_currents = 7, // XQ that computes currents only
  kind_ne = 8,          // NE or NH
  kind_gd = 9,
  kind_rp = 10,
  kind_xq_fields = 11,  // XQ that also computes stored field requests
  kind_wg = 12,
};

// A segment selection of the PT or PQ card.
struct print_selection {
  int mode;
  int tag;
  int first;
  int last;
};

// State of the run control, kept for the whole process.
struct run_state {
  // The present program-control card.
  std::string code;
  int i1, i2, i3, i4;
  double f1, f2, f3, f4, f5, f6;

  int card_number;        // program-control cards read for this structure
  int prev_kind;          // kind of the previous card (card_kind)
  int restart_point;      // first stage to recompute, 1 to 5
  int freq_count;         // frequencies of the FR card
  int freq_index;         // frequency of the present pass, 1-based
  int freq_step_type;     // 1 multiplicative, other additive
  double freq_step;
  double first_frequency; // frequency_mhz when stage 1 starts
  print_selection current_print;
  print_selection charge_print;
  int impedance_mode;     // 0 no input-impedance table
  double impedance_norm;
  // Plane-wave sweep: counts, running and start angles (degrees), steps.
  int theta_count, phi_count;
  int theta_index, phi_index;
  int excitation_number;  // e, 1 for the first excitation of the loop
  double theta, phi, eta, theta_step, phi_step;
  double theta_start, phi_start;
  double kh_distance;
  int extended_kernel;
  long long ngf_reserve;
  int partition_b_start, partition_c_start, partition_d_start, partition_work_start;
  // The stored LD cards.
  arr1<int, slot_limit> ld_type, ld_tag, ld_first, ld_last;
  arr1<double, slot_limit> ld_resistance, ld_inductance, ld_capacitance;
  double start_time;
  int wires_saved, patches_saved;
  // Saved geometry in metres.
  arr1<double, slot_limit> saved_x, saved_y, saved_z, saved_length, saved_radius;
  arr1<double, impedance_store_words> impedance_store;
  arr1<int, slot_limit2> factor_work;
};

extern run_state run;

// The engine's program entry: start-up, then structures and cards until EN.
[[noreturn]] void vorax_main();

// Reads "INFILE.DAT", opens the deck (unit 2) and the listing (unit 3).
void start_up();

// Runs the deck from its comment section: every structure and its cards up
// to EN or the end of the deck, then writes the run time. Returns instead of
// stopping, so that it can be driven in-process.
void run_deck();

// Reads and prints the comment cards of a structure.
void comment_section();

// Builds the structure from its geometry section and sets the per-structure
// defaults.
void structure_setup();

// Runs the computation from the restart point on, as the calling card (the
// kind in run.prev_kind) asks.
void compute_from_restart();

// The frequency (MHz) of step k > 1 of the frequency loop, from that of step
// k - 1 and of step 1, by the step type and step of the FR card.
double step_frequency(double previous, double first, int k);
