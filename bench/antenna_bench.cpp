// Times consecutive evaluations of the dipole problem through the engine
// process (deck written, engine started hidden and awaited, listing read)
// and, for comparison, the same number of starts of an empty process.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include <unistd.h>

#include "optimizer/antenna_problems.h"
#include "optimizer/constants.h"
#include "platform/process.h"

namespace {

// Seconds taken by count calls of step.
template <class Step>
double Seconds(int count, Step step) {
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < count; ++i) step(i);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  const int count = argc > 1 ? std::atoi(argv[1]) : 200;
  if (count < 1) return 2;
  InitMathConstants();
  InitFieldConstants();
  InitUnitConstants();
  char dir[] = "/tmp/antenna_bench_XXXXXX";
  if (mkdtemp(dir) == nullptr || chdir(dir) != 0) return 1;
  if (symlink(VRX1500_PATH, "VRX1500") != 0) return 1;
  std::ofstream("INFILE.DAT", std::ios::binary) << "PBM1.ZOR\r\nPBM1.OUT\r\n";

  Array3<Real> R;
  R.Resize(1, 1, 1, 2, 0, 0);
  int16_t Nd = 2, p = 1;
  int32_t j = 0;
  Real sum = 0;
  const double engine = Seconds(count, [&](int i) {
    R(1, 1, 0) = 0.5L + 2.5L * i / count;  // lengths across the problem's range
    R(1, 2, 0) = PiOver2 * i / count;
    sum += Pbm1Objective(R, Nd, p, j);
  });
  const double empty = Seconds(count, [](int) { StartHiddenProgram("/bin/true", {}); });

  std::printf("%d PBM_1 evaluations: %.3f s, %.1f evaluations/s (mean fitness %.6g)\n", count,
              engine, count / engine, double(sum / count));
  std::printf("%d empty process starts (/bin/true): %.3f s, %.1f starts/s\n", count, empty,
              count / empty);
  std::system((std::string("rm -rf '") + dir + "'").c_str());
  return 0;
}
