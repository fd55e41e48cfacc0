// Helpers of the result tests: decks scaled to a wavelength, the listing
// tables read back by their columns (input parameters and port rows,
// pattern rows, the average gain), and decks run in-process or through an
// engine program.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <complex>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "blocks.h"
#include "engine/model/deck_fixture.h"
#include "engine/model/run_deck_fixture.h"

namespace results_test {

using cplx = std::complex<double>;

// Text of v * scale, enough digits for any geometry of the tests.
inline std::string num(double v, double scale = 1.0) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.10g", v * scale);
  std::string t = buf;
  if (t.find('.') == std::string::npos && t.find('e') == std::string::npos) t += ".";
  return t;
}

// A GW card from (x1, y1, z1) to (x2, y2, z2), lengths times scale.
inline std::string gw(int tag, int segs, double x1, double y1, double z1, double x2, double y2,
                      double z2, double radius, double scale) {
  return "GW " + std::to_string(tag) + "," + std::to_string(segs) + "," + num(x1, scale) + "," +
         num(y1, scale) + "," + num(z1, scale) + "," + num(x2, scale) + "," + num(y2, scale) +
         "," + num(z2, scale) + "," + num(radius, scale);
}

// The FR card of wavelength `scale` metres (299.8 / scale MHz).
inline std::string fr(double scale) { return "FR 0,1,0,0," + num(299.8 / scale); }

// Deck text of cards (each a line).
inline std::string deck(const std::vector<std::string>& cards) {
  std::string d = "CM RESULT TEST\r\nCE\r\n";
  for (const std::string& c : cards) d += c + "\r\n";
  return d;
}

// One row of the port or input-parameter tables.
struct PortRow {
  int tag = 0, seg = 0;
  cplx v, i, z;
  double power = 0.0;
};

inline PortRow parse_port_row(const std::string& l) {
  PortRow r;
  r.tag = std::stoi(l.substr(1, 5));
  r.seg = l[7] == '*' ? std::stoi(l.substr(8, 4)) : std::stoi(l.substr(7, 5));  // '*': slope source
  auto f = [&](int k) { return std::stod(l.substr(12 + 12 * k, 12)); };
  r.v = {f(0), f(1)};
  r.i = {f(2), f(3)};
  r.z = {f(4), f(5)};
  r.power = f(8);
  return r;
}

// The rows of the port-style table whose title contains `title`.
inline std::vector<PortRow> port_rows(const std::string& listing, const std::string& title) {
  std::vector<std::string> lines = deck_test::listing_lines(listing);
  std::vector<PortRow> rows;
  for (std::size_t k = 0; k < lines.size(); ++k) {
    if (lines[k].find(title) == std::string::npos) continue;
    for (std::size_t j = k + 4; j < lines.size(); ++j) {
      if (lines[j].size() < 12 + 12 * 9) break;
      rows.push_back(parse_port_row(lines[j]));
    }
    break;
  }
  return rows;
}

inline std::vector<PortRow> input_rows(const std::string& listing) {
  return port_rows(listing, "ANTENNA INPUT PARAMETERS");
}

// One row of the radiation-pattern table.
struct PatternRow {
  double theta = 0, phi = 0, gain1 = 0, gain2 = 0, total = 0;
  double eth_mag = 0, eth_phase = 0, eph_mag = 0, eph_phase = 0;
};

// The rows after the head line holding "DEGREES  DEGREES", up to the first
// empty line.
inline std::vector<PatternRow> pattern_rows(const std::string& listing) {
  std::vector<std::string> lines = deck_test::listing_lines(listing);
  std::vector<PatternRow> rows;
  bool in = false;
  for (const std::string& l : lines) {
    if (in) {
      if (l.size() < 120) break;
      PatternRow r;
      r.theta = std::stod(l.substr(1, 7));
      r.phi = std::stod(l.substr(8, 9));
      r.gain1 = std::stod(l.substr(20, 8));
      r.gain2 = std::stod(l.substr(28, 8));
      r.total = std::stod(l.substr(36, 8));
      r.eth_mag = std::stod(l.substr(72, 15));
      r.eth_phase = std::stod(l.substr(87, 9));
      r.eph_mag = std::stod(l.substr(96, 15));
      r.eph_phase = std::stod(l.substr(111, 9));
      rows.push_back(r);
    } else if (l.find("DEGREES  DEGREES") != std::string::npos &&
               l.find("VOLTS/M") != std::string::npos) {
      in = true;
    }
  }
  return rows;
}

// The value after "AVERAGE POWER GAIN=", or -1.
inline double average_gain(const std::string& listing) {
  const std::size_t at = listing.find("AVERAGE POWER GAIN=");
  if (at == std::string::npos) return -1.0;
  return std::stod(listing.substr(at + 19, 12));
}

// Runs a deck in-process in a fresh temporary directory; returns the listing.
inline std::string run_in_process(const std::string& text) {
  const std::filesystem::path dir = deck_test::make_temp_dir();
  std::string listing = deck_test::run_deck_text(dir, text);
  std::filesystem::remove_all(dir);
  return listing;
}

// Runs an engine program on a deck in a fresh temporary directory (the
// deck and listing named in "INFILE.DAT"); returns the listing and, in
// status, the exit status (expected 0 when status is not asked for).
inline std::string run_program(const std::string& program, const std::string& text,
                               int* status = nullptr) {
  const std::filesystem::path dir = deck_test::make_temp_dir();
  deck_test::write_file(dir / "INFILE.DAT", "D.ZOR\r\nD.OUT\r\n");
  deck_test::write_file(dir / "D.ZOR", text);
  const std::string cmd = "cd '" + dir.string() + "' && '" + program + "' > console.txt 2>&1";
  const int rc = std::system(cmd.c_str());
  if (status != nullptr)
    *status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  else
    EXPECT_EQ(rc, 0) << cmd;
  std::string listing = deck_test::read_file(dir / "D.OUT");
  std::filesystem::remove_all(dir);
  return listing;
}

}  // namespace results_test
