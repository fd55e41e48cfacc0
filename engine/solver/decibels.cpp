// Power and field ratios in decibels, with the listing's floor for ratios too
// small to show.
#include <cmath>

#include "solver/factor.h"

namespace {
// Smallest ratio that is converted; smaller ones give the floor.
constexpr double db_threshold = 1.0E-20;
// The floor -999.99, a single-precision value widened.
constexpr double db_floor = static_cast<double>(-999.99f);
}  // namespace

// 10*log10(x) for a power ratio.
double db10(double x) {
  if (x < db_threshold) return db_floor;
  return 10.0 * std::log10(x);
}

// 20*log10(x) for a field ratio.
double db20(double x) {
  if (x < db_threshold) return db_floor;
  return 20.0 * std::log10(x);
}
