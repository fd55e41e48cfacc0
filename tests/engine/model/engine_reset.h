// The engine's state as at the start of the process, for tests and the
// fuzzing target that run decks one after another in one process: the
// run-control state and every block that the cards and the geometry write.
#pragma once

#include "blocks.h"
#include "model/run_control.h"

// Clears the run-control state and the blocks the cards write.
inline void clear_run_blocks() {
  run = run_state{};
  data = data_block{};
  angl = angl_block{};
  zload = zload_block{};
  vsorc = vsorc_block{};
  netcx = netcx_block{};
  yparm = yparm_block{};
  fpat = fpat_block{};
  gnd = gnd_block{};
  plot = plot_block{};
  save = save_block{};
  matpar = matpar_block{};
  segj = segj_block{};
  data.patch_slot_base = slot_limit;
}
