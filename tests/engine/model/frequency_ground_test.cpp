// The ground of each frequency: the antenna-environment block for free
// space, perfect and finite grounds and the radial screen, the complex
// permittivity against its physical form, and the Sommerfeld grid file with
// its checks.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>

#include "frequency_fixture.h"
#include "model/ground_setup.h"

using namespace freq_test;

namespace {

// The single-precision 299.8 is widened to double, giving 29.98 m; set_wire divides the same
// constant by the wavelength, so the tests that use wl10 run at 10 MHz.
const double wl10 = static_cast<double>(299.8f) / 10.0;

// A finite ground at the wavelength.
void set_ground(int type, double eps, double sigma, double wl) {
  // set_wire resets the engine, so it has to come before the ground fields are filled in.
  set_wire(1, wl);
  // A grid already held is used without reading the file again, so it is cleared here to make each
  // case start with a read.
  ggrid = ggrid_block{};
  gnd.ground_terms = 2;
  // Type 1 prints as perfect ground, 0 as the reflection coefficient approximation and 2 as the
  // Sommerfeld solution.
  gnd.ground_type = type;
  save.ground_eps = eps;
  save.ground_sigma = sigma;
}

// A usable grid made for the permittivity eps.
ggrid_block good_grid(cplx eps) {
  ggrid_block g{};
  // These counts fill the regions: the bad-file cases treat 12 distance points in region 1 and 6
  // angle points in region 2 as too many. The block's arrays count from 1, hence the r - 1 below.
  const int nx[] = {11, 17, 9}, ny[] = {10, 5, 8};
  for (int r = 1; r <= 3; ++r) {
    g.grid_nx[r] = nx[r - 1];
    g.grid_ny[r] = ny[r - 1];
    g.grid_dx[r] = 0.02 * r;
    g.grid_dy[r] = 0.1 * r;
  }
  g.grid_eps = eps;
  // One value other than zero lets the byte comparison after a read cover grid data as well as the
  // counts and steps.
  g.grid_region1(1, 1, 1) = cplx(0.5, -0.25);
  return g;
}

// Writes one framed record of the given bytes as "GRIDEX.ZOR" in dir.
void write_grid(const std::filesystem::path& dir, const void* bytes, std::uint32_t n) {
  // The byte count stands before and after the data, as in a Fortran unformatted record. Both
  // words come from n, so a wrong length still gives a consistent frame.
  std::ofstream out(dir / "GRIDEX.ZOR", std::ios::binary);
  out.write(reinterpret_cast<const char*>(&n), 4);
  out.write(static_cast<const char*>(bytes), n);
  out.write(reinterpret_cast<const char*>(&n), 4);
}

// Runs the ground set-up in a child process inside dir; expects the stop
// with status 1 and returns the listing it wrote.
std::string stopped_setup(const std::filesystem::path& dir) {
  // The child works on a copy of the blocks set by the caller, and its change of directory does
  // not reach this process; only the listing file carries its result back. If ground_setup returns
  // instead of stopping, the exit with 0 fails the expected status 1.
  EXPECT_EXIT(
      {
        std::filesystem::current_path(dir);
        unit_open(3, (dir / "L.OUT").string(), OpenMode::Replace);
        ground_setup();
        unit_close_all();
        std::exit(0);
      },
      testing::ExitedWithCode(1), "");
  return read_file(dir / "L.OUT");
}

// The ground set-up inside dir, in this process.
std::string setup_in(const std::filesystem::path& dir) {
  // The grid file is found by its bare name in the current directory, which belongs to the whole
  // process and so is put back afterwards. The listing goes to a separate directory made by
  // listing_of.
  const auto here = std::filesystem::current_path();
  std::filesystem::current_path(dir);
  std::string text = listing_of([] { ground_setup(); });
  std::filesystem::current_path(here);
  return text;
}

}  // namespace

