// The numerical Green's function file: its records as written for wires,
// loads, symmetric sections and patches and restored by reading them back;
// WG in one run and GF in the next reproducing the currents and impedance in
// every storage case; the summary box; the saved wavelength; and the
// refusals of files that are missing, short, corrupt, too large or hold values
// that are not numbers, and of a file that cannot be written.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "blocks.h"
#include "deck_fixture.h"
#include "model/ngf_file.h"
#include "units.h"

namespace fs = std::filesystem;
using deck_test::listing_lines;
using deck_test::read_file;
using deck_test::write_file;

namespace {

// Data lengths of the framed records of a file, in order.
std::vector<std::uint32_t> record_lengths(const fs::path& file) {
  const std::string bytes = read_file(file);
  std::vector<std::uint32_t> lengths;
  std::size_t at = 0;
  while (at + 8 <= bytes.size()) {
    std::uint32_t n = 0;
    std::memcpy(&n, bytes.data() + at, 4);
    lengths.push_back(n);
    at += 8 + static_cast<std::size_t>(n);
  }
  EXPECT_EQ(at, bytes.size());
  return lengths;
}

// Runs the program on a deck in dir, where the files of earlier runs stay;
// returns the listing and the exit status.
std::string run_in(const fs::path& dir, const std::string& program, const std::string& deck,
                   int& status, const std::string& shell_prefix = "") {
  write_file(dir / "INFILE.DAT", "D.ZOR\r\nD.OUT\r\n");
  write_file(dir / "D.ZOR", deck);
  const std::string cmd = "cd '" + dir.string() + "' && " + shell_prefix + "'" + program +
                          "' > console.txt 2>&1";
  const int rc = std::system(cmd.c_str());
  status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  return read_file(dir / "D.OUT");
}

// A deck of comment, geometry and control cards separated by "/".
std::string deck(const std::string& cards) {
  return "CM GREEN'S FUNCTION TEST\r\nCE\r\n" + deck_test::deck_lines(cards);
}

// The results of a listing: from the input parameters to the run time,
// without the card echoes.
std::vector<std::string> results(const std::string& listing) {
  std::vector<std::string> out;
  bool in = false;
  for (const std::string& l : listing_lines(listing)) {
    if (l.find("ANTENNA INPUT PARAMETERS") != std::string::npos) in = true;
    if (l.find(" RUN TIME =") != std::string::npos) break;
    if (in && l.find("***** DATA CARD NO.") == std::string::npos) out.push_back(l);
  }
  return out;
}

// The line of the summary box that begins with `head`.
std::string box_line(const std::string& listing, const std::string& head) {
  for (const std::string& l : listing_lines(listing))
    if (l.rfind(head, 0) == 0) return l;
  return "";
}

// A temporary directory removed at the end.
struct TempDir {
  fs::path path = deck_test::make_temp_dir();
  ~TempDir() {
    std::error_code ec;
    fs::permissions(path, fs::perms::owner_all, ec);
    fs::remove_all(path, ec);
  }
};

// Clears every block that the file writes or restores.
void clear_blocks() {
  data = data_block{};
  angl = angl_block{};
  matpar = matpar_block{};
  smat = smat_block{};
  zload = zload_block{};
  gnd = gnd_block{};
  ggrid = ggrid_block{};
  save = save_block{};
  csave = csave_block{};
  data.patch_slot_base = slot_limit;
}

// The frequency whose wavelength, as the frequency loop forms it from
// 299.8 (single precision widened), is 0.5 m exactly.
const double half_metre_mhz = 2.0 * static_cast<double>(299.8f);

// A small structure as the frequency loop leaves it (centres, lengths and
// directions in wavelengths), factored in core: nseg segments in sections of
// nseg/sections, npatch patches, loads when asked for.
void make_structure(int nseg, int npatch, int sections, bool loads, int ground_type) {
  clear_blocks();
  data.wavelength = 0.5;
  save.frequency_mhz = half_metre_mhz;
  data.seg_count = nseg;
  data.sym_seg_count = nseg / sections;
  data.patch_count = npatch;
  data.sym_patch_count = npatch / sections;
  data.symmetry_kind = sections > 1 ? 1 : 0;
  for (int i = 1; i <= nseg; ++i) {
    data.seg_x[i] = 0.1 * i;
    data.seg_y[i] = -0.2 * i;
    data.seg_z[i] = 0.3 + i;
    data.seg_length[i] = 0.05;
    data.seg_radius[i] = 0.001 * i;
    data.seg_dir_x[i] = 0.6;
    data.seg_dir_y[i] = 0.0;
    angl.seg_dir_z[i] = 0.8;
    data.end1_link[i] = i - 1;
    data.end2_link[i] = i < nseg ? i + 1 : 0;
    data.tag_number[i] = 7;
  }
  for (int k = 1; k <= npatch; ++k) {
    const int s = patch_slot(k);
    patch_x(s) = k;
    patch_y(s) = 2.0 * k;
    patch_z(s) = 3.0 * k;
    patch_area(s) = 0.01 * k;
    patch_t1_x(s) = 1.0;
    patch_t1_y(s) = 0.0;
    patch_t1_z(s) = 0.0;
    set_patch_t2_x(s, 0.0);
    set_patch_t2_y(s, 1.0);
    set_patch_t2_z(s, 0.5 * k);
    patch_sign(s) = k % 2 == 0 ? -1.0 : 1.0;
  }
  if (loads) {
    zload.load_count = 2;
    for (int i = 1; i <= nseg; ++i) zload.load_impedance[i] = cplx(i, -i);
  }
  gnd.ground_terms = ground_type < 0 ? 1 : 2;
  gnd.ground_type = ground_type < 0 ? 0 : ground_type;
  save.ground_eps = 4.0;
  save.ground_sigma = 0.001;
  if (ground_type == 2) {
    for (int r = 1; r <= 3; ++r) {
      ggrid.grid_nx[r] = 4;
      ggrid.grid_ny[r] = 5;
      ggrid.grid_dx[r] = 0.5;
      ggrid.grid_dy[r] = 0.25;
    }
    ggrid.grid_eps = cplx(4.0, -1.0);
  }
  const int n = nseg + 2 * npatch, ns = n / sections;
  matpar.matrix_case = sections > 1 ? 2 : 1;
  matpar.block_count = 1;
  matpar.block_columns = matpar.last_block_columns = ns;
  matpar.matrix_words = ns * n;
  for (int i = 1; i <= ns * n; ++i) cmb.matrix_store[i] = cplx(i, 0.5 * i);
  for (int i = 1; i <= n; ++i) save.pivot_rows[i] = (i - 1) % ns + 1;
  if (sections > 1) {
    smat.sym_transform(1, 1) = 1.0;
    smat.sym_transform(1, 2) = smat.sym_transform(2, 1) = 1.0;
    smat.sym_transform(2, 2) = -1.0;
  }
  save.comment_count = 2;
  set_comment_word(1, 1, "SAVE");
  set_comment_word(19, 2, "LAST");
}

}  // namespace

