// Cards that stop the geometry section: each error gives its exact listing
// text as the last lines before the stop (exit status 1).
#include <gtest/gtest.h>

#include "geometry_fixture.h"

namespace {

struct ErrorCase {
  const char* cards;
  const char* last_lines;  // the listing's last lines, joined by "\n"
};

int line_count(const char* text) {
  int n = 1;
  for (const char* p = text; *p; ++p) n += *p == '\n';
  return n;
}

void check_errors(const std::vector<ErrorCase>& cases) {
  for (const ErrorCase& c : cases) {
    const std::string listing = geometry_test::run_geometry_stopping(c.cards);
    EXPECT_EQ(geometry_test::last_lines(listing, line_count(c.last_lines)), c.last_lines)
        << c.cards;
  }
}

TEST(GeometryErrors, CardErrors) {
  check_errors({
      {"XX 1 2 3", " GEOMETRY DATA CARD ERROR\n"
                   " XX  1    2   3.00000   0.00000   0.00000   0.00000   0.00000   0.00000   0.00000"},
      {"GW 1 1 0 0 0 0 0 1 .001/GC 0 0 1 1 1",
       " GEOMETRY DATA CARD ERROR\n"
       " GC  0    0   1.00000   1.00000   1.00000   0.00000   0.00000   0.00000   0.00000"},
      {"GW 1 2 0 0 0 0 0 1 0/GE",
       "     1    0.00000    0.00000    0.00000     0.00000    0.00000    1.00000    0.00000      2        1     2       1\n"
       " GEOMETRY DATA CARD ERROR"},
      {"GW 1 2 0 0 0 0 0 1 0/GC 0 0 1 0 .002",
       "         ABOVE WIRE IS TAPERED.  SEG. LENGTH RATIO =  1.00000\n"
       "                                 RADIUS FROM  0.00000 TO  0.00200\n"
       " GEOMETRY DATA CARD ERROR"},
      {"GW 1 2 0 0 0 0 0 1 0/GC 0 0 1 .002 0", " GEOMETRY DATA CARD ERROR"},
  });
}

TEST(GeometryErrors, PatchDataErrors) {
  check_errors({
      {"SP 1 0 0 0 0 0 0 1", "  NO.        X1         Y1         Z1          X2         Y2         Z2      RADIUS   SEG.     SEG.   SEG.     NO.\n"
                             " PATCH DATA ERROR"},
      {"SM 0 1 0 0 0 1 0 0",
       "     1R   0.00000    0.00000    0.00000     1.00000    0.00000    0.00000     SURFACE -   0 BY  1 PATCHES\n"
       " PATCH DATA ERROR"},
      {"SM 2 0 0 0 0 1 0 0", " PATCH DATA ERROR"},
      // The corner card is listed before its code is checked.
      {"SP 0 1 0 0 0 1 0 0/GE",
       "     1R   0.00000    0.00000    0.00000     1.00000    0.00000    0.00000\n"
       "          0.00000    0.00000    0.00000    -1.00000    0.00000    0.00000\n"
       " PATCH DATA ERROR"},
      {"SC 0 1 1 1 0", " PATCH DATA ERROR"},
      // A strip continues only a rectangle or a quadrilateral.
      {"SP 0 2 0 0 0 1 0 0/SC 0 0 0 1 0/SC 0 1 1 1 0", " PATCH DATA ERROR"},
      {"SM 1 1 0 0 0 1 0 0/SC 0 0 1 1 0/SC 0 1 1 2 0", " PATCH DATA ERROR"},
      {"SP 0 1 0 0 0 1 0 0/SC 0 0 1 1 0/SC 1 1 1 2 0", " PATCH DATA ERROR"},
      {"SP 0 1 0 0 0 1 0 0/SC 0 0 1 1 0/SC 0 2 1 2 0", " PATCH DATA ERROR"},
      // A card between clears the continuation.
      {"SP 0 1 0 0 0 1 0 0/SC 0 0 1 1 0/GS 0 0 1/SC 0 1 1 2 0", " PATCH DATA ERROR"},
  });
}

TEST(GeometryErrors, GeneratorAndTransformErrors) {
  check_errors({
      {"GW 1 1 0 0 0 0 0 1 .001/GF 0", " ERROR - GF MUST BE FIRST GEOMETRY DATA CARD"},
      {"GA 1 4 1 0 360.0001 .001", " ERROR -- ARC ANGLE EXCEEDS 360. DEGREES"},
      {"GA 1 4 1 90 -270.00002 .001", " ERROR -- ARC ANGLE EXCEEDS 360. DEGREES"},
      // Corner 4 raised 0.02 off the unit square: the two triangles' normals
      // differ by more than the coplanarity threshold.
      {"SP 0 3 0 0 0 1 0 0/SC 0 0 1 1 0 0 1 .02",
       " ERROR -- CORNERS OF QUADRILATERAL PATCH DO NOT LIE IN A PLANE"},
      {"GW 1 1 0 0 0 1 0 0 .001/GX 0 1",
       " GEOMETRY DATA ERROR--SEGMENT    1 LIES IN PLANE OF SYMMETRY"},
      {"GW 1 1 1 1 1 2 2 2 .001/GW 2 1 0 0 -1 0 0 1 .001/GX 0 1",
       " GEOMETRY DATA ERROR--SEGMENT    2 LIES IN PLANE OF SYMMETRY"},
      // Planes are tested in turn: Z first, then Y.
      {"GW 1 1 1 0 1 2 0 1 .001/GX 0 11",
       " GEOMETRY DATA ERROR--SEGMENT    1 LIES IN PLANE OF SYMMETRY"},
      {"SP 0 0 0 0 0 90 0 1/GX 0 1", " GEOMETRY DATA ERROR--PATCH   1 LIES IN PLANE OF SYMMETRY"},
      {"GW 1 1 0 0 0 1 0 0 .001/GM 0 0 0 0 0 1 0 0 5", "\n\n\n          NO SEGMENT HAS AN ITAG OF     5"},
      // A first tag beyond the 32-bit range names no tag, not the lowest one.
      {"GW -2147483648 1 0 0 0 1 0 0 .001/GM 0 0 0 0 0 1 0 0 3E9",
       "\n\n\n          NO SEGMENT HAS AN ITAG OF *****"},
  });
}

TEST(GeometryErrors, SegmentDataErrors) {
  check_errors({
      {"GW 1 1 1 2 3 1 2 3 .001/GE", " SEGMENT DATA ERROR"},
      {"GW 1 1 0 0 0 0 0 1 -.001/GE",
       "     1   0.00000   0.00000   0.50000   1.00000   90.00000   0.00000  -0.00100     0    1    0      1\n"
       " SEGMENT DATA ERROR"},
      // A zero turn spacing gives NaN coordinates, which are rejected too.
      {"GH 1 2 0 1 1 1 1 1 .001/GE",
       "     1       NaN       NaN   0.25000       NaN        NaN       NaN   0.00100     0    1    0      1\n"
       " SEGMENT DATA ERROR"},
  });
}

TEST(GeometryErrors, GroundAndConnectionErrors) {
  check_errors({
      {"GW 1 1 0 0 -1 0 0 1 .001/GE 1", " GEOMETRY DATA ERROR-- SEGMENT    1 EXTENDS BELOW GROUND"},
      {"GW 1 1 0 0 1 0 0 -.01 .001/GE 1", " GEOMETRY DATA ERROR-- SEGMENT    1 EXTENDS BELOW GROUND"},
      {"GW 1 1 0 0 0 1 0 .0005 .001/GE 1", " GEOMETRY DATA ERROR--SEGMENT    1 LIES IN GROUND PLANE."},
      // The long segment sees the short one's end, the short one does not see
      // the long one's: a ring that does not close.
      {"GW 1 1 0 0 0 10 0 0 .001/GW 2 1 10.005 0 0 10.006 0 0 .0001/GE",
       " CONNECT - SEGMENT CONNECTION ERROR FOR SEGMENT    0"},
      // 31 ends at one point: the 31st member is one too many.
      {"GW 1 1 0 0 0 1 0 0 .001/GR 0 31/GE", " CONNECT - SEGMENT CONNECTION ERROR FOR SEGMENT   31"},
      // Two wire ends at one patch centre: the second keeps its link to the
      // first, whose link is the patch code; the ring cannot be walked.
      {"SP 0 0 0 0 0 90 0 1/GW 1 1 0 0 0 0 0 1 .001/GW 2 1 0 0 0 1 0 0 .001/GE",
       " CONNECT - SEGMENT CONNECTION ERROR FOR SEGMENT    0"},
  });
}

// With L = 60 slots: every way of adding segments or patches stops with the
// dimension-limit message before a slot beyond the limit is written, also
// when the requested count overflows 32 bits.
TEST(GeometryErrors, SlotLimit) {
  static_assert(slot_limit == 60);
  const char* limit = " NUMBER OF WIRE SEGMENTS AND SURFACE PATCHES EXCEEDS DIMENSION LIMIT.";
  check_errors({
      {"GW 1 61 0 0 0 0 0 1 .001", limit},
      {"GW 1 30 0 0 0 0 0 1 .001/GA 2 31 1 0 90 .001", limit},
      {"GW 1 30 0 0 0 0 0 1 .001/GH 2 31 1 1 1 0 1 0 .001", limit},
      {"GW 1 30 0 0 1 0 0 2 .001/SM 6 6 0 0 0 1 0 0/SC 0 0 1 1 0", limit},
      {"GW 1 1 0 0 0 1 0 0 .001/GR 0 61", limit},
      {"GW 1 1 0 0 0 1 0 0 .001/GR 0 2000000000", limit},
      {"GW 1 31 1 1 1 2 2 2 .001/GX 0 1", limit},
      {"GW 1 16 1 1 1 2 2 2 .001/GX 0 11", limit},
      {"GW 1 20 1 1 1 2 2 2 .001/GM 0 3 0 0 0 3 0 0", limit},
      {"GW 1 20 1 1 1 2 2 2 .001/GM 0 2000000000 0 0 0 3 0 0", limit},
      {"SM 65536 65536 0 0 0 1 0 0/SC 0 0 1 1 0", limit},
      {"SP 0 0 1 1 1 90 0 1/GX 0 100/GR 0 31", limit},
      // 58 patches and a wire ending on the first: the split needs three more.
      {"SM 29 2 0 0 0 29 0 0/SC 0 0 29 2 0/GW 1 1 .5 .5 0 .5 .5 1 .001/GE", limit},
  });
}

// Stops of the connection pass without a message, from inconsistent
// symmetry records set directly in the blocks.
TEST(GeometryErrors, InconsistentSymmetryStopsSilently) {
  struct Case {
    int symmetry_kind, sym_segs, ground_flag;
  };
  for (const Case& c : std::vector<Case>{{2, 2, 1}, {0, 1, 0}}) {
    const std::filesystem::path dir = geometry_test::make_temp_dir();
    EXPECT_EXIT(
        {
          geometry_test::reset_blocks();
          unit_open(3, (dir / "G.OUT").string(), OpenMode::Replace);
          data.seg_count = 2;
          data.first_new_seg = 1;
          data.first_new_patch = 1;
          data.seg_length[2] = 2;
          data.seg_z[1] = data.seg_z[2] = data.seg_dir_y[1] = data.seg_dir_y[2] = 1;
          data.seg_length[1] = 1;
          data.sym_seg_count = c.sym_segs;
          data.symmetry_kind = c.symmetry_kind;
          conect(c.ground_flag);
          std::exit(0);
        },
        testing::ExitedWithCode(1), "");
    const std::string listing = geometry_test::read_file(dir / "G.OUT");
    std::filesystem::remove_all(dir);
    EXPECT_EQ(listing.find("ERROR"), std::string::npos) << listing;
  }
}

}  // namespace
