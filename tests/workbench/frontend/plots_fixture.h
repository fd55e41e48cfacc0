// Shared set-up of the plot tests: a fresh current directory, the globals
// the plots read, the plotter starts recorded instead of run, and helpers
// for CR LF files and small probe arrays.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "frontend/main_sequence.h"
#include "frontend/plot_interface.h"
#include "numbers/arrays.h"
#include "numbers/numbers.h"
#include "optimizer/constants.h"
#include "platform/plotter.h"
#include "temp_dir.h"

// The lines, each ended by CR LF.
inline std::string Lines(std::initializer_list<std::string> lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// The lines of a file split at CR LF (the final empty piece dropped).
inline std::vector<std::string> FileLines(const std::string& name) {
  const std::string text = ReadFile(name);
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", start)) {
    lines.push_back(text.substr(start, at - start));
    start = at + 2;
  }
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

struct PlotFixture : ::testing::Test {
  TempDir dir;
  std::vector<std::string> starts;  // "program|command file|wait" per plotter start

  void SetUp() override {
    InitMathConstants();
    InitFieldConstants();
    InitUnitConstants();
    InitQuoteConstants();
    RunID = "12-19-2026, 15:40:07";
    PlotFileFailure.clear();
    ScreenWidth = 1920;
    ScreenHeight = 1080;
    PlotterStartHook = [this](const std::string& program, const std::string& file, bool wait) {
      starts.push_back(program + "|" + file + "|" + (wait ? "wait" : "go"));
    };
  }
  void TearDown() override {
    PlotterStartHook = nullptr;
    PlotFileFailure.clear();
  }
};

// M(1..Np, 0..LastStep) from rows of fitness, one row per probe.
inline Array2<Real> Fitness(std::initializer_list<std::initializer_list<Real>> rows) {
  Array2<Real> M;
  const int np = static_cast<int>(rows.size());
  const int steps = static_cast<int>(rows.begin()->size());
  M.Resize(1, np, 0, steps - 1);
  int p = 1;
  for (const auto& row : rows) {
    int j = 0;
    for (Real v : row) M(p, j++) = v;
    ++p;
  }
  return M;
}

// R(1..Np, 1..Nd, 0..Nt) with R(p, i, j) = p + i / 10 + j / 100 (so each
// value names its probe, coordinate and step).
inline Array3<Real> NamedPositions(int np, int nd, int nt) {
  Array3<Real> R;
  R.Resize(1, np, 1, nd, 0, nt);
  for (int p = 1; p <= np; ++p)
    for (int i = 1; i <= nd; ++i)
      for (int j = 0; j <= nt; ++j) R(p, i, j) = p + i / 10.0L + j / 100.0L;
  return R;
}

// XiMin, XiMax of the given bounds.
inline Array1<Real> Bounds(std::initializer_list<Real> values) {
  Array1<Real> a;
  a.Resize(1, static_cast<int>(values.size()));
  int i = 1;
  for (Real v : values) a(i++) = v;
  return a;
}
