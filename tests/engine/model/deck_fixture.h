// Helpers of the run-control tests: a temporary directory, small files, and
// running a deck in-process with the deck on unit 2 and the listing on unit 3.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "units.h"

namespace deck_test {

// A fresh directory under the system's temporary directory.
inline std::filesystem::path make_temp_dir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "vrx_deck_XXXXXX").string();
  char* made = mkdtemp(pattern.data());
  EXPECT_NE(made, nullptr);
  return std::filesystem::path(pattern);
}

inline void write_file(const std::filesystem::path& p, const std::string& text) {
  std::ofstream out(p, std::ios::binary);
  out << text;
}

inline std::string read_file(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Cards separated by "/" as deck lines, each ended by CR LF.
inline std::string deck_lines(const std::string& cards) {
  std::string lines;
  std::size_t at = 0;
  while (at <= cards.size()) {
    std::size_t end = cards.find('/', at);
    if (end == std::string::npos) end = cards.size();
    lines += cards.substr(at, end - at) + "\r\n";
    at = end + 1;
  }
  return lines;
}

// The lines of a listing without their CR LF.
inline std::vector<std::string> listing_lines(const std::string& text) {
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

// The last n lines of a listing, trailing blanks removed.
inline std::vector<std::string> last_lines(const std::string& text, std::size_t n) {
  std::vector<std::string> all = listing_lines(text);
  std::vector<std::string> tail;
  for (std::size_t k = all.size() >= n ? all.size() - n : 0; k < all.size(); ++k) {
    std::string l = all[k];
    l.erase(l.find_last_not_of(' ') + 1);
    tail.push_back(l);
  }
  return tail;
}

// Opens the deck text on unit 2 and a listing on unit 3 in dir.
inline void open_deck(const std::filesystem::path& dir, const std::string& deck) {
  write_file(dir / "T.ZOR", deck);
  ASSERT_TRUE(unit_open(2, (dir / "T.ZOR").string(), OpenMode::Existing));
  ASSERT_TRUE(unit_open(3, (dir / "T.OUT").string(), OpenMode::Replace));
}

// Closes the units and returns the listing written in dir.
inline std::string close_deck(const std::filesystem::path& dir) {
  unit_close_all();
  return read_file(dir / "T.OUT");
}

}  // namespace deck_test