TEST(NgfFile, RecordsAreWrittenAndRestored) {
  struct Case {
    const char* what;
    int nseg, npatch, sections;
    bool loads;
    int ground_type;  // -1 free space
    std::vector<std::uint32_t> lengths;
  };
  const Case cases[] = {
      {"wires only", 3, 0, 1, false, -1, {88, 72, 72, 48, 24, 12, 32, 772, 144}},
      {"with loads", 3, 0, 1, true, -1, {88, 72, 72, 48, 24, 12, 48, 32, 772, 144}},
      {"two symmetric sections", 4, 0, 2, false, -1, {88, 96, 96, 64, 32, 16, 32, 64, 776, 128}},
      {"patches over the Sommerfeld ground", 0, 2, 1, false, 2,
       {88, 48, 48, 32, 32, 16, 32, 17224, 776, 256}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const fs::path here = fs::current_path();
    fs::current_path(dir.path);
    ASSERT_TRUE(unit_open(3, "L.OUT", OpenMode::Replace));
    make_structure(c.nseg, c.npatch, c.sections, c.loads, c.ground_type);
    const data_block written = data;
    const angl_block written_angl = angl;
    const int words = matpar.matrix_words;
    gfout();
    unit_close(20);
    EXPECT_EQ(record_lengths("NGF2D.ZOR"), c.lengths);

    clear_blocks();
    cmb.matrix_store[1] = 0.0;
    gfil(0);
    unit_close_all();
    fs::current_path(here);

    const double wl = 0.5;
    EXPECT_EQ(data.seg_count, c.nseg);
    EXPECT_EQ(data.ngf_seg_count, c.nseg);
    EXPECT_EQ(data.first_new_seg, c.nseg + 1);
    EXPECT_EQ(data.ngf_patch_count, c.npatch);
    EXPECT_EQ(data.first_new_patch, c.npatch + 1);
    EXPECT_EQ(save.frequency_mhz, half_metre_mhz);
    EXPECT_EQ(gnd.ground_terms, c.ground_type < 0 ? 1 : 2);
    for (int i = 1; i <= c.nseg; ++i) {
      // End points in metres: centre -+ half length along the direction.
      const double h = 0.5 * wl * written.seg_length[i];
      EXPECT_DOUBLE_EQ(data.seg_x[i], wl * written.seg_x[i] - h * 0.6);
      EXPECT_DOUBLE_EQ(data.seg_z[i], wl * written.seg_z[i] - h * 0.8);
      EXPECT_DOUBLE_EQ(data.seg_length[i], wl * written.seg_x[i] + h * 0.6);
      EXPECT_DOUBLE_EQ(data.seg_dir_y[i], wl * written.seg_z[i] + h * 0.8);
      EXPECT_DOUBLE_EQ(data.seg_radius[i], wl * written.seg_radius[i]);
      EXPECT_EQ(data.end2_link[i], written.end2_link[i]);
      EXPECT_EQ(data.tag_number[i], 7);
      EXPECT_EQ(zload.load_impedance[i], c.loads ? cplx(i, -i) : cplx(0.0));
    }
    EXPECT_EQ(zload.ngf_load_count, c.loads ? 2 : 0);
    for (int k = 1; k <= c.npatch; ++k) {
      const int s = patch_slot(k);
      EXPECT_EQ(patch_y(s), wl * written.seg_y[s]);
      EXPECT_EQ(patch_area(s), wl * wl * written.seg_radius[s]);
      EXPECT_EQ(patch_t2_z(s), 0.5 * k);
      EXPECT_EQ(patch_sign(s), written_angl.seg_dir_z[s]);
    }
    EXPECT_EQ(matpar.matrix_words, words);
    EXPECT_EQ(cmb.matrix_store[1], cplx(1.0, 0.5));
    EXPECT_EQ(cmb.matrix_store[words], cplx(words, 0.5 * words));
    if (c.sections > 1) {
      EXPECT_EQ(smat.sym_transform(2, 2), cplx(-1.0));
    }
    EXPECT_EQ(save.pivot_rows[c.nseg + 2 * c.npatch], (c.nseg + 2 * c.npatch - 1) %
                                                          ((c.nseg + 2 * c.npatch) / c.sections) + 1);
    EXPECT_EQ(save.comment_count, 2);
    EXPECT_EQ(comment_word(1, 1), "SAVE");
    EXPECT_EQ(comment_word(19, 2), "LAST");
    if (c.ground_type == 2) {
      EXPECT_EQ(ggrid.grid_eps, cplx(4.0, -1.0));
    }
  }
}

// Per storage case: the structure saved by WG with its factors (and loads)
// and read back by GF in a second run, which solves with the saved factors
// (no fill) and gives the same input parameters, currents, power budget and
// pattern.
TEST(NgfFile, ReadingBackReproducesTheSavedRun) {
  struct Case {
    int matrix_case;
    const char* geometry;  // geometry cards ending with GE
    const char* control;   // cards of the saved run before WG
    const char* ex;
  };
  const Case cases[] = {
      {1, "GW 1,21,0.,0.,.05,0.,0.,.55,.001/GE 0", "GN 1/LD 0,1,4,6,50.,1E-8", "EX 0,1,11,0,1.,0."},
      {2, "GW 1,10,.1,0.,-.25,.1,0.,.25,.001/GX 1,100/GE 0", "", "EX 0,1,5,0,1.,0."},
      {3, "GW 1,60,0.,0.,-.5,0.,0.,.5,.001/GE 0", "LD 4,0,0,0,2.,3.", "EX 0,1,30,0,1.,0."},
      {4, "GW 1,4,.5,0.,-.1,.5,0.,.1,.001/SM 4,4,.8,-.1,-.1,.8,.1,-.1/SC 0,0,.8,.1,.1/GR 1,3/GE 0",
       "", "EX 0,1,2,0,1.,0."},
      {5,
       "GW 1,4,.3,0.,-.1,.3,0.,.1,.001/SM 5,4,.6,-.125,-.1,.6,.125,-.1/SC 0,0,.6,.125,.1/"
       "GX 1,100/GE 0",
       "", "EX 0,1,2,0,1.,0."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "case " << c.matrix_case);
    TempDir dir;
    const std::string control = std::string(c.control).empty() ? "" : std::string(c.control) + "/";
    int status = -1;
    const std::string saved =
        run_in(dir.path, VRX60_PATH,
               deck(std::string(c.geometry) + "/" + control + "WG/" + c.ex +
                    "/RP 0,2,2,1000,30.,0.,60.,90./EN"),
               status);
    ASSERT_EQ(status, 0) << saved;
    const std::string read =
        run_in(dir.path, VRX60_PATH,
               deck(std::string("GF/GE 0/") + c.ex + "/RP 0,2,2,1000,30.,0.,60.,90./EN"), status);
    ASSERT_EQ(status, 0) << read;
    EXPECT_NE(box_line(read, "     ** N.G.F. MATRIX -  CORE STORAGE =")
                  .find(",  CASE " + std::to_string(c.matrix_case)),
              std::string::npos);
    EXPECT_EQ(read.find("MATRIX TIMING"), std::string::npos);
    EXPECT_NE(read.find(" N.G.F. - NUMBER OF NEW UNKNOWNS IS   0\r\n"), std::string::npos);
    const std::vector<std::string> a = results(saved), b = results(read);
    ASSERT_GT(a.size(), 20u);
    EXPECT_EQ(a, b);
  }
}

TEST(NgfFile, SummaryBoxOfTheSavedRun) {
  TempDir dir;
  int status = -1;
  run_in(dir.path, VRX60_PATH,
         deck("GW 1,4,.3,0.,-.1,.3,0.,.1,.001/SM 5,4,.6,-.125,-.1,.6,.125,-.1/"
              "SC 0,0,.6,.125,.1/GX 1,100/GE 0/GN 0,0,0,0,4.,.001/WG/EN"),
         status);
  ASSERT_EQ(status, 0);
  const std::string read = run_in(dir.path, VRX60_PATH, deck("GF/GE 0/EN"), status);
  ASSERT_EQ(status, 0) << read;
  const std::string stars = "     " + std::string(84, '*');
  const std::string side = "     **" + std::string(80, ' ') + "**";
  const std::vector<std::string> box = {
      stars,
      stars,
      side,
      "     ** NUMERICAL GREEN'S FUNCTION                                                     **",
      "     ** NO. SEGMENTS =   8          NO. PATCHES =  40                                  **",
      "     ** NO. SYMMETRIC SECTIONS =   2                                                   **",
      "     ** N.G.F. MATRIX -  CORE STORAGE =   1760 COMPLEX NUMBERS,  CASE 5                **",
      "     **                   MATRIX SIZE =   3872 COMPLEX NUMBERS                         **",
      "     ** FREQUENCY = 2.99800E+02 MHZ.                                                   **",
      "     ** FINITE GROUND.  REFLECTION COEFFICIENT APPROXIMATION                           **",
      "     ** GROUND PARAMETERS - DIELECTRIC CONSTANT = 4.00000E+00                          **",
      "     **                     CONDUCTIVITY = 1.00000E-03 MHOS/M.                         **",
      side,
      "     **  GREEN'S FUNCTION TEST                                                       **",
      "     **                                                                              **",
      side,
      stars,
      stars,
  };
  const std::vector<std::string> lines = listing_lines(read);
  std::size_t at = 0;
  while (at < lines.size() && lines[at] != stars) ++at;
  ASSERT_LT(at + box.size(), lines.size());
  EXPECT_EQ(std::vector<std::string>(lines.begin() + at, lines.begin() + at + box.size()), box);
  for (std::size_t k = 1; k <= 5; ++k) EXPECT_EQ(lines[at - k], "");
}

// Files that cannot be read or written end the run with a listing line and
// status 1; a file of the other build is read when it fits.
TEST(NgfFile, FilesThatDoNotFitAreRefused) {
  const std::string wire = "GW 1,21,0.,0.,-.25,0.,0.,.25,.001/GE 0";
  const std::string saving = deck(wire + "/WG/EN");
  const std::string read = deck("GF/GE 0/EX 0,1,11,0,1.,0./XQ/EN");
  int status = -1;
  {
    SCOPED_TRACE("missing file");
    TempDir dir;
    const std::string listing = run_in(dir.path, VRX60_PATH, read, status);
    EXPECT_EQ(status, 1);
    EXPECT_NE(listing.find("\r\n ERROR OPENING N.G.F. FILE - NGF2D.ZOR\r\n"), std::string::npos);
  }
  {
    SCOPED_TRACE("a file of the larger build that fits is read");
    TempDir dir;
    run_in(dir.path, VRX1500_PATH, saving, status);
    ASSERT_EQ(status, 0);
    const std::string listing = run_in(dir.path, VRX60_PATH, read, status);
    EXPECT_EQ(status, 0);
    EXPECT_NE(listing.find("ANTENNA INPUT PARAMETERS"), std::string::npos);
  }
  {
    SCOPED_TRACE("more segments than this build holds");
    TempDir dir;
    run_in(dir.path, VRX1500_PATH, deck("GW 1,100,0.,0.,-1.,0.,0.,1.,.001/GE 0/WG/EN"), status);
    ASSERT_EQ(status, 0);
    const std::string listing = run_in(dir.path, VRX60_PATH, read, status);
    EXPECT_EQ(status, 1);
    EXPECT_NE(listing.find("\r\n ERROR - N.G.F. FILE NGF2D.ZOR DOES NOT FIT THIS BUILD (   60 "
                           "SEGMENTS AND PATCHES)\r\n"),
              std::string::npos);
  }
  // Damaged copies of a good file: the line of the record or block read.
  TempDir good;
  run_in(good.path, VRX60_PATH, saving, status);
  ASSERT_EQ(status, 0);
  const std::string bytes = read_file(good.path / "NGF2D.ZOR");
  std::string longer_header = bytes;  // record 1 claims 92 bytes: the frames no longer match
  longer_header[0] = 92;
  std::string bad_links = bytes;  // the first end-1 link of record 5 names segment 99
  const std::size_t rec5 = (8 + 88) + 2 * (8 + 21 * 24) + (8 + 21 * 16) + 4;
  bad_links[rec5] = 99;
  const struct {
    const char* what;
    std::string file;
    const char* line;
  } damaged[] = {
      {"cut in the header", bytes.substr(0, 50),
       " ERROR READING N.G.F. FILE - NGF2D.ZOR - RECORD  1"},
      {"wrong record length", longer_header, " ERROR READING N.G.F. FILE - NGF2D.ZOR - RECORD  1"},
      {"a link outside the structure", bad_links,
       " ERROR READING N.G.F. FILE - NGF2D.ZOR - RECORD  5"},
      {"cut in the matrix", bytes.substr(0, bytes.size() - 100),
       "  EOF ON UNIT 20  NBLKS=   1  NEOF=   206"},
  };
  for (const auto& d : damaged) {
    SCOPED_TRACE(d.what);
    TempDir dir;
    write_file(dir.path / "NGF2D.ZOR", d.file);
    const std::string listing = run_in(dir.path, VRX60_PATH, read, status);
    EXPECT_EQ(status, 1);
    EXPECT_NE(listing.find(std::string("\r\n") + d.line + "\r\n"), std::string::npos) << listing;
    EXPECT_EQ(listing.find("ANTENNA INPUT PARAMETERS"), std::string::npos);
  }
}

// The header the engine writes holds the wavelength formed from its
// frequency as the frequency loop forms it, to the bit, at the default
// frequency, at set and at stepped frequencies; the file is read back.
TEST(NgfFile, SavedWavelengthIsTheSavedFrequencys) {
  const std::string wire = "GW 1,11,0.,0.,-.25,0.,0.,.25,.001/GE 0/";
  for (const char* fr : {"", "FR 0,1,0,0,14.2/", "FR 0,1,0,0,3.7E3/", "FR 0,1,0,0,.0013/",
                         "FR 1,3,0,0,7.1,1.37/EX 0,1,6,0,1./XQ/"}) {
    SCOPED_TRACE(fr);
    TempDir dir;
    int status = -1;
    run_in(dir.path, VRX60_PATH, deck(wire + fr + "WG/EN"), status);
    ASSERT_EQ(status, 0);
    const std::string bytes = read_file(dir.path / "NGF2D.ZOR");
    ASSERT_GT(bytes.size(), 4u + 32u);
    double wavelength = 0.0, frequency = 0.0;
    std::memcpy(&wavelength, bytes.data() + 4 + 16, 8);
    std::memcpy(&frequency, bytes.data() + 4 + 24, 8);
    EXPECT_EQ(wavelength, static_cast<double>(299.8f) / frequency);
    const std::string listing =
        run_in(dir.path, VRX60_PATH, deck("GF/GE 0/EX 0,1,6,0,1./XQ/EN"), status);
    EXPECT_EQ(status, 0);
    EXPECT_NE(listing.find("ANTENNA INPUT PARAMETERS"), std::string::npos);
  }
}

// Every real and complex value read must be a finite number and the saved
// wavelength the saved frequency's: a good file with one value spoilt (in
// the header, the geometry, the grid of the Sommerfeld ground, the matrix
// in storage or on the scratch files) ends the run with the line of its
// record and status 1.
TEST(NgfFile, ValuesThatAreNotNumbersAndAForeignWavelengthAreRefused) {
  const std::string read = deck("GF/GE 0/EX 0,1,11,0,1.,0./XQ/EN");
  int status = -1;
  TempDir sommerfeld, on_files;
  const std::string grid =
      "'" GRIDEX_PATH "' 10 .01 299.8 > /dev/null && ";  // the run's default frequency
  run_in(sommerfeld.path, VRX60_PATH,
         deck("GW 1,21,0.,0.,.05,0.,0.,.55,.001/GE 1/GN 2,0,0,0,10.,.01/WG/EN"), status, grid);
  ASSERT_EQ(status, 0);
  run_in(on_files.path, VRX60_PATH, deck("GW 1,60,0.,0.,-.5,0.,0.,.5,.001/GE 0/WG/EN"), status);
  ASSERT_EQ(status, 0);
  const std::string in_core = read_file(sommerfeld.path / "NGF2D.ZOR");
  const std::string blocks = read_file(on_files.path / "NGF2D.ZOR");
  // Byte offset of the data of record k (0-based, in file order).
  const auto data_at = [](const std::string& bytes, std::size_t k) {
    std::size_t at = 0;
    for (std::size_t i = 0; i < k; ++i) {
      std::uint32_t n = 0;
      std::memcpy(&n, bytes.data() + at, 4);
      at += 8 + n;
    }
    return at + 4;
  };
  const std::vector<std::uint32_t> somm_lengths = record_lengths(sommerfeld.path / "NGF2D.ZOR");
  ASSERT_EQ(somm_lengths.size(), 10u);  // 1 to 6, 13, 14 (the grid), 16 and the matrix
  ASSERT_EQ(somm_lengths[7], 17224u);
  const double nan = std::nan("");
  const double inf = HUGE_VAL;
  double wavelength = 0.0;
  std::memcpy(&wavelength, in_core.data() + 4 + 16, 8);
  const double near_wavelength = wavelength * (1.0 + 1e-9);
  const struct {
    const char* what;
    const std::string& file;
    std::size_t record;  // position in the file
    std::size_t offset;  // of the real in its record's data
    double value;
    const char* line;
  } spoilt[] = {
      {"wavelength not the frequency's", in_core, 0, 16, near_wavelength, "RECORD  1"},
      {"ground permittivity not a number", in_core, 0, 48, nan, "RECORD  1"},
      {"infinite screen length", in_core, 0, 64, inf, "RECORD  1"},
      {"segment centre not a number", in_core, 1, 8 * 20, nan, "RECORD  2"},
      {"infinite segment direction", in_core, 3, 8, -inf, "RECORD  4"},
      {"grid value not a number", in_core, 7, 16 * 500 + 8, nan, "RECORD 14"},
      {"matrix value not a number", in_core, 9, 16 * 200, nan, "RECORD 17"},
      {"infinite matrix value on the scratch files", blocks, record_lengths(on_files.path /
                                                                            "NGF2D.ZOR").size() - 1,
       8, inf, "RECORD 17"},
  };
  for (const auto& c : spoilt) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    std::string bytes = c.file;
    const std::size_t at = data_at(bytes, c.record) + c.offset;
    ASSERT_LT(at + 8, bytes.size());
    std::memcpy(bytes.data() + at, &c.value, 8);
    write_file(dir.path / "NGF2D.ZOR", bytes);
    const std::string listing = run_in(dir.path, VRX60_PATH, read, status);
    EXPECT_EQ(status, 1);
    EXPECT_NE(listing.find(std::string("\r\n ERROR READING N.G.F. FILE - NGF2D.ZOR - ") + c.line +
                           "\r\n"),
              std::string::npos)
        << listing.substr(listing.size() > 1500 ? listing.size() - 1500 : 0);
    EXPECT_EQ(listing.find("ANTENNA INPUT PARAMETERS"), std::string::npos);
  }
  // The good files are read.
  for (const fs::path& dir : {sommerfeld.path, on_files.path}) {
    const std::string listing = run_in(dir, VRX60_PATH, read, status);
    EXPECT_EQ(status, 0) << dir;
    EXPECT_NE(listing.find("ANTENNA INPUT PARAMETERS"), std::string::npos);
  }
}

