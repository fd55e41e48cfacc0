// Structure transforms: reflection in coordinate planes, rotation about Z
// and rigid moves or copies of the structure built so far.
#pragma once

// Completes the structure by symmetry and records it. ix < 0: n copies in
// all about the Z axis (rotational symmetry). Otherwise, when n is not 0,
// reflections in the planes z = 0 (iz), y = 0 (iy) and x = 0 (ix), in that
// order, the copies' nonzero tags raised by tag_increment (doubled for each
// later plane). Stops when a new segment or patch lies in a reflection plane.
void reflc(int ix, int iy, int iz, int tag_increment, int n);

// Rotates the new part of the structure about X, then Y, then Z (radians)
// and translates it by (dx,dy,dz): in place when copies is 0, else appending
// that many successive copies. Wires are moved from the first segment
// bearing first_tag; every new patch is moved.
void move(double rx, double ry, double rz, double dx, double dy, double dz, int first_tag,
          int copies, int tag_increment);
