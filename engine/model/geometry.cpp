// The geometry section: reads the geometry cards of one structure, checks
// and lists each in the structure input table, builds wires and
// patches through the generators and transforms, scales with GS, and at GE
// connects the structure, turns end points into centres, lengths and
// directions, and prints the segmentation and surface-patch tables.
#include "model/geometry.h"

#include <climits>
#include <cmath>
#include <string>

#include "blocks.h"
#include "listing.h"
#include "model/card_reader.h"
#include "model/connect.h"
#include "model/ngf_file.h"
#include "model/patches.h"
#include "model/transforms.h"
#include "model/wires.h"
#include "units.h"
#include "utilities.h"

namespace {

constexpr int deck_unit = 2;
constexpr int listing_unit = 3;
constexpr int plot_unit = 8;
constexpr double deg_to_rad = 0.01745329252;   // degrees to radians
constexpr double rad_to_deg = 57.29577951;     // radians to degrees
constexpr double min_length = 1E-20;           // shortest segment accepted

// One geometry card as read.
struct Card {
  std::string code;
  int i1 = 0, i2 = 0;
  double f[8] = {};  // f[1] .. f[7]
};

// Reads the next geometry card from the deck.
void read_card(Card& c) {
  readgm(deck_unit, c.code, c.i1, c.i2, c.f[1], c.f[2], c.f[3], c.f[4], c.f[5], c.f[6], c.f[7]);
}

struct Point {
  double x, y, z;
};

// State of one geometry section.
struct Section {
  int wire_number = 0;
  bool header_printed = false;
  bool continuation = false;
  Point corner3{}, corner4{};
  int saved_sym_segs = 0, saved_sym_patches = 0, saved_symmetry = 0;
  int reflect_y = 0, reflect_z = 0;  // the last GX card's Y and Z flags
};

// Stops on a card that does not belong where it stands.
[[noreturn]] void card_error() {
  wlist(listing_unit, "(' GEOMETRY DATA CARD ERROR')");
  error_stop();
}

// Stops on an unknown card, listing the card as read.
[[noreturn]] void card_error_shown(const Card& c) {
  wlist(listing_unit, "(' GEOMETRY DATA CARD ERROR')");
  wlist(listing_unit, "(1X,A2,I3,I5,7F10.5)",
        {c.code, c.i1, c.i2, c.f[1], c.f[2], c.f[3], c.f[4], c.f[5], c.f[6], c.f[7]});
  error_stop();
}

// Stops on a faulty patch card.
[[noreturn]] void patch_error() {
  wlist(listing_unit, "(' PATCH DATA ERROR')");
  error_stop();
}

// Prints the heading of the structure input table.
void print_heading() {
  wlist(listing_unit,
        "(/,/,/,/,33X,'- - - STRUCTURE SPECIFICATION - - -',/,/,37X,'COORDINATES MUST BE INPUT "
        "IN',/,37X,'METERS OR BE SCALED TO METERS',/,37X,'BEFORE STRUCTURE INPUT IS ENDED',/,/)");
  wlist(listing_unit,
        "(2X,'WIRE',79X,'NO. OF',4X,'FIRST',2X,'LAST',5X,'TAG',/,2X,'NO.',8X,'X1',9X,'Y1',9X,'Z1',"
        "10X,'X2',9X,'Y2',9X,'Z2',6X,'RADIUS',3X,'SEG.',5X,'SEG.',3X,'SEG.',5X,'NO.')");
}

// Shape number of an SP or SC card: I2 + 1; every I2 above 3 builds the
// same triangle, so the number is held at 5 there (I2 + 1 would overflow at
// the largest integer).
int shape_number(int i2) { return i2 > 3 ? 5 : i2 + 1; }

// Letter of the patch shape actually built for shape number s (I2 + 1).
const char* shape_letter(int s) {
  if (s <= 1) return "P";
  if (s == 2) return "R";
  if (s == 4) return "Q";
  return "T";
}

// Lists corners 3 and 4 of a patch.
void print_corner_pair(const Point& a, const Point& b) {
  wlist(listing_unit, "(6X,3F11.5,1X,3F11.5)", {a.x, a.y, a.z, b.x, b.y, b.z});
}

// Lists a patch row: number, shape letter and two corners (or centre and angles).
void print_patch_row(int number, const char* letter, const Point& a, const Point& b) {
  wlist(listing_unit, "(1X,I5,A1,F10.5,2F11.5,1X,3F11.5)",
        {number, letter, a.x, a.y, a.z, b.x, b.y, b.z});
}

// Fourth corner of the parallelogram c1, c2, c3.
Point completed_corner(const Point& c1, const Point& c2, const Point& c3) {
  return {c1.x + c3.x - c2.x, c1.y + c3.y - c2.y, c1.z + c3.z - c2.z};
}

// Builds patches from four corners.
void call_patch(int nx, int ny, const Point& c1, const Point& c2, const Point& c3,
                const Point& c4) {
  patch(nx, ny, c1.x, c1.y, c1.z, c2.x, c2.y, c2.z, c3.x, c3.y, c3.z, c4.x, c4.y, c4.z);
}

// GW: a straight wire, tapered when a GC card follows a zero radius.
void do_gw(Section& st, const Card& c) {
  const long long n = data.seg_count;
  const int ns = c.i2;
  ++st.wire_number;
  wlist(listing_unit, "(1X,I5,3F11.5,1X,4F11.5,2X,I5,4X,I5,1X,I5,3X,I5)",
        {st.wire_number, c.f[1], c.f[2], c.f[3], c.f[4], c.f[5], c.f[6], c.f[7], ns, n + 1,
         n + ns, c.i1});
  double radius = c.f[7];
  double length_ratio = 1.0;
  double radius_ratio = 1.0;
  if (radius == 0.0) {
    Card gc;
    read_card(gc);
    if (gc.code != "GC") card_error();
    wlist(listing_unit,
          "(9X,'ABOVE WIRE IS TAPERED.  SEG. LENGTH RATIO =',F9.5,/,33X,'RADIUS FROM',F9.5,' "
          "TO',F9.5)",
          {gc.f[1], gc.f[2], gc.f[3]});
    if (gc.f[2] == 0.0 || gc.f[3] == 0.0) card_error();
    radius = gc.f[2];
    length_ratio = gc.f[1];
    if (ns > 1) radius_ratio = std::pow(gc.f[3] / gc.f[2], 1.0 / (ns - 1));
  }
  wire(c.f[1], c.f[2], c.f[3], c.f[4], c.f[5], c.f[6], radius, length_ratio, radius_ratio, ns,
       c.i1);
}

// GA: an arc in the X-Z plane.
void do_ga(Section& st, const Card& c) {
  const long long n = data.seg_count;
  ++st.wire_number;
  wlist(listing_unit,
        "(1X,I5,2X,'ARC RADIUS =',F9.5,2X,'FROM',F8.3,' TO',F8.3,' DEGREES',11X,F11.5,2X,I5,4X,"
        "I5,1X,I5,3X,I5)",
        {st.wire_number, c.f[1], c.f[2], c.f[3], c.f[4], c.i2, n + 1, n + c.i2, c.i1});
  arc(c.i1, c.i2, c.f[1], c.f[2], c.f[3], c.f[4]);
}

// GH: a helix or spiral.
void do_gh(Section& st, Card& c) {
  const long long n = data.seg_count;
  ++st.wire_number;
  wlist(listing_unit,
        "(5X,'HELIX STRUCTURE-   AXIAL SPACING BETWEEN TURNS =',F8.3,' TOTAL AXIAL LENGTH "
        "=',F8.3,/,1X,I5,2X,'RADIUS OF HELIX =',4(2X,F8.3),7X,F11.5,I8,4X,I5,1X,I5,3X,I5)",
        {c.f[1], c.f[2], st.wire_number, c.f[3], c.f[4], c.f[5], c.f[6], c.f[7], c.i2, n + 1,
         n + c.i2, c.i1});
  helix(c.f[1], c.f[2], c.f[3], c.f[4], c.f[5], c.f[6], c.f[7], c.i2, c.i1);
}

// GX: reflections in the planes named by the digits of I2.
void do_gx(Section& st, const Card& c) {
  const int hundreds = c.i2 / 100;
  const int tens = (c.i2 - 100 * hundreds) / 10;
  const int units = c.i2 - 100 * hundreds - 10 * tens;
  const int ix = hundreds != 0 ? 1 : 0;
  st.reflect_y = tens != 0 ? 1 : 0;
  st.reflect_z = units != 0 ? 1 : 0;
  wlist(listing_unit,
        "(6X,'STRUCTURE REFLECTED ALONG THE AXES',3(1X,A1),'.  TAGS INCREMENTED BY',I5)",
        {ix ? "X" : " ", st.reflect_y ? "Y" : " ", st.reflect_z ? "Z" : " ", c.i1});
  reflc(ix, st.reflect_y, st.reflect_z, c.i1, c.i2);
}

// GR: copies rotated about the Z axis.
void do_gr(Section& st, const Card& c) {
  wlist(listing_unit, "(6X,'STRUCTURE ROTATED ABOUT Z-AXIS',I3,' TIMES.  LABELS INCREMENTED BY',I5)",
        {c.i2, c.i1});
  reflc(-1, st.reflect_y, st.reflect_z, c.i1, c.i2);
}

// GS: scales the part of the structure built in this run.
void do_gs(const Card& c) {
  const double f = c.f[1];
  for (int i = data.first_new_seg; i <= data.seg_count; ++i) {
    data.seg_x[i] *= f;
    data.seg_y[i] *= f;
    data.seg_z[i] *= f;
    data.seg_length[i] *= f;
    data.seg_dir_x[i] *= f;
    data.seg_dir_y[i] *= f;
    data.seg_radius[i] *= f;
  }
  for (int k = data.first_new_patch; k <= data.patch_count; ++k) {
    const int s = patch_slot(k);
    patch_x(s) *= f;
    patch_y(s) *= f;
    patch_z(s) *= f;
    patch_area(s) *= f * f;
  }
  wlist(listing_unit, "(6X,'STRUCTURE SCALED BY FACTOR',F10.5)", {f});
}

// Tag named by the real field v: the integer part of v + 0.5, truncated
// toward zero; a value beyond the 32-bit range saturates, so it names no tag.
int tag_of_real(double v) {
  const double t = std::trunc(v + 0.5);
  if (t >= 2147483648.0) return INT_MAX;
  if (!(t > -2147483649.0)) return INT_MIN;
  return static_cast<int>(t);
}

// GM: moves or copies the structure.
void do_gm(const Card& c) {
  wlist(listing_unit, "(6X,'THE STRUCTURE HAS BEEN MOVED, MOVE DATA CARD IS -',/,6X,I3,I5,7F10.5)",
        {c.i1, c.i2, c.f[1], c.f[2], c.f[3], c.f[4], c.f[5], c.f[6], c.f[7]});
  const int first_tag = tag_of_real(c.f[7]);
  move(c.f[1] * deg_to_rad, c.f[2] * deg_to_rad, c.f[3] * deg_to_rad, c.f[4], c.f[5], c.f[6],
       first_tag, c.i2, c.i1);
}

// Reads the corner card of an SP (shapes 1-3) or SM card, lists it and
// builds the patches. rectangle: corner 4 is completed from the others.
void corner_card(Section& st, int nx, int ny, const Point& c1, const Point& c2, bool rectangle) {
  Card cc;
  read_card(cc);
  st.corner3 = {cc.f[1], cc.f[2], cc.f[3]};
  st.corner4 = {cc.f[4], cc.f[5], cc.f[6]};
  if (rectangle) st.corner4 = completed_corner(c1, c2, st.corner3);
  print_corner_pair(st.corner3, st.corner4);
  if (cc.code != "SC") patch_error();
  call_patch(nx, ny, c1, c2, st.corner3, st.corner4);
}

// SP: one patch, arbitrary or from corners.
void do_sp(Section& st, const Card& c) {
  const int number = data.patch_count + 1;
  const int s = shape_number(c.i2);
  if (c.i1 != 0) patch_error();
  const Point c1{c.f[1], c.f[2], c.f[3]}, c2{c.f[4], c.f[5], c.f[6]};
  print_patch_row(number, shape_letter(s), c1, c2);
  if (s == 2 || s == 4) st.continuation = true;
  if (s <= 1) {
    patch(0, 1, c.f[1], c.f[2], c.f[3], c.f[4] * deg_to_rad, c.f[5] * deg_to_rad, c.f[6],
          st.corner3.x, st.corner3.y, st.corner3.z, st.corner4.x, st.corner4.y, st.corner4.z);
    return;
  }
  corner_card(st, c.i1, s, c1, c2, s == 2);
}

// SM: a grid of rectangular patches.
void do_sm(Section& st, const Card& c) {
  const int number = data.patch_count + 1;
  const Point c1{c.f[1], c.f[2], c.f[3]}, c2{c.f[4], c.f[5], c.f[6]};
  wlist(listing_unit, "(1X,I5,A1,F10.5,2F11.5,1X,3F11.5,5X,'SURFACE -',I4,' BY',I3,' PATCHES')",
        {number, "R", c1.x, c1.y, c1.z, c2.x, c2.y, c2.z, c.i1, c.i2});
  if (c.i1 < 1 || c.i2 < 1) patch_error();
  corner_card(st, c.i1, c.i2, c1, c2, true);
}

// An SC card in the main sequence: the next patch of a strip.
void do_sc(Section& st, const Card& c) {
  if (!st.continuation) patch_error();
  const int number = data.patch_count + 1;
  const int s = shape_number(c.i2);
  if (c.i1 != 0 || (s != 2 && s != 4)) patch_error();
  const Point c1 = st.corner4, c2 = st.corner3;
  st.corner3 = {c.f[1], c.f[2], c.f[3]};
  st.corner4 = s == 4 ? Point{c.f[4], c.f[5], c.f[6]} : completed_corner(c1, c2, st.corner3);
  print_patch_row(number, shape_letter(s), c1, c2);
  print_corner_pair(st.corner3, st.corner4);
  call_patch(0, s, c1, c2, st.corner3, st.corner4);
}

// GF: the structure read from a Green's function file, first card only.
void do_gf(Section& st, const Card& c) {
  if (data.seg_count + data.patch_count != 0) {
    wlist(listing_unit, "(' ERROR - GF MUST BE FIRST GEOMETRY DATA CARD')");
    error_stop();
  }
  gfil(c.i1);
  st.saved_sym_segs = data.sym_seg_count;
  st.saved_sym_patches = data.sym_patch_count;
  st.saved_symmetry = data.symmetry_kind;
}

// Turns every segment into centre, length and direction and prints the
// segmentation table (and the plot records when asked for).
void segmentation_table() {
  wlist(listing_unit,
        "(/,/,/,/,33X,'- - - - SEGMENTATION DATA - - - -',/,/,40X,'COORDINATES IN METERS',/,/,"
        "25X,'I+ AND I- INDICATE THE SEGMENTS BEFORE AND AFTER I',/,/)");
  wlist(listing_unit,
        "(2X,'SEG.',3X,'COORDINATES OF SEG. CENTER',5X,'SEG.',5X,'ORIENTATION ANGLES',4X,'WIRE',"
        "4X,'CONNECTION DATA',3X,'TAG',/,2X,'NO.',7X,'X',9X,'Y',9X,'Z',7X,'LENGTH',5X,'ALPHA',5X,"
        "'BETA',6X,'RADIUS',4X,'I-',3X,'I',4X,'I+',4X,'NO.')");
  for (int i = 1; i <= data.seg_count; ++i) {
    const double dx = data.seg_length[i] - data.seg_x[i];
    const double dy = data.seg_dir_x[i] - data.seg_y[i];
    const double dz = data.seg_dir_y[i] - data.seg_z[i];
    data.seg_x[i] = (data.seg_x[i] + data.seg_length[i]) * 0.5;
    data.seg_y[i] = (data.seg_y[i] + data.seg_dir_x[i]) * 0.5;
    data.seg_z[i] = (data.seg_z[i] + data.seg_dir_y[i]) * 0.5;
    const double length = std::sqrt(dx * dx + dy * dy + dz * dz);
    data.seg_length[i] = length;
    data.seg_dir_x[i] = dx / length;
    data.seg_dir_y[i] = dy / length;
    double cz = dz / length;
    if (cz > 1.0) cz = 1.0;
    if (cz < -1.0) cz = -1.0;
    angl.seg_dir_z[i] = cz;
    const double alpha = std::asin(cz) * rad_to_deg;
    const double beta = atgn2(dy, dx) * rad_to_deg;
    wlist(listing_unit, "(1X,I5,4F10.5,1X,3F10.5,1X,3I5,2X,I5)",
          {i, data.seg_x[i], data.seg_y[i], data.seg_z[i], length, alpha, beta,
           data.seg_radius[i], data.end1_link[i], i, data.end2_link[i], data.tag_number[i]});
    if (plot.plot_kind == 1)
      unit_write_free(plot_unit, {data.seg_x[i], data.seg_y[i], data.seg_z[i], length, alpha,
                                  beta, data.seg_radius[i], data.end1_link[i], i,
                                  data.end2_link[i]});
    // Written so that a NaN length or radius is rejected too.
    if (!(length > min_length) || !(data.seg_radius[i] > 0.0)) {
      wlist(listing_unit, "(' SEGMENT DATA ERROR')");
      error_stop();
    }
  }
}

// Prints the surface-patch table.
void patch_table() {
  wlist(listing_unit,
        "(/,/,/,/,44X,'- - - SURFACE PATCH DATA - - -',/,/,49X,'COORDINATES IN METERS',/,/,1X,"
        "'PATCH',5X,'COORD. OF PATCH CENTER',7X,'UNIT NORMAL VECTOR',6X,'PATCH',12X,'COMPONENTS "
        "OF UNIT TANGENT VECTORS',/,2X,'NO.',6X,'X',9X,'Y',9X,'Z',9X,'X',7X,'Y',7X,'Z',7X,'AREA',"
        "7X,'X1',6X,'Y1',6X,'Z1',7X,'X2',6X,'Y2',6X,'Z2')");
  for (int k = 1; k <= data.patch_count; ++k) {
    const int s = patch_slot(k);
    const double t1x = patch_t1_x(s), t1y = patch_t1_y(s), t1z = patch_t1_z(s);
    const double t2x = patch_t2_x(s), t2y = patch_t2_y(s), t2z = patch_t2_z(s);
    const double sign = patch_sign(s);
    const double nx = (t1y * t2z - t1z * t2y) * sign;
    const double ny = (t1z * t2x - t1x * t2z) * sign;
    const double nz = (t1x * t2y - t1y * t2x) * sign;
    // Corners that coincide or lie on a line, or that overflow, give no
    // plane: such a patch is no surface.
    if (!all_finite({patch_x(s), patch_y(s), patch_z(s), patch_area(s), nx, ny, nz, t1x, t1y,
                     t1z, t2x, t2y, t2z}))
      patch_error();
    wlist(listing_unit, "(1X,I4,3F10.5,1X,3F8.4,F10.5,1X,3F8.4,1X,3F8.4)",
          {k, patch_x(s), patch_y(s), patch_z(s), nx, ny, nz, patch_area(s), t1x, t1y, t1z, t2x,
           t2y, t2z});
  }
}

// The geometry end card.
void do_ge(const Section& st, const Card& c) {
  if (c.i2 != 0) {
    plot.plot_kind = 1;
    plot.plot_form = 1;
  }
  const bool loaded = data.ngf_seg_count + data.ngf_patch_count != 0;
  if (loaded) {
    data.sym_seg_count = data.seg_count;
    data.sym_patch_count = data.patch_count;
    data.symmetry_kind = 0;
  }
  conect(c.i1);
  if (loaded) {
    data.sym_seg_count = st.saved_sym_segs;
    data.sym_patch_count = st.saved_sym_patches;
    data.symmetry_kind = st.saved_symmetry;
  }
  check_slot_limit(data.seg_count, data.patch_count);
  if (data.seg_count != 0) segmentation_table();
  if (data.patch_count != 0) patch_table();
}

}  // namespace

