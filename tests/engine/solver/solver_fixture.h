// Shared helpers of the solver tests: a listing captured on a temporary file,
// random complex matrices and a plain dense reference solver.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <complex>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "blocks.h"
#include "units.h"

namespace solver_test {

using cplx = std::complex<double>;

// A listing (unit 3) on a fresh temporary file; text() closes it and reads it.
class ListingCapture {
 public:
  ListingCapture() {
    char tmpl[] = "/tmp/solver_listing_XXXXXX";
    int fd = mkstemp(tmpl);
    if (fd >= 0) close(fd);
    path_ = tmpl;
  }
  ~ListingCapture() {
    unit_close(3);
    std::remove(path_.c_str());
  }
  void open() { ASSERT_TRUE(unit_open(3, path_, OpenMode::Replace)); }
  std::string text() {
    unit_close(3);
    std::ifstream in(path_, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// Keeps the storage plan and the symmetry transform of the process as they
// were before a test that plans its own.
class PlanBlocks : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_plan_ = matpar;
    saved_transform_ = smat;
  }
  void TearDown() override {
    matpar = saved_plan_;
    smat = saved_transform_;
  }

 private:
  matpar_block saved_plan_{};
  smat_block saved_transform_{};
};

// A fresh working directory for the scratch units "fort.11" to "fort.16",
// which the engine makes in the current directory; the units are closed
// and the directory removed at the end.
class ScratchDir {
 public:
  ScratchDir() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "vrx_scratch_XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) dir_ = pattern;
    here_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
  }
  ~ScratchDir() {
    for (int u = 11; u <= 16; ++u) unit_close(u);
    std::filesystem::current_path(here_);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  const std::filesystem::path& path() const { return dir_; }

 private:
  std::filesystem::path dir_, here_;
};

// Entries uniform in the unit square around 0.
inline std::vector<cplx> random_values(std::size_t count, unsigned seed) {
  std::mt19937_64 gen(seed);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  std::vector<cplx> v(count);
  for (cplx& z : v) z = {u(gen), u(gen)};
  return v;
}

// Solves the dense system z x = b (z row-major n by n: z[i*n + j] is the
// coefficient of unknown j in equation i) by elimination with row pivoting.
inline std::vector<cplx> dense_solve(std::vector<cplx> z, std::vector<cplx> b) {
  std::size_t n = b.size();
  for (std::size_t c = 0; c < n; ++c) {
    std::size_t p = c;
    for (std::size_t i = c + 1; i < n; ++i)
      if (std::abs(z[i * n + c]) > std::abs(z[p * n + c])) p = i;
    for (std::size_t j = 0; j < n; ++j) std::swap(z[c * n + j], z[p * n + j]);
    std::swap(b[c], b[p]);
    for (std::size_t i = c + 1; i < n; ++i) {
      cplx f = z[i * n + c] / z[c * n + c];
      for (std::size_t j = c; j < n; ++j) z[i * n + j] -= f * z[c * n + j];
      b[i] -= f * b[c];
    }
  }
  std::vector<cplx> x(n);
  for (std::size_t i = n; i-- > 0;) {
    cplx s = b[i];
    for (std::size_t j = i + 1; j < n; ++j) s -= z[i * n + j] * x[j];
    x[i] = s / z[i * n + i];
  }
  return x;
}

// Largest entry magnitude of a - b.
inline double max_diff(const std::vector<cplx>& a, const std::vector<cplx>& b) {
  double m = 0.0;
  for (std::size_t i = 0; i < a.size(); ++i) m = std::max(m, std::abs(a[i] - b[i]));
  return m;
}

}  // namespace solver_test
