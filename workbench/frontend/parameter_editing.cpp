// The ten input boxes of the run-parameter editing and their correction rules.
#include "frontend/parameter_editing.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/dialogs.h"

namespace {

// CR between the lines of a prompt.
const std::string kCR = "\r";

// Largest number of dimensions an answer may give.
const int16_t kMaxDimensions = 500;

// The number read from the answer of one input box (Cancel reads as 0).
Real AskNumber(const std::string& prompt, const std::string& title, const std::string& default_answer) {
  return ReadNumber(InputBox(prompt, title, default_answer));
}

// A real answer inside [lo, hi], else the fall-back (NaN included).
Real InRangeOr(Real v, Real lo, Real hi, Real fallback) {
  return (v >= lo && v <= hi) ? v : fallback;
}

// One choice box over named modes: the default is the number of the current
// mode (or the previous box's default when it names none); an answer below 1
// or above the count counts as 1; an integral answer picks its mode, any
// other leaves the mode as it is. Returns the default shown.
std::string AskMode(const std::string& prompt, const std::string& title,
                    const std::vector<std::string>& modes, std::string& mode,
                    const std::string& previous_default) {
  std::string default_answer = previous_default;
  for (size_t k = 0; k < modes.size(); ++k)
    if (mode == modes[k]) default_answer = std::to_string(k + 1);
  Real v = AskNumber(prompt, title, default_answer);
  if (!(v >= 1 && v <= static_cast<Real>(modes.size()))) v = 1;
  for (size_t k = 0; k < modes.size(); ++k)
    if (v == static_cast<Real>(k + 1)) mode = modes[k];
  return default_answer;
}

}  // namespace

// Boxes 1 to 10 in order, each rule applied before the next box opens.
void EditRunParameters(int16_t& NpNd, int16_t& Np, int16_t& Nd, int32_t& Nt, Real& G, Real& Alpha,
                       Real& Beta, Real& DelT, Real& Frep, std::string& InitProbes,
                       std::string& InitAccel, std::string& FrepMode, std::string& FunctionName) {
  const std::string key = " (" + FunctionName + ")";

  Nd = ToInt16(AskNumber("# dimensions?", "Change # Dimensions" + key, FormatNum(Nd, 0)));
  if (Nd < 1 || Nd > kMaxDimensions) Nd = 2;
  if (Nd > 1)
    NpNd = static_cast<int16_t>(2 * IntDiv(NpNd + 1, 2));
  else
    NpNd = std::max<int16_t>(NpNd, 3);
  Np = static_cast<int16_t>(Nd * NpNd);

  Nt = ToInt32(AskNumber("# time steps?", "Change # Steps" + key, FormatNum(Nt, 0)));
  if (Nt < 3) Nt = 50;

  G = InRangeOr(AskNumber("Grav Const G?", "Change G" + key, FormatNum(G, 2)), -100, 100, 2);
  Alpha = InRangeOr(AskNumber("Alpha?", "Change Alpha" + key, FormatNum(Alpha, 2)), -50, 50, 2);
  Beta = InRangeOr(AskNumber("Beta?", "Change Beta" + key, FormatNum(Beta, 2)), -50, 50, 2);
  const Real delt = AskNumber("Delta T", "Change Delta-T" + key, FormatNum(DelT, 2));
  DelT = delt > 0 ? delt : 1;
  Frep = InRangeOr(AskNumber("Frep [0-1]?", "Change Frep" + key, FormatNum(Frep, 3)), 0, 1, 0.5L);

  const std::string probes_default =
      AskMode("Initial Probes?" + kCR + "1 - UNIFORM ON-AXIS" + kCR + "2 - UNIFORM ON-DIAGONAL" + kCR +
                  "3 - 2D GRID" + kCR + "4 - RANDOM",
              "Initial Probe Distribution" + key,
              {"UNIFORM ON-AXIS", "UNIFORM ON-DIAGONAL", "2D GRID", "RANDOM"}, InitProbes, "");
  if (Nd == 1 && InitProbes == "UNIFORM ON-DIAGONAL") InitProbes = "UNIFORM ON-AXIS";
  if (Nd != 2 && InitProbes == "2D GRID") InitProbes = "UNIFORM ON-AXIS";

  const std::string accel_default =
      AskMode("Initial Acceleration?" + kCR + "1 - ZERO" + kCR + "2 - FIXED" + kCR + "3 - RANDOM",
              "Initial Acceleration" + key, {"ZERO", "FIXED", "RANDOM"}, InitAccel, probes_default);

  AskMode("Reposition Factor?" + kCR + "1 - FIXED" + kCR + "2 - VARIABLE" + kCR + "3 - RANDOM",
          "Retrieve Probes" + key, {"FIXED", "VARIABLE", "RANDOM"}, FrepMode, accel_default);
}
