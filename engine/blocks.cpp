// Storage of the engine's global blocks. Every block is a plain aggregate in
// static (or, for the kernels' working blocks, thread) storage, constant-
// initialised to zero: the loader provides it zero-filled and nothing
// initialises it at run time (constinit makes the compiler hold to that,
// also for the blocks with complex members, whose constructors would
// otherwise clear them at start-up).
#include "blocks.h"

#include <cstddef>
#include <type_traits>

constinit data_block data{};
constinit angl_block angl{};
constinit thread_local dataj_block dataj{};
constinit thread_local segj_block segj{};
constinit matpar_block matpar{};
constinit cmb_block cmb{};
constinit smat_block smat{};
constinit scratm_block scratm{};
constinit zload_block zload{};
constinit gnd_block gnd{};
constinit thread_local gwav_block gwav{};
constinit ggrid_block ggrid{};
constinit thread_local incom_block incom{};
constinit crnt_block crnt{};
constinit vsorc_block vsorc{};
constinit netcx_block netcx{};
constinit yparm_block yparm{};
constinit fpat_block fpat{};
constinit plot_block plot{};
constinit save_block save{};
constinit csave_block csave{};
constinit thread_local tmi_block tmi{};
constinit thread_local tmh_block tmh{};

kernel_state kernel_state_save() { return {dataj, segj, incom, gwav, tmi, tmh}; }

void kernel_state_load(const kernel_state& s) {
  dataj = s.dataj;
  segj = s.segj;
  incom = s.incom;
  gwav = s.gwav;
  tmi = s.tmi;
  tmh = s.tmh;
}

// The blocks must stay free of constructors (no start-up work) and of gaps.
static_assert(std::is_trivially_default_constructible_v<data_block>);
static_assert(std::is_standard_layout_v<data_block>);
static_assert(std::is_trivially_copyable_v<cmb_block>);
static_assert(std::is_trivially_copyable_v<ggrid_block>);
static_assert(sizeof(ggrid_block) == grid_file_bytes);
static_assert(sizeof(arr1<cplx, 3>) == 3 * sizeof(cplx));
static_assert(offsetof(data_block, end1_link) == (7 * slot_limit + 1) * sizeof(double));
static_assert(offsetof(fpat_block, theta_count) == 20 * sizeof(double));
static_assert(offsetof(dataj_block, end1_kernel) % sizeof(double) == 0);
