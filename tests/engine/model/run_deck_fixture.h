// Running a whole deck in-process through the run control, from a clean
// engine state, and reading back the stages it ran.
#pragma once

#include <string>

#include "blocks.h"
#include "deck_fixture.h"
#include "engine_reset.h"
#include "model/run_control.h"
#include "model/stage_trace.h"

namespace deck_test {

// Comment and geometry section of the test decks: one wire of five
// segments, tag 1.
inline const std::string deck_head =
    "CM TEST STRUCTURE\r\nCE\r\nGW 1,5,0.,0.,-.25,0.,0.,.25,.001\r\nGE 0\r\n";

// Clears the run-control state, the trace and the blocks the cards write.
inline void reset_engine() {
  stage_trace.clear();
  clear_run_blocks();
}

// The stage trace as one text of names separated by blanks.
inline std::string trace_text() {
  std::string t;
  for (const std::string& s : stage_trace) t += (t.empty() ? "" : " ") + s;
  return t;
}

// Runs the deck in dir (also the working directory meanwhile, for the files
// that cards open) from a clean state; returns the listing.
inline std::string run_deck_text(const std::filesystem::path& dir, const std::string& deck) {
  reset_engine();
  const std::filesystem::path here = std::filesystem::current_path();
  std::filesystem::current_path(dir);
  open_deck(dir, deck);
  run_deck();
  std::string listing = close_deck(dir);
  std::filesystem::current_path(here);
  return listing;
}

// Cards separated by "/" become deck lines after the standard head.
inline std::string deck_of(const std::string& cards) { return deck_head + deck_lines(cards); }

}  // namespace deck_test
