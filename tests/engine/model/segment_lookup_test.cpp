// Segment lookup by tag and position, and its stops.
#include <gtest/gtest.h>

#include "blocks.h"
#include "deck_fixture.h"
#include "model/segment_lookup.h"

using namespace deck_test;

namespace {

// Tags of segments 1..7: 3 1 3 0 3 2 2.
void set_tags() {
  // Assigning a fresh block drops whatever an earlier test left in this shared global before the
  // seven tags go in.
  data = data_block{};
  const int tags[] = {3, 1, 3, 0, 3, 2, 2};
  data.seg_count = 7;
  // Segments count from 1, so segment i takes tags[i - 1] and element 0 stays unused.
  for (int i = 1; i <= 7; ++i) data.tag_number[i] = tags[i - 1];
}

}  // namespace

TEST(SegmentLookup, FindsThePositionWithinTheTag) {
  set_tags();
  // Tag 3 sits on segments 1, 3 and 5, so its position 2 is segment 3. Tag 0 matches by position
  // alone: position 7 gives segment 7, although that segment carries tag 2.
  const struct {
    int tag, position, segment;
  } cases[] = {{3, 1, 1}, {3, 2, 3}, {3, 3, 5}, {1, 1, 2}, {2, 2, 7}, {0, 7, 7}, {0, 1, 1}};
  for (const auto& c : cases)
    EXPECT_EQ(isegno(c.tag, c.position), c.segment) << c.tag << "," << c.position;
  data = data_block{};
}

TEST(SegmentLookup, StopsWhenNoSegmentMatches) {
  const struct {
    int tag, position;
    const char* last_line;
  } cases[] = {
      {3, 0,
       "    CHECK DATA, PARAMETER SPECIFYING SEGMENT POSITION IN A GROUP OF EQUAL TAGS MUST "
       "NOT BE ZERO"},
      {0, -1,
       "    CHECK DATA, PARAMETER SPECIFYING SEGMENT POSITION IN A GROUP OF EQUAL TAGS MUST "
       "NOT BE ZERO"},
      {9, 1, "          NO SEGMENT HAS AN ITAG OF     9"},
      {3, 4, "          NO SEGMENT HAS AN ITAG OF     3"},
      {0, 8, "          NO SEGMENT HAS AN ITAG OF     0"},
  };
  for (const auto& c : cases) {
    auto dir = make_temp_dir();
    // A failed lookup ends the process, so it runs in a child. Were isegno to return, exit(0)
    // would break the expected status of 1.
    EXPECT_EXIT(
        {
          set_tags();
          open_deck(dir, "");
          isegno(c.tag, c.position);
          std::exit(0);
        },
        testing::ExitedWithCode(1), "");
    EXPECT_EQ(last_lines(read_file(dir / "T.OUT"), 1)[0], c.last_line)
        << c.tag << "," << c.position;
    std::filesystem::remove_all(dir);
  }
}