TEST(NgfFile, AFileThatCannotBeWrittenStopsTheRun) {
  const std::string saving = deck("GW 1,21,0.,0.,-.25,0.,0.,.25,.001/GE 0/WG/EN");
  const std::string written = "NUMERICAL GREEN'S FUNCTION FILE ON TAPE";
  int status = -1;
  {
    SCOPED_TRACE("the name taken by a directory");
    TempDir dir;
    fs::create_directory(dir.path / "NGF2D.ZOR");
    const std::string listing = run_in(dir.path, VRX60_PATH, saving, status);
    EXPECT_EQ(status, 1);
    EXPECT_NE(listing.find("\r\n ERROR OPENING N.G.F. FILE - NGF2D.ZOR\r\n"), std::string::npos);
    EXPECT_EQ(listing.find(written), std::string::npos);
  }
  {
    SCOPED_TRACE("a file-size limit below the file");
    TempDir dir;
    // 300 segments in core: a matrix record of 1.44 MB, the listing far smaller.
    const std::string big = deck("GW 1,300,0.,0.,-2.,0.,0.,2.,.001/GE 0/WG/EN");
    const std::string listing =
        run_in(dir.path, VRX1500_PATH, big, status, "trap '' XFSZ; ulimit -f 800; ");
    EXPECT_EQ(status, 1);
    EXPECT_EQ(listing.find(written), std::string::npos);
  }
  if (geteuid() != 0) {  // the superuser writes into read-only directories
    SCOPED_TRACE("a read-only directory");
    TempDir dir, out;
    write_file(dir.path / "INFILE.DAT", "D.ZOR\r\n" + (out.path / "D.OUT").string() + "\r\n");
    write_file(dir.path / "D.ZOR", saving);
    fs::permissions(dir.path, fs::perms::owner_read | fs::perms::owner_exec);
    const std::string cmd = "cd '" + dir.path.string() + "' && '" + VRX60_PATH + "' > /dev/null";
    const int rc = std::system(cmd.c_str());
    EXPECT_EQ(WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, 1);
    const std::string listing = read_file(out.path / "D.OUT");
    EXPECT_NE(listing.find("\r\n ERROR OPENING N.G.F. FILE - NGF2D.ZOR\r\n"), std::string::npos);
  }
}
