// Surface patches: generation for the SP, SM and SC cards and the splitting
// of a patch into four where a wire end joins its centre.
#pragma once

// One patch as its slot holds it.
struct PatchRecord {
  double centre[3];
  double area;
  double t1[3];  // first unit tangent
  double t2[3];  // second unit tangent
  double sign;   // orientation sign
};

// The patch numbered k (slot patch_slot(k)).
PatchRecord get_patch(int k);
// Stores the patch numbered k.
void put_patch(int k, const PatchRecord& p);

// Appends patches. nx <= 0: one patch of mode ny (1 arbitrary: centre
// (x1,y1,z1), normal elevation x2 and azimuth y2 in radians, area z2;
// 2 rectangle, 3 triangle, 4 quadrilateral from the corners c1..c4; a mode
// below 2 counts as 1, above 4 as 3). nx >= 1: an nx by ny grid of
// rectangles over the parallelogram c1, c2, c3. Stops when a quadrilateral's
// corners do not lie in a plane.
void patch(int nx, int ny, double x1, double y1, double z1, double x2, double y2, double z2,
           double x3, double y3, double z3, double x4, double y4, double z4);

// Splits patch p into four quarter patches. mode 0 (a patch of this run):
// the quarters take the numbers p to p+3 and the later patches move up by
// three. mode 1 (a patch read from a Green's function file): the quarters
// are appended and patch p is lifted to z = 10000.
void subph(int p, int mode);
