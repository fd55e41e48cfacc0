// Impedance loads of the segments: the load of every segment from the
// stored LD cards, the internal impedance of a finitely conducting round
// wire, and the rows of the loading table.
#pragma once

#include <complex>
#include <string_view>

#include "blocks.h"

// Sets load_impedance of every new segment from the stored LD cards (type,
// tag, first and last position, resistance, inductance, capacitance) and
// prints the loading table; stops on a bad card.
void load(const arr1<int, slot_limit>& type, const arr1<int, slot_limit>& tag,
          const arr1<int, slot_limit>& first, const arr1<int, slot_limit>& last,
          const arr1<double, slot_limit>& value1, const arr1<double, slot_limit>& value2,
          const arr1<double, slot_limit>& value3);

// Sets load_impedance of the new segments (those not read from a Green's
// function file) to 0.
void clear_new_loads();

// result := the internal impedance per unit length times the wavelength of a
// round wire; sigl is the conductivity times the wavelength, rolam the wire
// radius in wavelengths.
void zint(std::complex<double>& result, double sigl, double rolam);

// Prints one row of the loading table: the location (tag, first, last), the
// six values (blank where at most 1E-30 in magnitude) and the type text.
void prnt(int tag, int first, int last, double q1, double q2, double q3, double q4, double q5,
          double q6, std::string_view text);
