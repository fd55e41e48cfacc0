// Wire generators: straight and tapered wires, arcs and helices appended to
// the structure as end-point slots.
#pragma once

// Appends ns segments of a straight wire from (x1,y1,z1) to (x2,y2,z2):
// equal lengths when length_ratio is 1 (within 1E-6), otherwise each segment
// length_ratio times the one before; the radius starts at `radius` and is
// multiplied by radius_ratio from one segment to the next.
void wire(double x1, double y1, double z1, double x2, double y2, double z2, double radius,
          double length_ratio, double radius_ratio, int ns, int tag);

// Appends ns segments of a circular arc of radius arc_radius in the X-Z
// plane about the origin, from first_angle to last_angle (degrees, from X
// toward Z).
void arc(int tag, int ns, double arc_radius, double first_angle, double last_angle,
         double wire_radius);

// Appends ns segments of a helix or spiral rising along +Z to z = |h|: turn
// spacing s, semi-axes a1, b1 at the start and a2, b2 at the end (a zero b1
// or b2 is replaced by a1 or a2 and written back); a negative or zero h gives
// the other hand. Prints the pitch or cone angle line.
void helix(double s, double h, double a1, double& b1, double a2, double& b2, double wire_radius,
           int ns, int tag);
