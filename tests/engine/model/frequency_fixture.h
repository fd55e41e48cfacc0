// Helpers of the frequency-loop tests: a listing captured from routines
// called directly, a small wire structure set straight into the blocks, and
// the lines of a listing that follow a header.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "blocks.h"
#include "model/run_control.h"
#include "model/run_listing.h"
#include "run_deck_fixture.h"
#include "units.h"

namespace freq_test {

using namespace deck_test;

// The listing that fn writes on unit 3, CR LF line ends included.
inline std::string listing_of(const std::function<void()>& fn) {
  auto dir = make_temp_dir();
  EXPECT_TRUE(unit_open(3, (dir / "L.OUT").string(), OpenMode::Replace));
  fn();
  unit_close(3);
  std::string text = read_file(dir / "L.OUT");
  std::filesystem::remove_all(dir);
  return text;
}

// A clean engine holding n segments of tag 1 along z at the wavelength wl
// (metres), centres and lengths in wavelengths as the loop leaves them.
inline void set_wire(int n, double wl) {
  reset_engine();
  receiving_store = receiving_store_block{};
  crnt = crnt_block{};
  data.wavelength = wl;
  save.frequency_mhz = static_cast<double>(299.8f) / wl;
  data.seg_count = n;
  for (int i = 1; i <= n; ++i) {
    data.tag_number[i] = 1;
    data.seg_z[i] = 0.01 * i;
    data.seg_length[i] = 0.01;
    data.seg_radius[i] = 0.0001;
  }
  run.current_print = {-2, 0, 0, 0};
  run.charge_print = {-1, 0, 0, 0};
}

// Count of the lines of text that contain what.
inline int count_of(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
    ++n;
  return n;
}

// The k lines that follow the first line containing header.
inline std::vector<std::string> lines_after(const std::string& text, const std::string& header,
                                            std::size_t k) {
  std::vector<std::string> all = listing_lines(text);
  std::vector<std::string> out;
  for (std::size_t i = 0; i < all.size(); ++i) {
    if (all[i].find(header) == std::string::npos) continue;
    for (std::size_t j = i + 1; j < all.size() && out.size() < k; ++j) out.push_back(all[j]);
    break;
  }
  return out;
}

}  // namespace freq_test
