// The connection pass: snaps segment ends to the ground plane, finds the
// segment ends that meet and links them (a ring through all ends of a
// junction), joins wire ends to patch centres by splitting the patch, lists
// the joints with a structure read from a Green's function file, settles
// the symmetry counts and prints the totals and the multiple-junction table.
#include "model/connect.h"

#include <cmath>
#include <cstdlib>
#include <vector>

#include "blocks.h"
#include "listing.h"
#include "model/patches.h"
#include "units.h"

namespace {

constexpr double end_tolerance = 0.001;  // meeting distance as a fraction of the segment size
constexpr int patch_code = 10000;        // link codes above this name a patch

// Coordinate c (0..2) of end e (1 or 2) of segment i.
double& end_coord(int i, int e, int c) {
  if (e == 1) return c == 0 ? data.seg_x[i] : c == 1 ? data.seg_y[i] : data.seg_z[i];
  return c == 0 ? data.seg_length[i] : c == 1 ? data.seg_dir_x[i] : data.seg_dir_y[i];
}

// Link code of end e of segment i.
int& end_link(int i, int e) { return e == 1 ? data.end1_link[i] : data.end2_link[i]; }

// Sum of the absolute coordinate differences of end e of i from point p.
double distance_from(int i, int e, const double p[3]) {
  return std::fabs(end_coord(i, e, 0) - p[0]) + std::fabs(end_coord(i, e, 1) - p[1]) +
         std::fabs(end_coord(i, e, 2) - p[2]);
}

// End-point differences of segment i.
void segment_span(int i, double d[3]) {
  for (int c = 0; c < 3; ++c) d[c] = end_coord(i, 2, c) - end_coord(i, 1, c);
}

// Stops when a joint list of the loaded structure is full.
[[noreturn]] void joint_limit_stop(int limit) {
  wlist(3,
        "(' ERROR - NO. NEW SEGMENTS CONNECTED TO N.G.F. SEGMENTS ','OR PATCHES EXCEEDS LIMIT "
        "OF',I5)",
        {limit});
  error_stop();
}

// Stops on a junction whose ring cannot be walked.
[[noreturn]] void connection_stop(int segment) {
  wlist(3, "(' CONNECT - SEGMENT CONNECTION ERROR FOR SEGMENT',I5)", {segment});
  error_stop();
}

// Appends saved segment i to the joint list of the loaded structure.
void add_joint_segment(int i) {
  if (segj.ngf_joint_seg_count >= max_ngf_joint_segs) joint_limit_stop(max_ngf_joint_segs);
  segj.ngf_joint_seg[++segj.ngf_joint_seg_count] = i;
  data.ngf_joint_index[i] = segj.ngf_joint_seg_count;
}

// Stops on a segment end below the ground plane.
[[noreturn]] void below_ground_stop(int i) {
  wlist(3, "(' GEOMETRY DATA ERROR-- SEGMENT',I5,' EXTENDS BELOW GROUND')", {i});
  error_stop();
}

// Link of end e of segment i to the first other segment end within t,
// candidates i+1..N then 1..i-1, end 1 before end 2 of each; 0 for none.
int search_link(int i, int e, double t) {
  const int n = data.seg_count;
  double p[3];
  for (int c = 0; c < 3; ++c) p[c] = end_coord(i, e, c);
  for (int step = 1; step < n; ++step) {
    const int j = (i - 1 + step) % n + 1;
    // The same end of j reverses the direction (-j), the other end continues it (+j).
    if (distance_from(j, 1, p) <= t) return e == 1 ? -j : j;
    if (distance_from(j, 2, p) <= t) return e == 1 ? j : -j;
  }
  return 0;
}

// Joins the segment ends of the structure: ground contacts and links.
void link_segment_ends(int ground_flag) {
  const int n = data.seg_count;
  for (int i = 1; i <= n; ++i) {
    data.ngf_joint_index[i] = 0;
    double d[3];
    segment_span(i, d);
    const double t = end_tolerance * std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    for (int e = 1; e <= 2; ++e) {
      if (ground_flag >= 1) {
        double& z = end_coord(i, e, 2);
        if (z <= -t) below_ground_stop(i);
        if (z <= t) {
          if (e == 2 && data.end1_link[i] == i) {
            wlist(3, "(' GEOMETRY DATA ERROR--SEGMENT',I5,' LIES IN GROUND ','PLANE.')", {i});
            error_stop();
          }
          z = 0.0;
          end_link(i, e) = i;
          continue;
        }
      }
      const int link = search_link(i, e, t);
      int& stored = end_link(i, e);
      if (link != 0 || i >= data.first_new_seg || stored <= patch_code) stored = link;
    }
  }
}

// Joins wire ends to patch centres, splitting each joined patch.
void join_patches() {
  const int n = data.seg_count;
  // Link of the first end of segments lo..hi within its tolerance of the
  // centre of patch p: the end and segment found, or false.
  auto find_end = [&](int p, int lo, int hi, int& seg, int& end) {
    const int s = patch_slot(p);
    const double c[3] = {patch_x(s), patch_y(s), patch_z(s)};
    for (int i = lo; i <= hi; ++i) {
      double d[3];
      segment_span(i, d);
      const double t = end_tolerance * (std::fabs(d[0]) + std::fabs(d[1]) + std::fabs(d[2]));
      for (int e = 1; e <= 2; ++e) {
        if (distance_from(i, e, c) <= t) {
          seg = i;
          end = e;
          return true;
        }
      }
    }
    return false;
  };
  for (int p = data.first_new_patch; p <= data.patch_count; ++p) {
    int i = 0, e = 0;
    if (!find_end(p, 1, n, i, e)) continue;
    end_link(i, e) = patch_code + p;
    subph(p, 0);
  }
  if (data.ngf_patch_count == 0 || data.first_new_seg > n) return;
  for (int p = 1; p <= data.ngf_patch_count; ++p) {
    int i = 0, e = 0;
    if (!find_end(p, data.first_new_seg, n, i, e)) continue;
    if (segj.ngf_joint_patch_count >= max_ngf_joint_patches) joint_limit_stop(max_ngf_joint_patches);
    end_link(i, e) = patch_code + data.patch_count + 1;
    segj.ngf_joint_patch[++segj.ngf_joint_patch_count] = p;
    subph(p, 1);
  }
}

// Prints the totals and the symmetry line; stops on an inconsistent record.
void print_totals() {
  wlist(3,
        "(/,3X,'TOTAL SEGMENTS USED=',I5,5X,'NO. SEG. IN ','A SYMMETRIC CELL=',I5,5X,'SYMMETRY "
        "FLAG=',I3)",
        {data.seg_count, data.sym_seg_count, data.symmetry_kind});
  if (data.patch_count != 0)
    wlist(3, "(3X,'TOTAL PATCHES USED=',I5,6X,'NO. PATCHES IN A SYMMETRIC CELL=',I5)",
          {data.patch_count, data.sym_patch_count});
  const int cell = data.sym_seg_count + data.sym_patch_count;
  const int cells = cell == 0 ? 1 : (data.seg_count + data.patch_count) / cell;
  if (cells == 1) return;
  if (data.symmetry_kind < 0) {
    wlist(3, "(' STRUCTURE HAS',I4,' FOLD ROTATIONAL SYMMETRY',/)", {cells});
  } else if (data.symmetry_kind > 0) {
    wlist(3, "(' STRUCTURE HAS',I2,' PLANES OF SYMMETRY',/)", {cells == 8 ? 3 : cells / 2});
  } else {
    error_stop();
  }
}

// Walks the junction ring that starts at end e of segment i, collecting its
// members in segj.bf_segment (-s for end 1, +s for end 2); returns the
// member count. A ring that breaks (a free, ground or patch link) or grows
// beyond the member limit is a connection error.
int walk_ring(int i, int e, double sum[3]) {
  int m = 1;
  segj.bf_segment[1] = e == 1 ? -i : i;
  for (int c = 0; c < 3; ++c) sum[c] = end_coord(i, e, c);
  int s = i, se = e;
  for (;;) {
    const int k = end_link(s, se);
    if (k == 0 || k == s || std::abs(k) > data.seg_count) connection_stop(0);
    const int next = std::abs(k);
    const int next_end = k > 0 ? 3 - se : se;
    if (next == i && next_end == e) return m;
    if (m == max_bf_components) connection_stop(next);
    segj.bf_segment[++m] = next_end == 1 ? -next : next;
    for (int c = 0; c < 3; ++c) sum[c] += end_coord(next, next_end, c);
    s = next;
    se = next_end;
  }
}

// Traces every junction: checks its ring, moves its ends to their mean
// point, records its joints with a loaded structure and prints the
// junctions of three or more ends.
void trace_junctions() {
  wlist(3,
        "(/,/,9X,'- MULTIPLE WIRE JUNCTIONS -',/,1X,'JUNCTION',4X,'SEGMENTS  (- FOR END 1, + FOR "
        "END 2)')");
  int junctions = 0;
  const int n = data.seg_count;
  for (int i = 1; i <= n; ++i) {
    for (int e = 1; e <= 2; ++e) {
      const int link = end_link(i, e);
      if (link == 0 || link == i || link > patch_code) continue;
      double sum[3];
      const int m = walk_ring(i, e, sum);
      // The junction belongs to its lowest member: the lowest segment, end 1
      // before end 2.
      bool lowest = true;
      bool has_new = false;
      for (int k = 2; k <= m; ++k) {
        const int member = segj.bf_segment[k];
        const int s = std::abs(member);
        if (s < i || (s == i && member < 0 && e == 2)) lowest = false;
        if (s > data.ngf_seg_count) has_new = true;
      }
      if (i > data.ngf_seg_count) has_new = true;
      if (!lowest) continue;
      double mean[3];
      for (int c = 0; c < 3; ++c) mean[c] = sum[c] / m;
      for (int k = 1; k <= m; ++k) {
        const int member = segj.bf_segment[k];
        for (int c = 0; c < 3; ++c) end_coord(std::abs(member), member < 0 ? 1 : 2, c) = mean[c];
      }
      if (data.ngf_seg_count > 0 && has_new) {
        for (int k = 1; k <= m; ++k) {
          const int s = std::abs(segj.bf_segment[k]);
          if (s <= data.ngf_seg_count && data.ngf_joint_index[s] == 0) add_joint_segment(s);
        }
      }
      if (m >= 3) {
        std::vector<LValue> values{++junctions};
        for (int k = 1; k <= m; ++k) values.emplace_back(segj.bf_segment[k]);
        wlist(3, "(1X,I5,5X,20I5,/,1(11X,20I5))", values);
      }
    }
  }
  if (junctions == 0) wlist(3, "(2X,'NONE')");
}

}  // namespace

