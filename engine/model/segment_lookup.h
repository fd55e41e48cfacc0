// Segment number from a tag and a position within the tag group.
#pragma once

// The absolute number of the position-th segment bearing the tag (tag 0: the
// position itself); stops the run when there is no such segment.
int isegno(int tag, int position);