void check_slot_limit(long long seg_total, long long patch_total) {
  if (seg_total + patch_total <= data.patch_slot_base) return;
  wlist(listing_unit,
        "(' NUMBER OF WIRE SEGMENTS AND SURFACE PATCHES EXCEEDS DIMENSION LIMIT.')");
  error_stop();
}

void datagn() {
  data.seg_count = 0;
  data.sym_seg_count = 0;
  data.patch_count = 0;
  data.sym_patch_count = 0;
  data.ngf_seg_count = 0;
  data.ngf_patch_count = 0;
  data.first_new_seg = 1;
  data.first_new_patch = 1;
  data.symmetry_kind = 0;
  Section st;
  for (;;) {
    Card c;
    read_card(c);
    check_slot_limit(data.seg_count, data.patch_count);
    if (c.code == "GF") {
      do_gf(st, c);
      continue;
    }
    if (!st.header_printed) {
      print_heading();
      st.header_printed = true;
    }
    if (c.code == "SC") {
      do_sc(st, c);
      continue;
    }
    st.continuation = false;
    if (c.code == "GW") {
      do_gw(st, c);
    } else if (c.code == "GX") {
      do_gx(st, c);
    } else if (c.code == "GR") {
      do_gr(st, c);
    } else if (c.code == "GS") {
      do_gs(c);
    } else if (c.code == "SP") {
      do_sp(st, c);
    } else if (c.code == "SM") {
      do_sm(st, c);
    } else if (c.code == "GE") {
      do_ge(st, c);
      return;
    } else if (c.code == "GM") {
      do_gm(c);
    } else if (c.code == "GA") {
      do_ga(st, c);
    } else if (c.code == "GH") {
      do_gh(st, c);
    } else {
      card_error_shown(c);
    }
  }
}
