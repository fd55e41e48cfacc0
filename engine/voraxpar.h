// Build limit of the engine: the number of segment and patch slots L and the
// sizes derived from it. The build sets VORAX_L (1500 for VRX1500, 3000 for
// VRX3000, a small value for the test build).
#pragma once

#ifndef VORAX_L
#error "VORAX_L must be defined by the build"
#endif

constexpr int slot_limit = VORAX_L;               // L
constexpr int slot_limit2 = 2 * slot_limit;       // link and tag arrays, pivots
constexpr int slot_limit3 = 3 * slot_limit;       // solution vector
constexpr int slot_limit4 = 4 * slot_limit;       // pattern gains in the scratch vector
constexpr long long matrix_words = static_cast<long long>(slot_limit) * slot_limit;  // L*L
constexpr long long ngf_reserve = matrix_words / 2;  // held back for a Green's function file
