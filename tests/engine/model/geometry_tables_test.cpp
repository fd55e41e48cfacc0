// The listing tables of the geometry section: structure input rows
// of every card, the segmentation table and the surface-patch table, as
// golden excerpts (heading and rows) of small decks.
#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

#include "geometry_fixture.h"

namespace {

using geometry_test::lines_after;
using geometry_test::run_geometry;

// One golden case: a deck whose cards are parted by "/", and the stretch of its listing to
// compare. The lines in expected are joined by newlines with none after the last, and their number
// has to equal lines, or the comparison fails whatever the program printed.
struct Excerpt {
  const char* cards;
  const char* marker;  // the excerpt starts after the first line holding it
  int lines;
  const char* expected;
};

// Gives every case a run of its own, so wire and patch numbers in the expected rows start again at
// 1. A mismatch doesn't end the loop: the remaining cases still run, and the failure message shows
// the deck to tell which one it was.
void check_excerpts(const std::vector<Excerpt>& cases) {
  for (const Excerpt& c : cases) {
    const std::string listing = run_geometry(c.cards);
    EXPECT_EQ(lines_after(listing, c.marker, c.lines), c.expected) << c.cards;
  }
}

// Tail of the last heading line of the structure input table, so an excerpt taken after it begins
// with the first card's row. The spacing has to match the listing exactly, because the wire,
// transform and patch cases all find their rows through it.
constexpr const char* structure_heading = "RADIUS   SEG.     SEG.   SEG.     NO.";

// Two wire cards are needed here: with a single one, a heading printed again for each card would
// go unnoticed.
TEST(GeometryTables, StructureHeadingIsPrintedOnceBeforeTheFirstCard) {
  const std::string listing = run_geometry("GW 1 3 0 0 0 0 0 1 .001/GW 2 1 0 0 1 0 0 2 .001/GE");
  EXPECT_EQ(geometry_test::lines_of(listing)[4],
            "                                 - - - STRUCTURE SPECIFICATION - - -");
  // The excerpt is four lines long: two empty ones, which are the leading newlines, and the two
  // column heading lines.
  EXPECT_EQ(lines_after(listing, "BEFORE STRUCTURE INPUT IS ENDED", 4),
            "\n\n"
            "  WIRE                                                                               NO. OF    FIRST  LAST     TAG\n"
            "  NO.        X1         Y1         Z1          X2         Y2         Z2      RADIUS   SEG.     SEG.   SEG.     NO.");
  // The first and last occurrence coincide only if the text isn't repeated. Two failed searches
  // would also compare equal, but the check of the title line above rules that out.
  EXPECT_EQ(listing.find("STRUCTURE SPECIFICATION"), listing.rfind("STRUCTURE SPECIFICATION"));
}

// A wire with no segments still gets a row: its last segment is first + count - 1, so 4 + 0 - 1
// gives 3, one below the first. A wire of radius 0 takes its radii from the GC card after it, so
// its own row lists 0.00000 and the taper lines follow.
TEST(GeometryTables, WireArcAndHelixRows) {
  // Helix figures can be checked by hand. With spacing 0.5 and radius 1, the pitch angle is
  // atan(0.5 / 2 pi) = 4.5499 degrees and the wire per turn is sqrt((2 pi)^2 + 0.5^2) = 6.3030.
  // When the radius grows from 1 to 2 over an axial length of 1, a cone angle line replaces both;
  // its 0.7854 is atan(1) in radians.
  check_excerpts({
      {"GW 1 3 0 0 0 0 0 1 .001/GW 2 0 0 0 1 1 0 1 .001/GE", structure_heading, 2,
       "     1    0.00000    0.00000    0.00000     0.00000    0.00000    1.00000    0.00100      3        1     3       1\n"
       "     2    0.00000    0.00000    1.00000     1.00000    0.00000    1.00000    0.00100      0        4     3       2"},
      {"GW 2 2 0 0 1 1 0 1 0/GC 0 0 1.5 .002 .004/GE", structure_heading, 3,
       "     1    0.00000    0.00000    1.00000     1.00000    0.00000    1.00000    0.00000      2        1     2       2\n"
       "         ABOVE WIRE IS TAPERED.  SEG. LENGTH RATIO =  1.50000\n"
       "                                 RADIUS FROM  0.00200 TO  0.00400"},
      {"GA 3 2 1 0 90 .001/GE", structure_heading, 1,
       "     1  ARC RADIUS =  1.00000  FROM   0.000 TO  90.000 DEGREES               0.00100      2        1     2       3"},
      {"GH 4 4 .5 1 1 0 1 0 .001/GE", structure_heading, 4,
       "     HELIX STRUCTURE-   AXIAL SPACING BETWEEN TURNS =   0.500 TOTAL AXIAL LENGTH =   1.000\n"
       "     1  RADIUS OF HELIX =     1.000     0.000     1.000     0.000           0.00100       4        1     4       4\n"
       "     THE PITCH ANGLE IS    4.5499\n"
       "     THE LENGTH OF WIRE/TURN IS    6.3030"},
      {"GH 1 4 .5 1 1 0 2 0 .001/GE", structure_heading, 3,
       "     HELIX STRUCTURE-   AXIAL SPACING BETWEEN TURNS =   0.500 TOTAL AXIAL LENGTH =   1.000\n"
       "     1  RADIUS OF HELIX =     1.000     0.000     2.000     0.000           0.00100       4        1     4       1\n"
       "     THE CONE ANGLE OF THE SPIRAL IS    0.7854"},
  });
}

// The second GX number is read as three decimal digits for X, Y and Z, and a nonzero digit selects
// the axis: 10 is 010, hence Y, and 2 is 002, hence Z. Six cards give seven lines because GM
// prints its data on a second line.
TEST(GeometryTables, TransformRows) {
  check_excerpts({
      {"GX 7 111/GX 0 10/GX 0 2/GR 3 4/GS 0 0 2.5/GM 1 2 10 20 30 1 2 3 1.4/GE", structure_heading,
       7,
       "      STRUCTURE REFLECTED ALONG THE AXES X Y Z.  TAGS INCREMENTED BY    7\n"
       "      STRUCTURE REFLECTED ALONG THE AXES   Y  .  TAGS INCREMENTED BY    0\n"
       "      STRUCTURE REFLECTED ALONG THE AXES     Z.  TAGS INCREMENTED BY    0\n"
       "      STRUCTURE ROTATED ABOUT Z-AXIS  4 TIMES.  LABELS INCREMENTED BY    3\n"
       "      STRUCTURE SCALED BY FACTOR   2.50000\n"
       "      THE STRUCTURE HAS BEEN MOVED, MOVE DATA CARD IS -\n"
       "        1    2  10.00000  20.00000  30.00000   1.00000   2.00000   3.00000   1.40000"},
  });
}

// A rectangle's fourth corner is first + third - second: (0,0,0) + (1,1,0) - (1,0,0) gives
// (0,1,0), and the 7 7 7 on its SC card has no effect. The strip continuation starts from the
// previous patch's fourth and third corners. A quadrilateral does use the fourth corner from its
// card, and a triangle lists zeros there.
TEST(GeometryTables, PatchRows) {
  check_excerpts({
      // Arbitrary patch, rectangle with its corner card, a strip continuation
      // and a grid: the completed fourth corners are listed.
      {"SP 0 0 1 2 3 90 45 .5/SP 0 1 0 0 0 1 0 0/SC 0 0 1 1 0 7 7 7/SC 0 1 1 2 0 0 2 0/"
       "SM 2 3 0 0 1 2 0 1/SC 0 0 2 3 1/GE",
       structure_heading, 7,
       "     1P   1.00000    2.00000    3.00000    90.00000   45.00000    0.50000\n"
       "     2R   0.00000    0.00000    0.00000     1.00000    0.00000    0.00000\n"
       "          1.00000    1.00000    0.00000     0.00000    1.00000    0.00000\n"
       "     3R   0.00000    1.00000    0.00000     1.00000    1.00000    0.00000\n"
       "          1.00000    2.00000    0.00000     0.00000    2.00000    0.00000\n"
       "     4R   0.00000    0.00000    1.00000     2.00000    0.00000    1.00000     SURFACE -   2 BY  3 PATCHES\n"
       "          2.00000    3.00000    1.00000     0.00000    3.00000    1.00000"},
      // Triangle, quadrilateral, and a shape number beyond 3 built and listed
      // as a triangle.
      {"SP 0 2 0 0 0 1 0 0/SC 0 0 0 1 0/SP 0 3 0 0 0 1 0 0/SC 0 0 1 1 0 0 2 0/"
       "SP 0 5 0 0 0 1 0 0/SC 0 0 0 1 0/GE",
       structure_heading, 6,
       "     1T   0.00000    0.00000    0.00000     1.00000    0.00000    0.00000\n"
       "          0.00000    1.00000    0.00000     0.00000    0.00000    0.00000\n"
       "     2Q   0.00000    0.00000    0.00000     1.00000    0.00000    0.00000\n"
       "          1.00000    1.00000    0.00000     0.00000    2.00000    0.00000\n"
       "     3T   0.00000    0.00000    0.00000     1.00000    0.00000    0.00000\n"
       "          0.00000    1.00000    0.00000     0.00000    0.00000    0.00000"},
  });
}

// Serves both as the last expected heading line and as the marker for the rows below it, so a
// change in the column layout has to be made here once.
constexpr const char* segmentation_heading =
    "  NO.       X         Y         Z       LENGTH     ALPHA     BETA      RADIUS    I-   I    I+    NO.";

// Three wires meet at (1,0,0), and their links form a ring: segment 2 points to 3, 3 to 5 and 5
// back to 2. A link is negative where two like ends meet, as with segments 3 and 5, which both
// start at the junction, hence -5. A 0 marks a free end.
TEST(GeometryTables, SegmentationTable) {
  const std::string listing =
      run_geometry("GW 1 2 0 0 0 1 0 0 .01/GW 2 2 1 0 0 1 1 0 .01/GW 3 1 1 0 0 1 0 -1 .02/GE");
  EXPECT_EQ(lines_after(listing, "I+ AND I- INDICATE", 4),
            "\n\n"
            "  SEG.   COORDINATES OF SEG. CENTER     SEG.     ORIENTATION ANGLES    WIRE    CONNECTION DATA   TAG\n" +
                std::string(segmentation_heading));
  EXPECT_EQ(lines_after(listing, segmentation_heading, 5),
            "     1   0.25000   0.00000   0.00000   0.50000    0.00000   0.00000   0.01000     0    1    2      1\n"
            "     2   0.75000   0.00000   0.00000   0.50000    0.00000   0.00000   0.01000     1    2    3      1\n"
            "     3   1.00000   0.25000   0.00000   0.50000    0.00000  90.00000   0.01000    -5    3    4      2\n"
            "     4   1.00000   0.75000   0.00000   0.50000    0.00000  90.00000   0.01000     3    4    0      2\n"
            "     5   1.00000   0.00000  -0.50000   1.00000  -90.00000   0.00000   0.02000     2    5    0      3");
}

// The quadrilateral's centre is the area-weighted mean of two triangles with areas 0.5 and 1: x =
// (0.5 * 2/3 + 1 * 1/3) / 1.5 = 0.44444. The listed normal isn't always the cross product of the
// listed tangents: for reflected patch 3 that product points along -Z, while the table shows +Z.
TEST(GeometryTables, PatchTable) {
  const std::string listing =
      run_geometry("SP 0 3 0 0 0 1 0 0/SC 0 0 1 1 0 0 2 0/SP 0 0 2 0 5 0 0 2/GX 0 100/GE");
  // The reflected copies keep their tangents' other components and list the
  // mirrored normal.
  EXPECT_EQ(lines_after(listing, "- - - SURFACE PATCH DATA - - -", 9),
            "\n"
            "                                                 COORDINATES IN METERS\n"
            "\n"
            " PATCH     COORD. OF PATCH CENTER       UNIT NORMAL VECTOR      PATCH            COMPONENTS OF UNIT TANGENT VECTORS\n"
            "  NO.      X         Y         Z         X       Y       Z       AREA       X1      Y1      Z1       X2      Y2      Z2\n"
            "    1   0.44444   0.77778   0.00000   0.0000  0.0000  1.0000   1.50000   1.0000  0.0000  0.0000   0.0000  1.0000  0.0000\n"
            "    2   2.00000   0.00000   5.00000   1.0000  0.0000  0.0000   2.00000   0.0000  1.0000  0.0000   0.0000  0.0000  1.0000\n"
            "    3  -0.44444   0.77778   0.00000   0.0000  0.0000  1.0000   1.50000  -1.0000  0.0000  0.0000   0.0000  1.0000  0.0000\n"
            "    4  -2.00000   0.00000   5.00000  -1.0000  0.0000  0.0000   2.00000   0.0000  1.0000  0.0000   0.0000  0.0000  1.0000");
}

// The segment records of a GE card with a nonzero plot flag go to the plot
// unit's default file when no plot file is open.
TEST(GeometryTables, PlotRecordsGoToTheDefaultPlotFile) {
  // The default plot file is opened by a relative name, so the run needs an empty working
  // directory of its own.
  const std::filesystem::path dir = geometry_test::make_temp_dir();
  const std::filesystem::path here = std::filesystem::current_path();
  std::filesystem::current_path(dir);
  // The lower end of wire 1, at z = .0005, is brought down to the ground plane, so both records
  // show centre 0.5 and length 1. A segment touching the ground has its own number as its first
  // link: 1 1 0 and 2 2 0.
  const std::string listing = run_geometry("GW 1 1 0 0 .0005 0 0 1 .001/GW 2 1 1 0 0 1 0 1 .001/GE 1 1");
  const std::string records = geometry_test::read_file(dir / "fort.8");
  // The records are already in memory. The old working directory has to be restored before the
  // temporary one is deleted, or later tests would run from a directory that no longer exists. The
  // checks come after the cleanup, so a failing one leaves nothing behind.
  std::filesystem::current_path(here);
  std::filesystem::remove_all(dir);
  EXPECT_EQ(plot.plot_kind, 1);
  EXPECT_EQ(plot.plot_form, 1);
  EXPECT_NE(listing.find("SEGMENTATION DATA"), std::string::npos);
  // Compared byte for byte, with full-precision numbers and CR LF line ends. The angle is
  // 8.9999999995158305E+01 rather than exactly 90, so even a tiny change in how angles are
  // computed shows up here.
  EXPECT_EQ(records,
            "  0.0000000000000000E+00  0.0000000000000000E+00  5.0000000000000000E-01"
            "  1.0000000000000000E+00  8.9999999995158305E+01  0.0000000000000000E+00"
            "  1.0000000000000000E-03           1           1           0\r\n"
            "  1.0000000000000000E+00  0.0000000000000000E+00  5.0000000000000000E-01"
            "  1.0000000000000000E+00  8.9999999995158305E+01  0.0000000000000000E+00"
            "  1.0000000000000000E-03           2           2           0\r\n");
}

}  // namespace
