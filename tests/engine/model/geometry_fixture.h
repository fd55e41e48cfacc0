// Helpers of the geometry tests: running the geometry section in-process on
// a small deck (deck on unit 2, listing on unit 3, in a fresh directory),
// running it in a child process for the cards that stop the run, and cutting
// excerpts out of the listing.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "blocks.h"
#include "deck_fixture.h"
#include "model/connect.h"
#include "model/geometry.h"
#include "units.h"

namespace geometry_test {

// The temporary folder, file and deck-line helpers of the run-control tests.
using deck_test::deck_lines;
using deck_test::make_temp_dir;
using deck_test::read_file;

// Clears the blocks the geometry section reads and writes.
inline void reset_blocks() {
  data = data_block{};
  angl = angl_block{};
  segj = segj_block{};
  plot = plot_block{};
  data.patch_slot_base = slot_limit;
}

// Opens the deck on unit 2 and the listing on unit 3 in dir.
inline void open_units(const std::filesystem::path& dir, const std::string& cards) {
  std::ofstream(dir / "G.ZOR", std::ios::binary) << deck_lines(cards);
  ASSERT_TRUE(unit_open(2, (dir / "G.ZOR").string(), OpenMode::Existing));
  ASSERT_TRUE(unit_open(3, (dir / "G.OUT").string(), OpenMode::Replace));
}

// Runs datagn on the cards ("/"-separated) and returns the listing.
inline std::string run_geometry(const std::string& cards) {
  const std::filesystem::path dir = make_temp_dir();
  reset_blocks();
  open_units(dir, cards);
  datagn();
  unit_close_all();
  std::string listing = read_file(dir / "G.OUT");
  std::filesystem::remove_all(dir);
  return listing;
}

// Runs datagn on cards that must stop the run; returns the listing written
// by the stopped child process.
inline std::string run_geometry_stopping(const std::string& cards) {
  const std::filesystem::path dir = make_temp_dir();
  EXPECT_EXIT(
      {
        std::filesystem::current_path(dir);
        reset_blocks();
        open_units(dir, cards);
        datagn();
        unit_close_all();
        std::exit(0);
      },
      testing::ExitedWithCode(1), "")
      << cards;
  std::string listing = read_file(dir / "G.OUT");
  std::filesystem::remove_all(dir);
  return listing;
}

// The lines of a listing without CR LF.
inline std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find("\r\n", at);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

// The n lines that follow the first line containing `marker`, joined with
// "\n" (empty when the marker is missing).
inline std::string lines_after(const std::string& text, const std::string& marker, int n) {
  const std::vector<std::string> all = lines_of(text);
  for (std::size_t k = 0; k < all.size(); ++k) {
    if (all[k].find(marker) == std::string::npos) continue;
    std::string out;
    for (std::size_t j = k + 1; j < all.size() && j <= k + n; ++j)
      out += (j == k + 1 ? "" : "\n") + all[j];
    return out;
  }
  return "";
}

// The last n lines of a listing joined with "\n".
inline std::string last_lines(const std::string& text, int n) {
  const std::vector<std::string> all = lines_of(text);
  std::string out;
  const std::size_t first = all.size() >= static_cast<std::size_t>(n) ? all.size() - n : 0;
  for (std::size_t k = first; k < all.size(); ++k) out += (k == first ? "" : "\n") + all[k];
  return out;
}

// End k (1 or 2) of wire slot i before the end card.
struct P3 {
  double x, y, z;
};
inline P3 end_point(int i, int k) {
  if (k == 1) return {data.seg_x[i], data.seg_y[i], data.seg_z[i]};
  return {data.seg_length[i], data.seg_dir_x[i], data.seg_dir_y[i]};
}

}  // namespace geometry_test
