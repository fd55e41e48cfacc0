// The engine's global blocks: the whole model (geometry slots, ground,
// sources, networks, requests, matrix store, currents) as 23 named global
// objects in zero-initialised static storage. Nothing is allocated or cleared
// at start-up, so the L*L matrix store costs nothing until it is used.
//
// The working blocks of the field kernels (dataj, segj, incom, gwav, tmi,
// tmh) are held once per thread, so that the matrix fill can run kernels on
// several threads at once; a thread that works for another starts from a
// copy of that thread's blocks (kernel_state below).
//
// Arrays are 1-based and column-major, as the model indexes them:
//   arr1<T, N>            a[i]          1 <= i <= N
//   arr2<T, N1, N2>       a(i, j)       element (i-1) + (j-1)*N1
//   arr3<T, N1, N2, N3>   a(i, j, k)
// They hold exactly N elements (no unused element 0), so members follow one
// another without gaps and a block can be written or read byte for byte.
// Indices are checked by assert in builds without NDEBUG (Debug builds).
// a.from(i) is the address of element i, for routines that take an array
// part by pointer.
//
// The patch views that share storage with other members are reached through
// the accessors at the end of this file: views of real members are plain
// references (patch_x(s) is data.seg_x[s]); the views that read two ints of
// an int array as one real copy the 8 bytes (patch_t2_x(s) is ints 2s-1 and
// 2s of data.end1_link).
#pragma once

#include <cassert>
#include <complex>
#include <cstring>
#include <string>
#include <string_view>

#include "voraxpar.h"

using cplx = std::complex<double>;

// Fixed limits, the same in every build.
constexpr int max_sources = 30;             // applied-field and slope sources (each)
constexpr int max_networks = 30;            // networks and transmission lines together
constexpr int max_bf_components = 30;       // basis-function components on one segment
constexpr int max_network_equations = 30;   // network equations of one solution
constexpr int max_ngf_joint_segs = 50;      // loaded-structure segments joined by new segments
constexpr int max_impedance_rows = 50;      // rows of the input-impedance table
constexpr int max_ngf_joint_patches = 10;   // loaded-structure patches joined by new wires
constexpr int max_coupling_ports = 5;       // coupling ports
constexpr int max_comment_cards = 5;        // comment cards kept
constexpr int impedance_store_words = 200;  // run control's impedance / receiving-pattern store
constexpr int max_sym_sections = 16;        // symmetric sections of the symmetry transform
constexpr int comment_words = 19;           // 4-character words kept per comment card
// Sommerfeld interpolation grid: distance and angle points of the three regions.
constexpr int grid1_nx = 11, grid1_ny = 10;
constexpr int grid2_nx = 17, grid2_ny = 5;
constexpr int grid3_nx = 9, grid3_ny = 8;
constexpr int grid_functions = 4;
constexpr int grid_file_bytes = 17224;      // data bytes of the Sommerfeld grid file record

// 1-based array of N elements.
template <class T, int N>
struct arr1 {
  T v[N];
  static constexpr int size = N;
  T& operator[](int i) {
    assert(i >= 1 && i <= N);
    return v[i - 1];
  }
  const T& operator[](int i) const {
    assert(i >= 1 && i <= N);
    return v[i - 1];
  }
  // Address of element i (i = N + 1 gives the end).
  T* from(int i) {
    assert(i >= 1 && i <= N + 1);
    return v + (i - 1);
  }
  const T* from(int i) const {
    assert(i >= 1 && i <= N + 1);
    return v + (i - 1);
  }
};

// 1-based column-major N1 x N2 array.
template <class T, int N1, int N2>
struct arr2 {
  T v[N1 * N2];
  T& operator()(int i, int j) {
    assert(i >= 1 && i <= N1 && j >= 1 && j <= N2);
    return v[(i - 1) + (j - 1) * N1];
  }
  const T& operator()(int i, int j) const {
    assert(i >= 1 && i <= N1 && j >= 1 && j <= N2);
    return v[(i - 1) + (j - 1) * N1];
  }
  T* from(int i, int j) { return &(*this)(i, j); }
};

// 1-based column-major N1 x N2 x N3 array.
template <class T, int N1, int N2, int N3>
struct arr3 {
  T v[N1 * N2 * N3];
  T& operator()(int i, int j, int k) {
    assert(i >= 1 && i <= N1 && j >= 1 && j <= N2 && k >= 1 && k <= N3);
    return v[(i - 1) + (j - 1) * N1 + (k - 1) * N1 * N2];
  }
  const T& operator()(int i, int j, int k) const {
    assert(i >= 1 && i <= N1 && j >= 1 && j <= N2 && k >= 1 && k <= N3);
    return v[(i - 1) + (j - 1) * N1 + (k - 1) * N1 * N2];
  }
};