void conect(int ground_flag) {
  segj.ngf_joint_seg_count = 0;
  segj.ngf_joint_patch_count = 0;
  if (ground_flag != 0) {
    wlist(3, "(/,3X,'GROUND PLANE SPECIFIED.')");
    if (ground_flag > 0)
      wlist(3,
            "(/,3X,'WHERE WIRE ENDS TOUCH GROUND, CURRENT WILL BE ','INTERPOLATED TO IMAGE IN "
            "GROUND PLANE.',/)");
    if (data.symmetry_kind == 2) {
      data.sym_seg_count *= 2;
      data.sym_patch_count *= 2;
    }
    if (std::abs(data.symmetry_kind) > 2) {
      data.sym_seg_count = data.seg_count;
      data.sym_patch_count = data.patch_count;
    }
    if (data.sym_seg_count > data.seg_count) error_stop();
    if (data.sym_seg_count == data.seg_count && data.sym_patch_count == data.patch_count)
      data.symmetry_kind = 0;
  }
  if (data.seg_count != 0) {
    link_segment_ends(ground_flag);
    if (data.patch_count != 0) join_patches();
  }
  print_totals();
  if (data.seg_count == 0) return;
  trace_junctions();
  if (data.ngf_seg_count > 0 && data.patch_count != data.ngf_patch_count) {
    for (int i = 1; i <= data.ngf_seg_count; ++i) {
      if (data.ngf_joint_index[i] != 0) continue;
      for (int e = 1; e <= 2; ++e) {
        const int link = end_link(i, e);
        if (link > patch_code && link - patch_code > data.ngf_patch_count) {
          add_joint_segment(i);
          break;
        }
      }
    }
  }
}
