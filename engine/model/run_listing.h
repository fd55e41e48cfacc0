// The run-level blocks of the listing that the frequency loop writes: the
// frequency, loading header, matrix timing, excitation, network data,
// currents and receiving rows, charge densities, surface patch currents,
// power budget, normalised receiving pattern and input-impedance table, with
// the current records of the plot file and the stores behind the last two
// tables.
#pragma once

#include <complex>

#include "blocks.h"

// Current magnitude of the selected segment for each excitation e of a
// plane-wave sweep (word e), and the segment last stored. The impedance table
// keeps its own store (run.impedance_store: resistance, reactance, magnitude
// and phase of frequency k in words 4(k-1)+1 to 4k), so a run that asks for
// both tables gets each from its own values.
struct receiving_store_block {
  arr1<double, impedance_store_words> word;
  int segment;
};

extern receiving_store_block receiving_store;

// The frequency block and the integration and kernel lines.
void frequency_block();

// The loading header, and the line of an unloaded structure (when no load
// cards are given).
void loading_header(bool loads_given);

// Fill and factorisation times, seconds.
void matrix_timing(double fill_seconds, double factor_seconds);

// The excitation block of a plane wave or current element (types 1 to 4 and
// above 5), for the present angles and card values.
void excitation_block();

// The network-data block: networks and transmission lines in two groups;
// a line length of zero or less becomes the distance of its segment centres.
void network_data();

// Currents of excitation e: the currents table or the receiving rows as the
// current print mode asks, the structure loss, plot records, and the
// receiving store.
void current_table(int e);

// The charge-density table of the selected segments.
void charge_table();

// The surface patch currents table and its plot records.
void patch_current_table();

// The power budget of a voltage-source excitation.
void power_budget();

// Keeps the input impedance of frequency k and raises the running
// normalisation.
void keep_impedance(int k);

// The normalised receiving pattern of the sweep just finished.
void receiving_pattern_table();

// The input-impedance table of a multi-frequency loop.
void impedance_table();
