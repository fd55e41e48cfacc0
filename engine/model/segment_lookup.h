// Segment number from a tag and a position within the tag group.
#pragma once

// The absolute number of the position-th segment bearing the tag (tag 0: the
// position itself); stops the run when there is no such segment.
int isegno(int tag, int position);

// Checks that a segment stored by an earlier card (a source, a network or
// line port, a load, a coupling port) is a segment of the present
// structure; one that is not, left from an earlier structure, is a data
// error: a listing line naming it (`what`) and an error stop.
void check_present_segment(int seg, const char* what);
