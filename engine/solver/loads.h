// Impedance loads of the segments.
#pragma once

#include "blocks.h"

// Sets load_impedance of every segment from the stored LD cards (type, tag,
// first and last position, resistance, inductance, capacitance) and prints
// the loading table.
void load(const arr1<int, slot_limit>& type, const arr1<int, slot_limit>& tag,
          const arr1<int, slot_limit>& first, const arr1<int, slot_limit>& last,
          const arr1<double, slot_limit>& value1, const arr1<double, slot_limit>& value2,
          const arr1<double, slot_limit>& value3);