constexpr int matrix_store_words = static_cast<int>(matrix_words);  // L*L

// Geometry of every segment and patch slot, counts and wavelength.
struct data_block {
  arr1<double, slot_limit> seg_x;
  arr1<double, slot_limit> seg_y;
  arr1<double, slot_limit> seg_z;
  arr1<double, slot_limit> seg_length;
  arr1<double, slot_limit> seg_radius;
  arr1<double, slot_limit> seg_dir_x;
  arr1<double, slot_limit> seg_dir_y;
  double wavelength;
  arr1<int, slot_limit2> end1_link;
  arr1<int, slot_limit2> end2_link;
  arr1<int, slot_limit2> tag_number;
  arr1<int, slot_limit> ngf_joint_index;
  int patch_slot_base;
  int ngf_seg_count;
  int first_new_seg;
  int seg_count;
  int sym_seg_count;
  int ngf_patch_count;
  int first_new_patch;
  int patch_count;
  int sym_patch_count;
  int symmetry_kind;
};

// Segment z direction cosine; patch orientation sign.
struct angl_block {
  arr1<double, slot_limit> seg_dir_z;
};

// Source of one field evaluation and the fields it returns.
struct dataj_block {
  double src_length;
  double src_radius;
  double src_x, src_y, src_z;
  double src_dir_x, src_dir_y, src_dir_z;
  cplx field_const_x, field_const_y, field_const_z;
  cplx field_sin_x, field_sin_y, field_sin_z;
  cplx field_cos_x, field_cos_y, field_cos_z;
  double approx_distance;
  arr1<int, 2> end1_kernel;  // [1] is the code; the pair is the real view src_t2_y
  arr1<int, 2> end2_kernel;  // [1] is the code; the pair is the real view src_t2_z
  int extended_kernel;
  int patch_image;
};

// Basis-function components on one segment; joints with a loaded structure.
struct segj_block {
  arr1<double, max_bf_components> bf_const_coef;
  arr1<double, max_bf_components> bf_sin_coef;
  arr1<double, max_bf_components> bf_cos_coef;
  arr1<int, max_bf_components> bf_segment;
  int bf_count;
  arr1<int, max_ngf_joint_segs> ngf_joint_seg;
  int ngf_joint_seg_count;
  arr1<int, max_ngf_joint_patches> ngf_joint_patch;
  int ngf_joint_patch_count;
};

// Matrix storage case and blocking.
struct matpar_block {
  int matrix_case;
  int block_count;
  int block_columns;
  int last_block_columns;
  int sym_block_count;
  int sym_block_columns;
  int sym_last_block_columns;
  int matrix_words;
  int ngf_case;
  int ngf_b_blocks;
  int ngf_b_rows;
  int ngf_b_last_rows;
  int ngf_bcd_blocks;
  int ngf_bcd_rows;
  int ngf_bcd_last_rows;
};

// The complex interaction matrix store.
struct cmb_block {
  arr1<cplx, matrix_store_words> matrix_store;
};

// Transform between symmetric sections and modes.
struct smat_block {
  arr2<cplx, max_sym_sections, max_sym_sections> sym_transform;
};

// Work column of the fill, factorisation and solution.
struct scratm_block {
  arr1<cplx, slot_limit2> scratch_vector;
};

// Load impedance per segment and load counts.
struct zload_block {
  arr1<cplx, slot_limit> load_impedance;
  int load_count;
  int ngf_load_count;
};

// Ground model of the present frequency.
struct gnd_block {
  cplx ground_ratio;
  cplx ground2_ratio;
  cplx image_factor;
  cplx screen_factor;
  double screen_ref_radius;
  double cliff_distance;
  double cliff_height;
  double screen_radius;
  double screen_wire_radius;
  int radial_count;
  int ground_terms;
  int far_field_mode;
  int ground_type;
};

// Norton ground-wave inputs.
struct gwav_block {
  cplx gw_ratio;
  cplx gw_ratio_sq;
  cplx gw_direct_phasor;
  cplx gw_image_phasor;
  double gw_direct_dist;
  double gw_image_dist;
  double gw_height_diff;
  double gw_height_sum;
};