TEST(FrequencyGround, EnvironmentBlocks) {
  const std::string head = "\r\n\r\n\r\n                                  - - - ANTENNA ENVIRONMENT - - -\r\n\r\n";
  set_wire(1, 1.0);
  gnd.ground_terms = 1;
  EXPECT_EQ(listing_of([] { ground_setup(); }),
            head + "                                            FREE SPACE\r\n");
  set_ground(1, 0.0, 0.0, 1.0);
  EXPECT_EQ(listing_of([] { ground_setup(); }),
            head + "                                          PERFECT GROUND\r\n");
  EXPECT_EQ(gnd.image_factor, cplx(1.0, 0.0));
  set_ground(0, 10.0, 0.01, wl10);
  gnd.radial_count = 120;
  save.screen_length_m = 15.0;
  save.screen_wire_radius_m = 0.001;
  const std::string text = listing_of([] { ground_setup(); });
  // The imaginary part is -59.96 * sigma * wavelength: 59.96 * 0.01 * 29.98 = 17.976.
  EXPECT_EQ(text.substr(head.size()),
            "                                        RADIAL WIRE GROUND SCREEN\r\n"
            "                                          120 WIRES\r\n"
            "                                        WIRE LENGTH=   15.00 METERS\r\n"
            "                                        WIRE RADIUS= 1.000E-03 METERS\r\n"
            "                                        MEDIUM UNDER SCREEN -\r\n"
            "                                        FINITE GROUND.  REFLECTION COEFFICIENT "
            "APPROXIMATION\r\n"
            "                                        RELATIVE DIELECTRIC CONST.= 10.000\r\n"
            "                                        CONDUCTIVITY= 1.000E-02 MHOS/METER\r\n"
            "                                        COMPLEX DIELECTRIC CONSTANT= 1.00000E+01"
            "-1.79760E+01\r\n");
  // Screen lengths are entered in metres and kept in wavelengths: 15 / 29.98 is about 0.5003.
  EXPECT_DOUBLE_EQ(gnd.screen_radius, 15.0 / wl10);
  EXPECT_DOUBLE_EQ(gnd.screen_wire_radius, 0.001 / wl10);
  EXPECT_EQ(gnd.screen_factor, cplx(0.0, static_cast<double>(2367.067f) / 120));
  // The reference radius is the number of wires times the wire radius, here 0.12 m, again in
  // wavelengths.
  EXPECT_DOUBLE_EQ(gnd.screen_ref_radius, 120 * 0.001 / wl10);
}

TEST(FrequencyGround, PermittivityMatchesThePhysicalForm) {
  // eps - j sigma / (omega eps0): the factor 59.96 stands for 1/(2 pi eps0 c).
  constexpr double eps0 = 8.8541878128e-12;
  constexpr double pi = 3.14159265358979323846;
  const struct {
    double mhz, eps, sigma;
  } cases[] = {{10.0, 13.0, 0.005}, {1.8, 4.0, 0.001}, {299.8, 80.0, 4.0}, {50.0, 3.0, 0.0}};
  for (const auto& c : cases) {
    const double wl = static_cast<double>(299.8f) / c.mhz;
    set_ground(0, c.eps, c.sigma, wl);
    listing_of([] { ground_setup(); });
    const cplx eps = ground_permittivity(c.eps, c.sigma, wl);
    // At 10 MHz with sigma 0.005 this gives -8.98755, against -8.98800 from the engine's rounded
    // constants.
    const double physical = -c.sigma / (2.0 * pi * c.mhz * 1e6 * eps0);
    EXPECT_EQ(eps.real(), c.eps);
    // The rounded 59.96 and 299.8 each add about 2.5e-5, together 5e-5, which fits within 1e-4.
    // With sigma 0 the tolerance is 0 too, so the imaginary part must be exactly zero.
    EXPECT_NEAR(eps.imag(), physical, 1e-4 * std::fabs(physical)) << c.mhz;
    // The reflection inputs are 1/sqrt(eps) and its square.
    const cplx one = gnd.ground_ratio * gnd.ground_ratio * eps;
    EXPECT_NEAR(std::abs(one - 1.0), 0.0, 1e-14) << c.mhz;
    // The squared check above holds for either square root; this one picks the root with the
    // positive real part.
    EXPECT_GT(gnd.ground_ratio.real(), 0.0);
    EXPECT_EQ(gwav.gw_ratio, gnd.ground_ratio);
    EXPECT_EQ(gwav.gw_ratio_sq, gwav.gw_ratio * gwav.gw_ratio);
  }
}

