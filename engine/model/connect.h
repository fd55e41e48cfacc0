// Connectivity of the structure: ground contacts, wire junctions, wire to
// patch joints, joints with a structure read from a Green's function file,
// and the symmetry totals.
#pragma once

// Connects the structure while the wire slots hold their end points.
// ground_flag: 0 no ground; 1 ground plane, ends touching it are joined to
// their images; -1 ground plane, ends left free. Sets the end links, splits
// the patches that wire ends join, prints the connection totals and the
// multiple-junction table and moves the ends of every junction to their mean
// point. Stops on a malformed structure.
void conect(int ground_flag);