// Sommerfeld interpolation grid, laid out as the grid file record.
struct ggrid_block {
  arr3<cplx, grid1_nx, grid1_ny, grid_functions> grid_region1;
  arr3<cplx, grid2_nx, grid2_ny, grid_functions> grid_region2;
  arr3<cplx, grid3_nx, grid3_ny, grid_functions> grid_region3;
  cplx grid_eps;
  arr1<double, 3> grid_dx;
  arr1<double, 3> grid_dy;
  arr1<double, 3> grid_x0;
  arr1<double, 3> grid_y0;
  arr1<int, 3> grid_nx;
  arr1<int, 3> grid_ny;
};

// Observation point of a ground-field evaluation.
struct incom_block {
  double obs_x, obs_y, obs_z;
  double src_horiz_len, src_horiz_x, src_horiz_y;
  int ground_field_method;
};

// Current amplitudes and the excitation / solution vector.
struct crnt_block {
  arr1<double, slot_limit> amp_const_re;
  arr1<double, slot_limit> amp_const_im;
  arr1<double, slot_limit> amp_sin_re;
  arr1<double, slot_limit> amp_sin_im;
  arr1<double, slot_limit> amp_cos_re;
  arr1<double, slot_limit> amp_cos_im;
  arr1<cplx, slot_limit3> solution_vector;
};

// Voltage sources.
struct vsorc_block {
  arr1<cplx, max_sources> slope_src_voltage;
  arr1<cplx, max_sources> applied_src_voltage;
  arr1<cplx, max_sources> slope_used_voltage;
  arr1<int, max_sources> slope_src_seg;
  arr1<int, max_sources> applied_src_seg;
  arr1<int, max_sources> slope_used_seg;
  int slope_src_count;
  int applied_src_count;
  int slope_used_count;
};

// Networks and transmission lines, equation counts, input power.
struct netcx_block {
  cplx input_impedance;
  double input_power;
  double network_loss;
  arr1<double, max_networks> net_y11_re;
  arr1<double, max_networks> net_y11_im;
  arr1<double, max_networks> net_y12_re;
  arr1<double, max_networks> net_y12_im;
  arr1<double, max_networks> net_y22_re;
  arr1<double, max_networks> net_y22_im;
  arr1<int, max_networks> net_kind;
  arr1<int, max_networks> net_seg1;
  arr1<int, max_networks> net_seg2;
  int equation_count;
  int section_equation_count;
  int ngf_new_equation_count;
  int network_count;
  int network_ready;
  int port_table_off;
  int asymmetry_check;
};

// Coupling ports and their admittances.
struct yparm_block {
  arr1<cplx, max_coupling_ports> coupling_self_y;
  arr1<cplx, max_coupling_ports*(max_coupling_ports - 1)> coupling_mutual_y;
  int coupling_port_count;
  int coupling_ports_done;
  arr1<int, max_coupling_ports> coupling_tag;
  arr1<int, max_coupling_ports> coupling_seg;
};

// Pattern and near-field requests.
struct fpat_block {
  double theta_start;
  double phi_start;
  double theta_step;
  double phi_step;
  double pattern_range;
  double gain_norm;
  double cliff_dist_m;
  double cliff_height_m;
  double ground2_eps;
  double ground2_sigma;
  double excitation_extra;
  double pattern_input_power;
  double pattern_network_loss;
  double structure_loss;
  double near_x0, near_y0, near_z0;
  double near_dx, near_dy, near_dz;
  int theta_count;
  int phi_count;
  int gain_directive;
  int average_mode;
  int normalize_mode;
  int axis_mode;
  int excitation_type;
  int near_mode;
  int near_magnetic;
  int near_nx, near_ny, near_nz;
};

// Plot-file requests.
struct plot_block {
  int plot_kind;
  int plot_form;
  int plot_component;
  int plot_column;
};

// Ground and frequency inputs, pivot rows, comment count.
struct save_block {
  double ground_eps;
  double ground_sigma;
  double screen_length_m;
  double screen_wire_radius_m;
  double frequency_mhz;
  arr1<int, slot_limit2> pivot_rows;
  int comment_count;
};

// Comment text: 19 words of 4 characters (and 4 blanks) per card.
struct csave_block {
  arr2<double, comment_words, max_comment_cards> comment_text;
};

// Integrand parameters of the wire electric-field kernel.
struct tmi_block {
  double kernel_axial;
  double kernel_radial_sq;
  int kernel_self;
};

// Integrand parameters of the wire magnetic-field kernel.
struct tmh_block {
  double hkernel_axial;
  double hkernel_radial_sq;
};