TEST(FrequencyGround, NegativeConductivityIsConvertedOnce) {
  set_ground(0, 10.0, -0.5, wl10);
  std::string text = listing_of([] { ground_setup(); });
  // A negative conductivity gives the imaginary part directly: 0.5 / (59.96 * 29.98) is about
  // 2.781E-04 mhos per metre.
  const double converted = 0.5 / (static_cast<double>(59.96f) * wl10);
  EXPECT_EQ(save.ground_sigma, converted);
  EXPECT_NE(text.find("CONDUCTIVITY= 2.781E-04 MHOS/METER"), std::string::npos);
  // The imaginary part of the permittivity is then the card value.
  EXPECT_NE(text.find("COMPLEX DIELECTRIC CONSTANT= 1.00000E+01-5.00000E-01"), std::string::npos);
  // The stored value is now positive, so a set-up at half the wavelength must take it as a plain
  // conductivity and leave it unchanged.
  data.wavelength = wl10 / 2;
  listing_of([] { ground_setup(); });
  EXPECT_EQ(save.ground_sigma, converted);
}

TEST(FrequencyGround, SommerfeldGridIsReadOnceAndMustMatch) {
  auto dir = make_temp_dir();
  set_ground(2, 10.0, 0.01, wl10);
  const cplx eps = ground_permittivity(10.0, 0.01, wl10);
  ggrid_block g = good_grid(eps * cplx(1.0005, 0.0));  // within the 0.1 % allowed
  write_grid(dir, &g, sizeof g);
  std::string text = setup_in(dir);
  EXPECT_NE(text.find("FINITE GROUND.  SOMMERFELD SOLUTION\r\n"), std::string::npos);
  EXPECT_EQ(std::memcmp(&ggrid, &g, sizeof g), 0);
  // The image factor comes from the requested permittivity, not from the slightly different one in
  // the file.
  EXPECT_EQ(gnd.image_factor, (eps - 1.0) / (eps + 1.0));
  // A second frequency does not read the file again.
  std::filesystem::remove(dir / "GRIDEX.ZOR");
  // The requested imaginary part grows by only 0.01 %, so the held grid still matches. With the
  // file gone, an attempt to open it would stop the run.
  data.wavelength = wl10 * 1.0001;
  text = setup_in(dir);
  EXPECT_NE(text.find("SOMMERFELD SOLUTION"), std::string::npos);
  // Far enough away the permittivity differs by 0.1 % or more: the run stops.
  data.wavelength = wl10 * 1.01;
  // The imaginary part moves from -17.976 to about -18.156, some 0.8 % away from the grid's value.
  // The child inherits the loaded grid, so the stop comes from the comparison and not from the
  // absent file.
  text = stopped_setup(dir);
  EXPECT_NE(text.find("\r\n ERROR IN GROUND PARAMETERS -\r\n COMPLEX DIELECTRIC CONSTANT FROM "
                      "FILE IS 1.00050E+01-1.79850E+01\r\n                                "
                      "REQUESTED 1.00000E+01-1.81558E+01\r\n"),
            std::string::npos);
  EXPECT_EQ(text.find("SOMMERFELD SOLUTION"), std::string::npos);
  unit_close_all();
  std::filesystem::remove_all(dir);
}

