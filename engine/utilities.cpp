// The clock, the phase angle, the magnitude, the two-argument arctangent
// and the stop of a run whose result is not finite.
#include "utilities.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <string>

#include "blocks.h"
#include "listing.h"
#include "units.h"

namespace {
constexpr double degrees_per_radian = 57.29577951;  // the constant of the phase angle
constexpr double seconds_per_day = 86400.0;
}  // namespace

// t := the clock's count of hundredths of a second since local midnight times 0.01.
void second(double& t) {
  std::timespec now{};
  std::timespec_get(&now, TIME_UTC);
  std::tm local{};
  localtime_r(&now.tv_sec, &local);
  long long hundredths =
      ((local.tm_hour * 60LL + local.tm_min) * 60LL + local.tm_sec) * 100LL + now.tv_nsec / 10000000L;
  t = static_cast<double>(hundredths) * 0.01;
}

// t1 - t0, one day added when the later reading lies after a midnight.
double elapsed_seconds(double t0, double t1) {
  double d = t1 - t0;
  if (d < 0) d += seconds_per_day;
  return d;
}

// The phase of z in degrees, atgn2(Im z, Re z) times 57.29577951.
double cang(std::complex<double> z) { return atgn2(z.imag(), z.real()) * degrees_per_radian; }

// 0 when y and x are both 0, otherwise the arctangent of y/x in the quadrant
// of (x, y); a signed zero keeps the meaning of the standard arctangent.
double atgn2(double y, double x) {
  if (x == 0.0 && y == 0.0) return 0.0;
  return std::atan2(y, x);
}

// The larger part times sqrt(1 + (smaller/larger)^2).
double safe_abs(std::complex<double> z) {
  const double a = std::fabs(z.real()), b = std::fabs(z.imag());
  const double big = std::max(a, b), small = std::min(a, b);
  if (big == 0.0) return 0.0;
  const double q = small / big;
  return big * std::sqrt(1.0 + q * q);
}

bool all_finite(std::initializer_list<double> values) {
  for (double v : values)
    if (!std::isfinite(v)) return false;
  return true;
}

// The message line, written to the listing after a blank line and on the
// console without it.
void not_finite_stop(std::string_view what, double frequency_mhz) {
  const std::string line = format_layout(
      "(' ERROR - ',A,' NOT FINITE AT FREQUENCY =',1P,E12.5,' MHZ')", {what, frequency_mhz});
  unit_write(3, "\r\n" + line);
  console_line(std::string_view(line).substr(0, line.size() - 2));
  error_stop();
}

void not_finite_stop(std::string_view what) { not_finite_stop(what, save.frequency_mhz); }
