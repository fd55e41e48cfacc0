// Editing of the run parameters in ten input boxes, each answer read as a
// number and replaced by a fall-back value when it lies outside its range.
#pragma once

#include <cstdint>
#include <string>

#include "numbers/numbers.h"

// Asks for dimensions, steps, G, Alpha, Beta, Delta-T, Frep and the three
// modes (initial probes, initial acceleration, probe retrieval), in that
// order; NpNd follows the new dimension count and Np = Nd * NpNd.
void EditRunParameters(int16_t& NpNd, int16_t& Np, int16_t& Nd, int32_t& Nt, Real& G, Real& Alpha,
                       Real& Beta, Real& DelT, Real& Frep, std::string& InitProbes,
                       std::string& InitAccel, std::string& FrepMode, std::string& FunctionName);
