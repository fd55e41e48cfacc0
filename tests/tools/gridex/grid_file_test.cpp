// The grid file of the generator: its layout and record as the engine reads
// them, the permittivity it is made for, the points shared by two regions,
// and the program's command line, the grounds it refuses and the
// replacement of an earlier file.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "blocks.h"
#include "grid_file.h"
#include "model/ground_setup.h"
#include "units.h"

namespace {

namespace fs = std::filesystem;

fs::path temp_dir() {
  std::string pattern = (fs::temp_directory_path() / "gridex_XXXXXX").string();
  EXPECT_NE(mkdtemp(pattern.data()), nullptr);
  return pattern;
}

std::string read_bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Runs gridex with the arguments in dir, after the shell commands of
// prefix; the exit status.
int run_gridex(const fs::path& dir, const std::string& args, const std::string& prefix = "") {
  const std::string cmd = "cd '" + dir.string() + "' && " + prefix + "'" GRIDEX_PATH "' " +
                          args + " > out.txt 2> err.txt";
  const int rc = std::system(cmd.c_str());
  return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

// The names in dir.
std::set<std::string> names_in(const fs::path& dir) {
  std::set<std::string> names;
  for (const fs::directory_entry& e : fs::directory_iterator(dir))
    names.insert(e.path().filename().string());
  return names;
}

// What a run of gridex leaves in its directory beside the grid file.
const std::set<std::string> grid_and_output = {"GRIDEX.ZOR", "out.txt", "err.txt"};

// The permittivity is the one the engine forms for the run, to the bit, for
// conductive, lossless and negative-conductivity grounds at several
// frequencies, so the engine's 0.1 % check passes.
TEST(GridFile, PermittivityOfTheRun) {
  const struct {
    double epsr, sigma, mhz;
  } runs[] = {{10.0, 0.01, 14.2}, {4.0, 0.0, 299.8}, {13.0, 0.005, 3.5}, {15.0, -20.0, 7.1}};
  for (const auto& r : runs) {
    const double wavelength = static_cast<double>(299.8f) / r.mhz;
    double sigma = r.sigma;
    if (sigma < 0.0) sigma = -sigma / (static_cast<double>(59.96f) * wavelength);
    EXPECT_EQ(run_permittivity(r.epsr, r.sigma, r.mhz),
              ground_permittivity(r.epsr, sigma, wavelength));
  }
  EXPECT_EQ(run_permittivity(15.0, -20.0, 7.1).imag(), -20.0);
}

// The record is one frame of 17224 bytes that the engine's check accepts
// and that fills its grid block byte for byte, the layout keeping the
// engine's region rules; points shared by two regions have one value.
TEST(GridFile, RecordLayoutAndSharedPoints) {
  static sommerfeld_grid g;
  make_grid(cplx(10.0, -18.0), g, 8);
  const fs::path dir = temp_dir();
  ASSERT_TRUE(write_grid_file((dir / "G.ZOR").string(), g));
  const std::string bytes = read_bytes(dir / "G.ZOR");
  ASSERT_EQ(bytes.size(), 17224u + 8u);
  std::uint32_t head, tail;
  std::memcpy(&head, bytes.data(), 4);
  std::memcpy(&tail, bytes.data() + 4 + 17224, 4);
  EXPECT_EQ(head, 17224u);
  EXPECT_EQ(tail, 17224u);
  ASSERT_TRUE(unit_open(21, (dir / "G.ZOR").string(), OpenMode::Existing));
  ggrid_block block;
  ASSERT_EQ(unit_read_record_into(21, &block, sizeof block), RecordRead::ok);
  unit_close(21);
  EXPECT_TRUE(grid_record_valid(block));
  EXPECT_EQ(block.grid_eps, cplx(10.0, -18.0));
  EXPECT_EQ(block.grid_region2(3, 4, 2), g.region2[1][3][2]);
  EXPECT_EQ(block.grid_region3(9, 8, 4), g.region3[3][7][8]);
  EXPECT_EQ(block.grid_nx[2], 17);
  EXPECT_EQ(block.grid_ny[3], 8);
  // Region 1 ends where regions 2 and 3 begin; region 2 ends at the first
  // angle of region 3; the grid reaches the largest distance the engine
  // interpolates (R^2 = 0.95).
  EXPECT_DOUBLE_EQ(region_distance(g, 0, 10), g.x0[1]);
  EXPECT_DOUBLE_EQ(region_angle(g, 1, 4), g.y0[2]);
  EXPECT_GE(region_distance(g, 1, 16) * region_distance(g, 1, 16), 0.95);
  EXPECT_DOUBLE_EQ(region_angle(g, 0, 9), 0.5 * 3.14159265358979323846);
  const auto same = [&](int r1, int i1, int j1, int r2, int i2, int j2) {
    for (int f = 0; f < 4; ++f) {
      const cplx a = region_value(g, r1, i1, j1, f), b = region_value(g, r2, i2, j2, f);
      EXPECT_LT(std::abs(a - b), 1e-12 * std::abs(a)) << r1 << i1 << j1 << r2 << i2 << j2;
    }
  };
  for (int j = 0; j <= 2; ++j) same(0, 10, j, 1, 0, 2 * j);  // R 0.2 at 0, 10, 20 degrees
  for (int j = 2; j <= 9; ++j) same(0, 10, j, 2, 0, j - 2);  // R 0.2 from 20 to 90 degrees
  for (int i = 0; i <= 8; ++i) same(1, 2 * i, 4, 2, i, 0);   // 20 degrees, R 0.2 to 1
  fs::remove_all(dir);
}

// Over a ground like free space every value of the grid is zero.
TEST(GridFile, FreeSpaceGroundGivesAZeroGrid) {
  static sommerfeld_grid g;
  make_grid(cplx(1.0, 0.0), g, 2);
  for (int r = 0; r < 3; ++r)
    for (int j = 0; j < g.ny[r]; ++j)
      for (int i = 0; i < g.nx[r]; ++i)
        for (int f = 0; f < 4; ++f) EXPECT_EQ(region_value(g, r, i, j, f), cplx(0.0));
}

// The program writes GRIDEX.ZOR (or the file named) in the working
// directory; bad arguments get the usage and status 2, a file that cannot
// be written status 1.
TEST(GridexProgram, CommandLine) {
  const fs::path dir = temp_dir();
  EXPECT_EQ(run_gridex(dir, "10 0.01 14.2"), 0);
  EXPECT_EQ(fs::file_size(dir / "GRIDEX.ZOR"), 17232u);
  EXPECT_NE(read_bytes(dir / "out.txt").find("GRIDEX.ZOR"), std::string::npos);
  EXPECT_EQ(run_gridex(dir, "1 0 299.8 FREE.ZOR"), 0);
  EXPECT_EQ(fs::file_size(dir / "FREE.ZOR"), 17232u);
  for (const char* bad : {"", "10 0.01", "10 0.01 0", "10 x 14.2", "10 0.01 14.2 A B", "nan 0 14",
                          "10 inf 14", "10 0.01 1e999", "10 0.01 -14.2"}) {
    EXPECT_EQ(run_gridex(dir, bad), 2) << bad;
    EXPECT_NE(read_bytes(dir / "err.txt").find("usage"), std::string::npos) << bad;
  }
  EXPECT_EQ(run_gridex(dir, "-1 0 10"), 2);  // no reflection coefficient
  EXPECT_EQ(run_gridex(dir, "10 0.01 14.2 no/such/dir/G.ZOR"), 1);
  fs::remove_all(dir);
}

// Grounds the program cannot compute end at once with status 1 and the
// reason on standard error, and write nothing: a permittivity of a
// magnitude beyond 1e6 (huge conductivity, permittivity or conductivity
// over frequency: nearly perfect grounds, for which GN 1 serves), a
// frequency whose wavelength overflows, and grounds whose grid would hold
// values that are not numbers. An earlier file stays as it was.
TEST(GridexProgram, GroundsItCannotComputeWriteNothing) {
  const std::string range = "a magnitude of at most 1E+06";
  const std::string perfect = "use the perfect ground (GN 1)";
  const struct {
    const char* args;
    std::string message;
  } cases[] = {
      {"13 1e300 14", range},
      {"1e300 .01 14", range},
      {"13 .005 1e-300", range},
      {"1e12 0 14", perfect},
      {"1e14 0 14", range},
      {"13 1e308 14", range},  // the imaginary part overflows
      {"10 -2e6 14", range},
      {"13 0 1e-320", "the wavelength 299.8/MHZ is not a finite number"},
      {"0 0 14", "has values\n  that are not finite numbers; GRIDEX.ZOR not written"},
      {"-10 0 14", "that are not finite numbers"},
  };
  const fs::path dir = temp_dir();
  ASSERT_EQ(run_gridex(dir, "10 0.01 14.2"), 0);
  const std::string earlier = read_bytes(dir / "GRIDEX.ZOR");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    EXPECT_EQ(run_gridex(dir, c.args), 1);
    const std::string err = read_bytes(dir / "err.txt");
    EXPECT_EQ(err.rfind("gridex: ", 0), 0u) << err;
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
    EXPECT_EQ(read_bytes(dir / "out.txt"), "");
    EXPECT_TRUE(read_bytes(dir / "GRIDEX.ZOR") == earlier);  // not printed: binary
    EXPECT_EQ(names_in(dir), grid_and_output);
  }
  fs::remove_all(dir);
}

// The file is replaced whole or not at all: a new grid takes the name of
// the earlier one with its permission bits; a write that fails (under a
// file-size limit, over a file the user may not write, onto a directory)
// leaves the earlier file byte for byte and no part of the new one.
TEST(GridexProgram, TheFileIsReplacedWholeOrNotAtAll) {
  const fs::path dir = temp_dir();
  ASSERT_EQ(run_gridex(dir, "4 0 299.8 LOSSLESS.ZOR"), 0);
  const std::string lossless = read_bytes(dir / "LOSSLESS.ZOR");
  fs::remove(dir / "LOSSLESS.ZOR");
  ASSERT_EQ(run_gridex(dir, "10 0.01 14.2"), 0);
  const std::string earlier = read_bytes(dir / "GRIDEX.ZOR");
  ASSERT_TRUE(earlier != lossless);

  // 8 blocks of 512 or 1024 bytes: less than the 17232 bytes of the file.
  EXPECT_EQ(run_gridex(dir, "4 0 299.8", "ulimit -f 8; "), 1);
  EXPECT_NE(read_bytes(dir / "err.txt").find("gridex: cannot write GRIDEX.ZOR: "),
            std::string::npos);
  EXPECT_TRUE(read_bytes(dir / "GRIDEX.ZOR") == earlier);  // not printed: binary
  EXPECT_EQ(names_in(dir), grid_and_output);

  fs::permissions(dir / "GRIDEX.ZOR", fs::perms::owner_read | fs::perms::owner_write |
                                          fs::perms::group_read);
  EXPECT_EQ(run_gridex(dir, "4 0 299.8"), 0);
  EXPECT_TRUE(read_bytes(dir / "GRIDEX.ZOR") == lossless);
  EXPECT_EQ(fs::status(dir / "GRIDEX.ZOR").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(names_in(dir), grid_and_output);

  if (geteuid() != 0) {  // the superuser may write any file
    fs::permissions(dir / "GRIDEX.ZOR", fs::perms::owner_read);
    EXPECT_EQ(run_gridex(dir, "10 0.01 14.2"), 1);
    EXPECT_TRUE(read_bytes(dir / "GRIDEX.ZOR") == lossless);
    EXPECT_EQ(names_in(dir), grid_and_output);
  }

  fs::create_directory(dir / "TAKEN.ZOR");
  EXPECT_EQ(run_gridex(dir, "4 0 299.8 TAKEN.ZOR"), 1);
  EXPECT_NE(read_bytes(dir / "err.txt").find("gridex: cannot write TAKEN.ZOR: "),
            std::string::npos);
  EXPECT_TRUE(fs::is_directory(dir / "TAKEN.ZOR"));
  std::set<std::string> with_directory = grid_and_output;
  with_directory.insert("TAKEN.ZOR");
  EXPECT_EQ(names_in(dir), with_directory);
  fs::remove_all(dir);
}

}  // namespace