extern data_block data;
extern angl_block angl;
extern constinit thread_local dataj_block dataj;
extern constinit thread_local segj_block segj;
extern matpar_block matpar;
extern cmb_block cmb;
extern smat_block smat;
extern scratm_block scratm;
extern zload_block zload;
extern gnd_block gnd;
extern constinit thread_local gwav_block gwav;
extern ggrid_block ggrid;
extern constinit thread_local incom_block incom;
extern crnt_block crnt;
extern vsorc_block vsorc;
extern netcx_block netcx;
extern yparm_block yparm;
extern fpat_block fpat;
extern plot_block plot;
extern save_block save;
extern csave_block csave;
extern constinit thread_local tmi_block tmi;
extern constinit thread_local tmh_block tmh;

// The per-thread working blocks of the field kernels, as one value.
struct kernel_state {
  dataj_block dataj;
  segj_block segj;
  incom_block incom;
  gwav_block gwav;
  tmi_block tmi;
  tmh_block tmh;
};

// A copy of the calling thread's kernel working blocks.
kernel_state kernel_state_save();
// Makes the calling thread's kernel working blocks those of s.
void kernel_state_load(const kernel_state& s);

// Slot of patch k (patches fill the slots from L downward).
inline int patch_slot(int k) { return data.patch_slot_base + 1 - k; }

// Patch views of the real members of data and angl, by slot.
inline double& patch_x(int s) { return data.seg_x[s]; }
inline double& patch_y(int s) { return data.seg_y[s]; }
inline double& patch_z(int s) { return data.seg_z[s]; }
inline double& patch_area(int s) { return data.seg_radius[s]; }
inline double& patch_t1_x(int s) { return data.seg_length[s]; }
inline double& patch_t1_y(int s) { return data.seg_dir_x[s]; }
inline double& patch_t1_z(int s) { return data.seg_dir_y[s]; }
inline double& patch_sign(int s) { return angl.seg_dir_z[s]; }

// The real held in 8-byte slot s of a 1-based int array (ints 2s-1 and 2s).
template <int N>
inline double int_pair_real(const arr1<int, N>& a, int s) {
  double v;
  std::memcpy(&v, a.from(2 * s - 1), sizeof v);
  return v;
}
template <int N>
inline void set_int_pair_real(arr1<int, N>& a, int s, double v) {
  assert(s >= 1 && 2 * s <= N);
  std::memcpy(a.from(2 * s - 1), &v, sizeof v);
}

// Second unit tangent of the patch in slot s, held in the int arrays.
inline double patch_t2_x(int s) { return int_pair_real(data.end1_link, s); }
inline double patch_t2_y(int s) { return int_pair_real(data.end2_link, s); }
inline double patch_t2_z(int s) { return int_pair_real(data.tag_number, s); }
inline void set_patch_t2_x(int s, double v) { set_int_pair_real(data.end1_link, s, v); }
inline void set_patch_t2_y(int s, double v) { set_int_pair_real(data.end2_link, s, v); }
inline void set_patch_t2_z(int s, double v) { set_int_pair_real(data.tag_number, s, v); }

// Patch views of the field source in dataj.
inline double& src_area() { return dataj.src_length; }
inline double& src_t2_x() { return dataj.src_radius; }
inline double& src_t1_x() { return dataj.src_dir_x; }
inline double& src_t1_y() { return dataj.src_dir_y; }
inline double& src_t1_z() { return dataj.src_dir_z; }
inline double src_t2_y() { return int_pair_real(dataj.end1_kernel, 1); }
inline double src_t2_z() { return int_pair_real(dataj.end2_kernel, 1); }
inline void set_src_t2_y(double v) { set_int_pair_real(dataj.end1_kernel, 1, v); }
inline void set_src_t2_z(double v) { set_int_pair_real(dataj.end2_kernel, 1, v); }

// Entry i (1..4L) of the scratch vector viewed as reals (real and imaginary
// parts in turn; the array layout of complex values guarantees the view).
inline double& scratch_real(int i) {
  assert(i >= 1 && i <= 2 * slot_limit2);
  return reinterpret_cast<double*>(scratm.scratch_vector.from(1))[i - 1];
}

// Word g (1..19) of comment card c (1..5): its 4 characters.
inline std::string comment_word(int g, int c) {
  char bytes[8];
  std::memcpy(bytes, &csave.comment_text(g, c), sizeof bytes);
  return std::string(bytes, 4);
}
// Stores 4 characters (padded with blanks) and 4 blanks as word g of card c.
inline void set_comment_word(int g, int c, std::string_view four) {
  char bytes[8] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
  for (std::size_t k = 0; k < 4 && k < four.size(); ++k) bytes[k] = four[k];
  std::memcpy(&csave.comment_text(g, c), bytes, sizeof bytes);
}
