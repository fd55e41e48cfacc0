// Fuzzing target of the card reader and the geometry section (libFuzzer):
// each input is a deck; its comment cards, its geometry cards (wires,
// patches, transforms, the connection pass and the structure tables) and
// its program-control cards up to EN are read, in this process and with the
// small build limit. A stop of the engine comes back here through the stop
// hook instead of ending the process, so that the next input starts from
// clean blocks.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "blocks.h"
#include "engine/model/engine_reset.h"
#include "model/card_reader.h"
#include "model/geometry.h"
#include "model/run_control.h"
#include "units.h"

namespace {

constexpr int deck_unit = 2;
constexpr int listing_unit = 3;
constexpr int max_program_cards = 10000;  // the card reader's share of one input

// Thrown by the stop hook back to the target.
struct run_stopped {};

// The folder of the deck and listing files, made once.
const std::string& work_folder() {
  static const std::string folder = [] {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr ? base : "/tmp") + "/geometry_fuzz_XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    set_stop_hook([](int) { throw run_stopped{}; });
    return pattern;
  }();
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  const std::string& folder = work_folder();
  const std::string deck = folder + "/F.ZOR";
  if (std::FILE* f = std::fopen(deck.c_str(), "wb")) {
    std::fwrite(bytes, 1, size, f);
    std::fclose(f);
  }
  clear_run_blocks();
  try {
    if (!unit_open(deck_unit, deck, OpenMode::Existing)) return 0;
    unit_open(listing_unit, folder + "/F.OUT", OpenMode::Replace);
    comment_section();
    datagn();
    for (int k = 0; k < max_program_cards; ++k) {
      readmn(deck_unit, run.code, run.i1, run.i2, run.i3, run.i4, run.f1, run.f2, run.f3,
             run.f4, run.f5, run.f6);
      if (run.code == "EN") break;
    }
    unit_close_all();
  } catch (const run_stopped&) {
    // The run stopped with its message; every unit is closed.
  }
  return 0;
}
