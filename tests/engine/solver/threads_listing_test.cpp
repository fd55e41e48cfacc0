// The engine program gives the same listing on one thread and on eight, for
// a table of decks from one unknown to over a thousand: wires with
// junctions and the extended kernel, loads, patches joined to wires,
// reflected and rotated structures, perfect, reflecting and Sommerfeld
// grounds, networks, near fields, a matrix out of core, new wires on a
// structure read from its Green's function file, integration-limit
// warnings and a small pivot. Only the clock readings (run identifier and
// timing lines) may differ.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/model/deck_fixture.h"

namespace {

// The listing without the lines that hold clock readings.
std::string without_clock_lines(const std::string& listing) {
  std::string kept;
  for (const std::string& l : deck_test::listing_lines(listing)) {
    if (l.find("Run ID") != std::string::npos || l.find(" SEC.,  FACTOR=") != std::string::npos ||
        l.find(" RUN TIME =") != std::string::npos || l.find(" TIME TAKEN ") != std::string::npos)
      continue;
    kept += l + "\n";
  }
  return kept;
}

// Runs VRX1500 on the deck with OMP_NUM_THREADS=threads, after gridex with
// grid_args when they are given; the listing, with the exit status appended.
std::string run_with_threads(const std::string& deck, const std::string& grid_args, int threads) {
  const std::filesystem::path dir = deck_test::make_temp_dir();
  deck_test::write_file(dir / "INFILE.DAT", "D.ZOR\r\nD.OUT\r\n");
  deck_test::write_file(dir / "D.ZOR", deck);
  const std::string grid =
      grid_args.empty() ? "" : "'" GRIDEX_PATH "' " + grid_args + " > /dev/null && ";
  const std::string cmd = "cd '" + dir.string() + "' && " + grid +
                          "OMP_NUM_THREADS=" + std::to_string(threads) +
                          " '" VRX1500_PATH "' > /dev/null 2>&1";
  const int rc = std::system(cmd.c_str());
  std::string listing = deck_test::read_file(dir / "D.OUT");
  std::filesystem::remove_all(dir);
  return listing + "status " + std::to_string(WIFEXITED(rc) ? WEXITSTATUS(rc) : -1);
}

// Cards as deck lines (CR LF).
std::string deck_of(const std::vector<std::string>& cards) {
  std::string d;
  for (const std::string& c : cards) d += c + "\r\n";
  return d;
}

// A square grid of 70 groups of three thin crossing wires with a patch
// beside each: many integrations stop at the step limit, in many columns
// and at the near-field points on the crossings.
std::vector<std::string> crossing_wires() {
  std::vector<std::string> c = {"CM CROSSING THIN WIRES", "CE"};
  auto x = [](double v) { return std::to_string(v); };
  for (int g = 0; g < 70; ++g) {
    const double d = 0.2 * g;
    const std::string t = std::to_string(3 * g + 1), t2 = std::to_string(3 * g + 2),
                      t3 = std::to_string(3 * g + 3);
    c.push_back("GW " + t + ",1," + x(d - .05) + ",0.,0.," + x(d + .05) + ",0.,0.,1.E-7");
    c.push_back("GW " + t2 + ",1," + x(d) + ",-.03,0.," + x(d) + ",.03,0.,1.E-7");
    c.push_back("GW " + t3 + ",1," + x(d + .004) + ",.002,-.04," + x(d + .004) + ",.002,.04,1.E-7");
  }
  for (int g = 0; g < 70; ++g)
    c.push_back("SP 0,0," + x(0.2 * g + .02) + ",1.E-9,0.,0.,-90.,.0025");
  c.insert(c.end(), {"GE", "EX 0,1,1,0,1.,0.", "FR 0,1,0,0,299.8", "RP 0,1,1,1000,90.,0.,0.,0.",
                     "XQ", "NE 0,70,1,1,0.,0.,0.,.2,0.,0.", "EN"});
  return c;
}

// A wire crossed by 60 pairs of coincident patches: a singular matrix.
std::vector<std::string> coincident_patches() {
  std::vector<std::string> c = {"CM COINCIDENT PATCHES", "CE", "GW 1,200,0.,0.,-1.,0.,0.,1.,.001"};
  for (int g = 0; g < 60; ++g) {
    const std::string sp = "SP 0,0," + std::to_string(0.5 + 0.1 * (g % 10)) + ",0.," +
                           std::to_string(-1 + 0.3 * (g / 10)) + ",0.,0.,.001";
    c.push_back(sp);
    c.push_back(sp);
  }
  c.insert(c.end(), {"GE", "EX 0,1,100,0,1.,0.", "FR 0,1,0,0,299.8", "RP 0,1,1,1000,90.,0.,0.,0.",
                     "XQ", "EN"});
  return c;
}

const std::string pattern = "RP 0,5,4,1000,0.,0.,20.,45.";

TEST(ThreadedEngine, ListingsOfOneAndEightThreadsAgree) {
  struct Case {
    const char* name;
    std::vector<std::string> cards;
    std::string grid_args = "";  // gridex arguments of a Sommerfeld ground
  };
  const Case cases[] = {
      {"one segment",
       {"CM ONE", "CE", "GW 1,1,0.,0.,-.05,0.,0.,.05,.001", "GE", "EX 0,1,1,0,1.,0.",
        "FR 0,1,0,0,299.8", pattern, "XQ", "EN"}},
      {"51-segment dipole",
       {"CM DIPOLE", "CE", "GW 1,51,0.,0.,-.25,0.,0.,.25,.00001", "GE", "EX 0,1,26,0,1.,0.",
        "FR 0,1,0,0,299.79564,0.", "RP 0,1,1,1001,90.,0.,0.,0.,1000.", "XQ", "EN"}},
      {"600 segments: junctions, helix, arc, extended kernel",
       {"CM JUNCTIONS", "CE", "GW 1,200,0.,0.,-1.,0.,0.,1.,.001", "GW 2,100,0.,0.,0.,1.,0.,0.,.001",
        "GW 3,100,0.,0.,0.,-1.,0.,0.,.001", "GH 4,100,5.,.2,.1,.1,.1,.1,.001",
        "GA 5,100,1.5,0.,180.,.002", "GE", "EK", "EX 0,1,100,0,1.,0.", "FR 0,1,0,0,299.8", pattern,
        "XQ", "EN"}},
      {"two dipoles, KH distance and a transmission line",
       {"CM LINE", "CE", "GW 1,121,0.,0.,-.25,0.,0.,.25,.001", "GW 2,121,.3,0.,-.25,.3,0.,.25,.001",
        "GE", "KH 0,0,0,0,.2", "EX 0,1,61,0,1.,0.", "TL 1,30,2,30,75.,.37,0.,0.,0.,0.",
        "FR 0,1,0,0,299.8", pattern, "XQ", "EN"}},
      {"loaded wire (conductivity and a series circuit) with near fields",
       {"CM LOADED", "CE", "GW 1,300,0.,0.,-1.5,0.,0.,1.5,.001", "GE", "LD 5,1,1,300,5.8E7",
        "LD 0,1,150,152,50.,1.E-6,1.E-12", "EX 0,1,150,0,1.,0.", "FR 0,1,0,0,299.8",
        "NE 0,10,10,1,-.5,-.5,1.,.1,.1,0.", "NH 0,10,1,10,-.5,0.,-1.,.1,0.,.2", pattern, "XQ",
        "EN"}},
      {"monopole over perfect ground",
       {"CM MONOPOLE", "CE", "GW 1,150,0.,0.,0.,0.,0.,.75,.001", "GE 1", "GN 1", "EX 0,1,1,0,1.,0.",
        "FR 0,1,0,0,299.8", pattern, "XQ", "EN"}},
      {"dipole over a reflecting ground, two frequencies",
       {"CM GROUND", "CE", "GW 1,141,0.,0.,.2,0.,.3,1.7,.001", "GE 0", "GN 0,0,0,0,10.,.01",
        "EX 0,1,71,0,1.,0.", "FR 0,2,0,0,290.,10.", pattern, "XQ", "EN"}},
      {"wires over the Sommerfeld/Norton ground",
       {"CM SOMMERFELD", "CE", "GW 1,300,0.,0.,.1,0.,0.,3.,.001",
        "GW 2,100,.5,0.,.05,1.5,0.,.05,.001", "GW 3,60,-1.,-.3,.02,-1.,.3,.9,.001", "GE 1",
        "GN 2,0,0,0,10.,.01", "EX 0,1,150,0,1.,0.", "FR 0,1,0,0,299.8", pattern, "XQ",
        "NE 0,6,1,6,.2,0.,.1,.3,0.,.3", "NH 0,6,1,6,.2,0.,.1,.3,0.,.3", "EN"},
       "10 0.01 299.8"},
      {"plate with a monopole at a patch centre",
       {"CM PLATE", "CE", "SM 8,8,-.5,-.5,0.,.5,-.5,0.", "SC 0,0,.5,.5,0.",
        "GW 1,10,.0625,.0625,0.,.0625,.0625,.25,.001", "GE", "EX 0,1,1,0,1.,0.", "FR 0,1,0,0,299.8",
        pattern, "XQ", "EN"}},
      {"600 unknowns of patches and wires",
       {"CM PATCHES", "CE", "SM 15,15,-.5,-.5,0.,.5,-.5,0.", "SC 0,0,.5,.5,0.",
        "GW 1,150,0.,0.,.05,0.,0.,.8,.001", "GE", "EX 0,1,1,0,1.,0.", "FR 0,1,0,0,299.8", pattern,
        "XQ", "EN"}},
      {"patch box and wire reflected twice, over perfect ground",
       {"CM BOX", "CE", "SM 6,6,0.,0.,.1,.3,0.,.1", "SC 0,0,.3,.3,.1",
        "GW 1,30,.025,.025,.1,.025,.025,.4,.001", "GX 1,110", "GE 1", "GN 1", "EX 0,1,1,0,1.,0.",
        "EX 0,2,3,0,.5,.2", "FR 0,1,0,0,299.8", pattern, "XQ", "EN"}},
      {"rotated array of four",
       {"CM ROTATION", "CE", "GW 1,100,.3,0.,-.23,.3,0.,.23,.001", "GR 1,4", "GE",
        "EX 0,1,50,0,1.,0.", "FR 0,1,0,0,299.8", pattern, "XQ", "EN"}},
      {"plate and wire out of core, the second block from a patch's second equation",
       {"CM FILE STORAGE", "CE", "SM 20,15,-1.,-.75,0.,1.,-.75,0.", "SC 0,0,1.,.75,0.",
        "GW 1,461,.05,0.,0.,.05,0.,4.6,.001", "GE", "WG", "EX 0,1,1,0,1.,0.", "FR 0,1,0,0,299.8",
        "RP 0,3,2,1000,0.,0.,45.,90.", "EN"}},
      {"a wire joined to a structure read back from its Green's function file",
       {"CM SAVED", "CE", "GW 1,300,0.,0.,-1.5,0.,0.,1.5,.001", "GE 0", "FR 0,1,0,0,299.8", "WG",
        "NX", "CM READ", "CE", "GF", "GW 2,200,0.,0.,1.5,1.,0.,1.5,.001", "GE 0",
        "EX 0,1,150,0,1.,0.", pattern, "XQ", "EN"}},
      {"crossing thin wires: integration-limit warnings", crossing_wires()},
      {"coincident patches: a small pivot", coincident_patches()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string deck = deck_of(c.cards);
    const std::string one = run_with_threads(deck, c.grid_args, 1),
                      eight = run_with_threads(deck, c.grid_args, 8);
    ASSERT_NE(one.find("\r\n RUN TIME ="), std::string::npos) << one.substr(0, 3000);
    EXPECT_EQ(without_clock_lines(one), without_clock_lines(eight));
  }
}

}  // namespace
