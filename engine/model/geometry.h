// The geometry section: reads the geometry cards, builds and connects the
// structure and prints its tables.
#pragma once

// Reads the geometry cards up to GE from the deck and builds the structure.
void datagn();

// Stops the run with the dimension-limit message when seg_total wire
// segments and patch_total patches would not fit in the L slots. The
// generators call it before they write a slot, so nothing is ever written
// beyond the slot arrays.
void check_slot_limit(long long seg_total, long long patch_total);