TEST(FrequencyGround, BadGridFilesStopTheRun) {
  // Without conductivity the permittivity is 10 with no imaginary part. The grids are made for the
  // same ground that is requested below, so a mismatch cannot be what stops a case.
  const cplx eps = ground_permittivity(10.0, 0.0, 1.0);
  const struct {
    const char* what;
    void (*spoil)(ggrid_block&);
    // Added to the record length in both length words: -8 drops the last eight bytes of the block,
    // 8 appends eight zero bytes.
    int length_change;
  } cases[] = {
      {"short record", [](ggrid_block&) {}, -8},
      {"long record", [](ggrid_block&) {}, 8},
      {"no distance points", [](ggrid_block& g) { g.grid_nx[1] = 0; }, 0},
      {"fewer angle points than a cell", [](ggrid_block& g) { g.grid_ny[2] = 3; }, 0},
      {"origin not a number", [](ggrid_block& g) { g.grid_x0[2] = NAN; }, 0},
      {"too many distance points", [](ggrid_block& g) { g.grid_nx[1] = 12; }, 0},
      {"too many angle points", [](ggrid_block& g) { g.grid_ny[2] = 6; }, 0},
      {"negative angle points", [](ggrid_block& g) { g.grid_ny[3] = -1; }, 0},
      {"zero step", [](ggrid_block& g) { g.grid_dx[2] = 0.0; }, 0},
      {"infinite step", [](ggrid_block& g) { g.grid_dx[3] = INFINITY; }, 0},
      {"step not a number", [](ggrid_block& g) { g.grid_dy[1] = NAN; }, 0},
      {"permittivity not a number", [](ggrid_block& g) { g.grid_eps = cplx(NAN, 0.0); }, 0},
      {"infinite permittivity", [](ggrid_block& g) { g.grid_eps = cplx(1.0, INFINITY); }, 0},
      {"grid value not a number",
       [](ggrid_block& g) { g.grid_region2(3, 2, 4) = cplx(0.5, NAN); }, 0},
      {"infinite grid value", [](ggrid_block& g) { g.grid_region1(1, 1, 1) = -INFINITY; }, 0},
      {"last grid value not a number",
       [](ggrid_block& g) { g.grid_region3(9, 8, 4) = cplx(NAN, 0.0); }, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto dir = make_temp_dir();
    set_ground(2, 10.0, 0.0, 1.0);
    // The eight spare bytes keep the long record inside the buffer when it is written.
    std::vector<unsigned char> bytes(sizeof(ggrid_block) + 8, 0);
    ggrid_block g = good_grid(eps);
    c.spoil(g);
    std::memcpy(bytes.data(), &g, sizeof g);
    write_grid(dir, bytes.data(), static_cast<std::uint32_t>(sizeof g + c.length_change));
    const std::string text = stopped_setup(dir);
    EXPECT_NE(text.find(" ERROR READING SOMMERFELD GROUND FILE - GRIDEX.ZOR\r\n"),
              std::string::npos);
    EXPECT_EQ(ggrid.grid_nx[1], 0);
    std::filesystem::remove_all(dir);
  }
  // A length word far beyond the file is refused before anything is read.
  auto dir = make_temp_dir();
  set_ground(2, 10.0, 0.0, 1.0);
  {
    std::ofstream out(dir / "GRIDEX.ZOR", std::ios::binary);
    // The file holds just 12 bytes, this word and eight characters, with no closing length word.
    const std::uint32_t huge = 0xFFFFFFFFu;
    out.write(reinterpret_cast<const char*>(&huge), 4);
    out.write("abcdefgh", 8);
  }
  EXPECT_NE(stopped_setup(dir).find(" ERROR READING SOMMERFELD GROUND FILE - GRIDEX.ZOR\r\n"),
            std::string::npos);
  std::filesystem::remove_all(dir);
  // The good grid passes the same check; a missing file has its own message.
  EXPECT_TRUE(grid_record_valid(good_grid(eps)));
  // The new directory is left empty, so opening the file fails and the message says OPENING
  // instead of READING.
  dir = make_temp_dir();
  set_ground(2, 10.0, 0.0, 1.0);
  EXPECT_NE(stopped_setup(dir).find(" ERROR OPENING SOMMERFELD GROUND FILE - GRIDEX.ZOR\r\n"),
            std::string::npos);
  std::filesystem::remove_all(dir);
}
