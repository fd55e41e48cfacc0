// Storage of the engine's global blocks. Every block is a plain aggregate in
// static storage, so it is zero-filled by the loader and never initialised at
// run time.
#include "blocks.h"

#include <cstddef>
#include <type_traits>

data_block data;
angl_block angl;
dataj_block dataj;
segj_block segj;
matpar_block matpar;
cmb_block cmb;
smat_block smat;
scratm_block scratm;
zload_block zload;
gnd_block gnd;
gwav_block gwav;
ggrid_block ggrid;
incom_block incom;
crnt_block crnt;
vsorc_block vsorc;
netcx_block netcx;
yparm_block yparm;
fpat_block fpat;
plot_block plot;
save_block save;
csave_block csave;
tmi_block tmi;
tmh_block tmh;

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
