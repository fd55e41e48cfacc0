// Segment lookup: absolute segment number from a tag and a position.
#include "model/segment_lookup.h"

#include "blocks.h"
#include "listing.h"
#include "units.h"

namespace {

// Writes the not-found message for the tag and stops.
[[noreturn]] void no_such_tag(int tag) {
  wlist(3, "(/,/,/,10X,'NO SEGMENT HAS AN ITAG OF ',I5)", {tag});
  error_stop();
}

}  // namespace

int isegno(int tag, int position) {
  if (position <= 0) {
    wlist(3,
          "(4X,'CHECK DATA, PARAMETER SPECIFYING SEGMENT POSITION IN A GROUP OF EQUAL TAGS "
          "MUST NOT BE ZERO')");
    error_stop();
  }
  if (tag == 0) {
    if (position > data.seg_count) no_such_tag(tag);
    return position;
  }
  int count = 0;
  for (int i = 1; i <= data.seg_count; ++i) {
    if (data.tag_number[i] == tag && ++count == position) return i;
  }
  no_such_tag(tag);
}

void check_present_segment(int seg, const char* what) {
  if (seg >= 1 && seg <= data.seg_count) return;
  wlist(3,
        "(/,/,/,10X,'DATA ERROR - ',A,' ON SEGMENT',I11,' OF A STRUCTURE OF',I6,' SEGMENTS')",
        {what, seg, data.seg_count});
  error_stop();
}
