// Every run of the engine program ends, and a run that fails says so: decks
// that once never ended or ran on with numbers that are not numbers, listing
// writes that fail under a file-size limit and on a full filesystem, and
// input that would cost unbounded memory, each run with a time limit.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>

#include "engine/model/deck_fixture.h"

namespace fs = std::filesystem;
using namespace deck_test;

namespace {

constexpr int time_limit_s = 20;  // every run of these tests ends well within it

// Limits a child run is started under (0: none).
struct run_limits {
  rlim_t file_bytes = 0;
  rlim_t memory_bytes = 0;
};

// What a run of the engine program left.
struct engine_run {
  int status = -1;         // exit status; -1 when killed or signalled
  bool timed_out = false;  // killed at the time limit
  std::string console;     // standard output and error
  std::string listing;
};

// Runs an engine program in dir on the deck and listing that "INFILE.DAT" of
// dir names, under the limits, killing it at the time limit.
engine_run run_in(const fs::path& dir, const run_limits& limits = {},
                  const char* program = VRX60_PATH, const char* listing = "D.OUT") {
  const std::string console = (dir / "console.txt").string();
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(99);
    const int fd = open(console.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(fd, 1);
    dup2(fd, 2);
    rlimit rl{};
    if (limits.file_bytes != 0) {
      rl.rlim_cur = rl.rlim_max = limits.file_bytes;
      setrlimit(RLIMIT_FSIZE, &rl);
    }
    if (limits.memory_bytes != 0) {
      rl.rlim_cur = rl.rlim_max = limits.memory_bytes;
      setrlimit(RLIMIT_AS, &rl);
    }
    execl(program, program, static_cast<char*>(nullptr));
    _exit(98);
  }
  engine_run r;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(time_limit_s);
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      r.timed_out = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (!r.timed_out && WIFEXITED(status)) r.status = WEXITSTATUS(status);
  r.console = read_file(console);
  r.listing = read_file(dir / listing);
  return r;
}

// Runs a deck text in a fresh directory.
engine_run run_deck_limited(const std::string& deck, const run_limits& limits = {}) {
  const fs::path dir = make_temp_dir();
  write_file(dir / "INFILE.DAT", "D.ZOR\r\nD.OUT\r\n");
  write_file(dir / "D.ZOR", deck);
  engine_run r = run_in(dir, limits);
  fs::remove_all(dir);
  return r;
}

// A deck whose listing is large: a dipole and a pattern of 91 by 73 rows.
const std::string long_listing_deck =
    "CM LONG LISTING\r\nCE\r\nGW 1,9,0.,0.,-.25,0.,0.,.25,.001\r\nGE 0\r\n"
    "EX 0,1,5,0,1.\r\nRP 0,91,73,1000,0.,0.,2.,5.\r\nEN\r\n";

// The cards of a deck after its comments, separated by "/".
std::string deck_text(const std::string& cards) { return "CM ENDINGS\r\nCE\r\n" + deck_lines(cards); }

const std::string dipole = "GW 1,5,0.,0.,-.25,0.,0.,.25,.001/GE 0/";
const std::string over_ground = "GW 1,5,0.,0.,.25,0.,0.,.75,.001/GE 1/GN 1/";
const std::string card_error = "CARD ERROR - INVALID NUMBER AT REAL POSITION";
const std::string frequency_error = "DATA CARD ERROR - FREQUENCY OUT OF RANGE AT STEP";
const std::string slot_error = "NUMBER OF WIRE SEGMENTS AND SURFACE PATCHES EXCEEDS DIMENSION LIMIT";
const std::string run_end = " RUN TIME =";

// Sixteen networks on a wire of 40 segments: 32 ports, two more than the
// network system holds.
std::string networks_of_32_ports() {
  std::string cards = "GW 1,40,0.,0.,-1.,0.,0.,1.,.001/GE 0/EX 0,1,40,0,1./";
  for (int k = 1; k <= 16; ++k)
    cards += "NT 1," + std::to_string(2 * k - 1) + ",1," + std::to_string(2 * k) + ",0.,.01/";
  return cards + "XQ/EN";
}

}  // namespace

// Decks that once never ended, ran on with numbers that are not numbers, or
// wrote past the unknowns of the structure: each ends within the time limit
// with its status and its message.
TEST(RunEndings, EveryDeckEndsWithItsStatusAndMessage) {
  const struct {
    const char* what;
    std::string cards;
    int status;
    std::string message;
  } cases[] = {
      {"negative frequency", dipole + "FR 0,1,0,0,-299.8/EX 0,1,3,0,1./XQ/EN", 1,
       frequency_error + "          1\r\n"},
      {"zero frequency", dipole + "FR 0,1,0,0,0./EX 0,1,3,0,1./XQ/EN", 1, frequency_error},
      {"frequency stepped below zero", dipole + "FR 0,3,0,0,100.,-60./EX 0,1,3,0,1./XQ/EN", 1,
       frequency_error + "          3\r\n"},
      {"frequency multiplied past any wavelength",
       dipole + "FR 1,3,0,0,100.,1E200/EX 0,1,3,0,1./XQ/EN", 1, frequency_error + "          3\r\n"},
      {"largest frequency count, stepped below zero at last",
       dipole + "FR 0,2147483647,0,0,100.,-1E-7/EX 0,1,3,0,1./XQ/EN", 1,
       frequency_error + " 1000000001\r\n"},
      {"frequency stepped to zero", dipole + "FR 1,2,0,0,100.,0./EX 0,1,3,0,1./XQ/EN", 1,
       frequency_error + "          2\r\n"},
      {"valid stepped frequencies", dipole + "FR 0,3,0,0,100.,-40./EX 0,1,3,0,1./XQ/EN", 0,
       run_end},
      {"infinite geometry field", "GW 1,5,0.,0.,-.25,0.,0.,1E999,.001/GE 0/EN", 1,
       card_error + " 6"},
      {"geometry field not a number", "GW 1,5,0.,0.,-.25,0.,0.,.25,NAN/GE 0/EN", 1,
       card_error + " 7"},
      {"infinite FR field", dipole + "FR 0,1,0,0,1E999/EN", 1, card_error + " 1"},
      {"infinite EX field", dipole + "EX 0,1,3,0,1E400/XQ/EN", 1, card_error + " 1"},
      {"EX field not a number", dipole + "EX 0,1,3,0,1.,NAN/XQ/EN", 1, card_error + " 2"},
      {"infinite LD field", dipole + "LD 0,1,1,1,-1E999/EN", 1, card_error + " 1"},
      {"infinite GN field", dipole + "GN 0,0,0,0,1E999,.01/EN", 1, card_error + " 1"},
      {"infinite RP field", dipole + "EX 0,1,3,0,1./RP 0,3,1,1000,0.,0.,1E999/EN", 1,
       card_error + " 3"},
      {"NE field not a number", dipole + "EX 0,1,3,0,1./NE 0,1,1,1,0.,0.,INF/EN", 1,
       card_error + " 3"},
      {"load range beyond the structure", dipole + "LD 0,1,9,9,50./EX 0,1,3,0,1./XQ/EN", 1,
       "LOADING DATA CARD ERROR"},
      {"largest GM copy count, empty structure", "GM 0,2147483647/GE 0/EN", 0, run_end},
      {"largest GM copy count", "GW 1,5,0.,0.,-.25,0.,0.,.25,.001/GM 0,2147483647/GE 0/EN", 1,
       slot_error},
      {"largest GR copy count, empty structure", "GR 0,2147483647/GE 0/EN", 0, run_end},
      {"largest GR copy count", "GW 1,5,.1,0.,-.25,.1,0.,.25,.001/GR 0,2147483647/GE 0/EN", 1,
       slot_error},
      {"largest RP theta count below the horizon",
       over_ground + "EX 0,1,3,0,1./RP 0,2147483647,1,1000,100.,0.,0.,0./EN", 0, run_end},
      {"largest RP phi count below the horizon",
       over_ground + "EX 0,1,3,0,1./RP 0,1,2147483647,1000,100.,0.,0.,0./EN", 0, run_end},
      {"largest SP shape: a triangle",
       "SP 0,2147483647,0.,0.,0.,1.,0.,0./SC 0,0,1.,1.,0./GE 0/EN", 0, run_end},
      {"largest SC shape", "SP 0,1,0.,0.,0.,1.,0.,0./SC 0,0,1.,1.,0./SC 0,2147483647,2.,1./GE 0/EN",
       1, " PATCH DATA ERROR"},
      {"source left from the structure before NX",
       "GW 1,9,0.,0.,-.25,0.,0.,.25,.001/GE 0/EX 0,1,8,0,1./NX/CM 2/CE/"
       "GW 1,3,0.,0.,-.25,0.,0.,.25,.001/GE 0/XQ/EN",
       1, "DATA ERROR - VOLTAGE SOURCE ON SEGMENT          8 OF A STRUCTURE OF     3 SEGMENTS"},
      {"slope source left from the structure before NX",
       "GW 1,9,0.,0.,-.25,0.,0.,.25,.001/GE 0/EX 5,1,8,0,1./NX/CM 2/CE/"
       "GW 1,3,0.,0.,-.25,0.,0.,.25,.001/GE 0/XQ/EN",
       1, "DATA ERROR - VOLTAGE SOURCE ON SEGMENT          8"},
      {"patch whose corners coincide", "SP 0,2,0.,0.,0.,1.,0.,0./SC 0,0,1.,0.,0./GE 0/EN", 1,
       " PATCH DATA ERROR\r\n"},
      {"patch corner at the largest number",
       "SP 0,2,0.,1.7E308,0.,.2,.3,0./SC 0,0,.1,.5,0./GE 0/EN", 1, " PATCH DATA ERROR\r\n"},
      {"spiral to no radius over no length", "GH 1,0,1.,0.,.5,.5,0.,0.,.001/GE 0/EN", 1,
       " ERROR -- HELIX CARD DOES NOT DESCRIBE A HELIX\r\n"},
      {"helix of no radius and no spacing", "GH 1,0,0.,1.,0.,0.,0.,0.,.001/GE 0/EN", 1,
       " ERROR -- HELIX CARD DOES NOT DESCRIBE A HELIX\r\n"},
      {"negative RP option field: a normalised table of no gains",
       dipole + "EX 0,1,3,0,1./RP 0,1,1,-2147483648,90.,0.,0.,0.,1000./EN", 0,
       "- - - - NORMALIZED GAIN - - - -\r\n\r\n                                      MAJOR AXIS GAIN"},
      {"more network ports than the network system holds", networks_of_32_ports(), 1,
       " ERROR - - NETWORK ARRAY DIMENSIONS TOO SMALL\r\n"},
      {"source replaced after NX",
       "GW 1,9,0.,0.,-.25,0.,0.,.25,.001/GE 0/EX 0,1,8,0,1./XQ/NX/CM 2/CE/"
       "GW 1,3,0.,0.,-.25,0.,0.,.25,.001/GE 0/EX 0,1,2,0,1./XQ/EN",
       0, run_end},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const engine_run r = run_deck_limited(deck_text(c.cards));
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.status, c.status) << r.console;
    EXPECT_NE(r.listing.find(c.message), std::string::npos) << r.listing.substr(
        r.listing.size() > 2000 ? r.listing.size() - 2000 : 0);
    EXPECT_EQ(r.listing.find("NaN"), std::string::npos);
    EXPECT_EQ(r.listing.find("Inf"), std::string::npos);
  }
}

// Results that come out not finite end the run with status 1 before a row
// shows them: the listing and the console say what is not finite at which
// frequency; values that cannot describe a radial screen are ground-card
// errors (listing only). No listing holds a NaN or an Inf.
TEST(RunEndings, ResultsThatAreNotNumbersStopTheRun) {
  const std::string dipole11 = "GW 1 11 0 0 -.25 0 0 .25 .001/GE 0/FR 0 1 0 0 299.8 0/";
  const std::string monopole = "GW 1 10 0 0 0 0 0 .25 .001/GE 1/FR 0 1 0 0 299.8 0/";
  const std::string at_299 = " NOT FINITE AT FREQUENCY = 2.99800E+02 MHZ";
  const struct {
    const char* what;
    std::string cards;
    std::string line;  // the message line, without its line end
    bool on_console;   // the same text on the console, after a blank line in the listing
  } cases[] = {
      {"frequency of 1E-12 MHz: the source current is zero",
       "GW 1 11 0 0 -.25 0 0 .25 .001/GE 0/FR 0 1 0 0 1E-12 0/EX 0 1 6 0 1 0/XQ/EN",
       " ERROR - INPUT IMPEDANCE IS NOT FINITE AT FREQUENCY = 1.00000E-12 MHZ", true},
      {"conductivity too large for the wavelength",
       monopole + "GN 0 0 0 0 10 1.7E308/EX 0 1 1 0 1 0/XQ/EN",
       " ERROR - COMPLEX DIELECTRIC CONSTANT IS" + at_299, true},
      {"negative radial count", monopole + "GN 0 -3 0 0 10 .01 5 .001/EX 0 1 1 0 1 0/XQ/EN",
       "          GROUND DATA CARD ERROR, NEGATIVE NUMBER OF RADIAL WIRES", false},
      {"negative radial wire radius", monopole + "GN 0 4 0 0 10 .01 5 -1/EX 0 1 1 0 1 0/XQ/EN",
       "          GROUND DATA CARD ERROR, RADIAL WIRE RADIUS NOT POSITIVE", false},
      {"radial wires without thickness over a perfect ground",
       monopole + "GN 1 4 0 0 0 0 5 0/EX 0 1 1 0 1 0/XQ/EN",
       "          GROUND DATA CARD ERROR, RADIAL WIRE RADIUS NOT POSITIVE", false},
      {"series inductance of 1E300 H", dipole11 + "LD 0 1 3 3 0 1E300 0/EX 0 1 6 0 1 0/XQ/EN",
       " ERROR - CURRENTS ARE" + at_299, true},
      {"fixed reactance of 1.7E308 ohms",
       dipole11 + "LD 4 1 3 3 50 1.7E308 0/EX 0 1 6 0 1 0/XQ/EN", " ERROR - CURRENTS ARE" + at_299,
       true},
      {"near-field point at 1E300 m", dipole11 + "EX 0 1 6 0 1 0/NE 0 1 1 1 1E300 0 0 0 0 0/EN",
       " ERROR - NEAR ELECTRIC FIELD IS" + at_299, true},
      {"near magnetic field at 1E300 m", dipole11 + "EX 0 1 6 0 1 0/NH 0 1 1 1 1E300 0 0 0 0 0/EN",
       " ERROR - NEAR MAGNETIC FIELD IS" + at_299, true},
      {"pattern angle stepped past the largest number",
       dipole11 + "EX 0 1 6 0 1 0/RP 0 2 1 0 1E308 0 1.7E308 0/EN",
       " ERROR - RADIATION PATTERN IS" + at_299, true},
      {"impedance table of a plane wave, which has no source",
       dipole + "FR 0,2,0,0,299.8,1./EX 0,1,3,1,1./EX 1,1,1,0,90.,0.,0./XQ/EN",
       " ERROR - INPUT IMPEDANCE IS" + at_299, true},
      {"receiving pattern normalised by no current: the wave is polarised across the wire",
       dipole + "EX 1,2,1,0,0.,0.,0.,0.,0.,0./PT 2,1,3,3/XQ/EN",
       " ERROR - NORMALIZED RECEIVING PATTERN IS" + at_299, true},
      {"average over no solid angle", dipole11 + "EX 0 1 6 0 1 0/RP 0 3 3 1001 0 0 10 0/EN",
       " ERROR - AVERAGE POWER GAIN IS" + at_299, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const engine_run r = run_deck_limited(deck_text(c.cards));
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.status, 1) << r.console;
    const std::string listed = (c.on_console ? "\r\n\r\n" : "\r\n") + c.line + "\r\n";
    EXPECT_NE(r.listing.find(listed), std::string::npos) << r.listing.substr(
        r.listing.size() > 2000 ? r.listing.size() - 2000 : 0);
    EXPECT_EQ(r.console == c.line + "\n", c.on_console) << r.console;
    EXPECT_EQ(r.listing.find("NaN"), std::string::npos);
    EXPECT_EQ(r.listing.find("Inf"), std::string::npos);
    EXPECT_EQ(r.listing.find(run_end), std::string::npos);
  }
}

// Without a source the structure takes no input power: its efficiency is the
// undefined ratio the division gives, printed as NaN in a run that goes on;
// gains against no input power are no result and stop the run.
TEST(RunEndings, NoSourceGivesAnEfficiencyButNoGains) {
  const engine_run budget = run_deck_limited(deck_text(dipole + "XQ/EN"));
  EXPECT_EQ(budget.status, 0) << budget.console;
  EXPECT_NE(budget.listing.find("INPUT POWER   = 0.0000E+00 WATTS\r\n"), std::string::npos);
  EXPECT_NE(budget.listing.find("EFFICIENCY    =    NaN PERCENT\r\n"), std::string::npos);
  EXPECT_EQ(budget.listing.find("NaN"), budget.listing.rfind("NaN"));
  EXPECT_NE(budget.listing.find(run_end), std::string::npos);
  const engine_run pattern = run_deck_limited(deck_text(dipole + "RP 0 3 1 0 0 0 30 0/EN"));
  EXPECT_EQ(pattern.status, 1);
  EXPECT_NE(pattern.listing.find(" ERROR - RADIATION PATTERN IS NOT FINITE AT FREQUENCY = "
                                 "2.99800E+02 MHZ\r\n"),
            std::string::npos);
  EXPECT_EQ(pattern.listing.find("DEGREES  DEGREES\r\n    0.00"), std::string::npos);
}

// A listing that cannot be written in full ends the run with status 1 and
// a console line; the file holds what was written, not padded with NUL bytes.
TEST(ListingWrites, FailUnderAFileSizeLimit) {
  constexpr rlim_t limit = 64 * 1024;
  const engine_run r = run_deck_limited(long_listing_deck, {.file_bytes = limit});
  EXPECT_FALSE(r.timed_out);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.console.find(" ERROR writing file D.OUT"), std::string::npos) << r.console;
  EXPECT_LE(r.listing.size(), limit);
  EXPECT_GT(r.listing.size(), 0u);
  EXPECT_EQ(r.listing.find('\0'), std::string::npos);
}

TEST(ListingWrites, FailOnAFullFilesystem) {
  const fs::path dir = make_temp_dir();
  write_file(dir / "INFILE.DAT", "D.ZOR\r\n'full/D.OUT'\r\n");  // quoted: a slash ends a bare name
  write_file(dir / "D.ZOR", long_listing_deck);
  fs::create_directory(dir / "full");
  // A filesystem of 64 KiB in a mount namespace of its own; the listing is
  // copied out before the namespace, and the filesystem with it, ends.
  write_file(dir / "run.sh",
             "mount -t tmpfs -o size=64k tmpfs full 2>/dev/null || exit 77\n"
             "'" VRX60_PATH "'\nrc=$?\ncp full/D.OUT copied.OUT\nexit $rc\n");
  const std::string cmd =
      "cd '" + dir.string() + "' && unshare -m sh run.sh > console.txt 2>&1";
  const int rc = std::system(cmd.c_str());
  const int status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  const std::string console = read_file(dir / "console.txt");
  const std::string listing = read_file(dir / "copied.OUT");
  fs::remove_all(dir);
  if (status == 77 || console.find("unshare") != std::string::npos)
    GTEST_SKIP() << "no small filesystem can be mounted here: " << console;
  EXPECT_EQ(status, 1);
  EXPECT_NE(console.find(" ERROR writing file full/D.OUT"), std::string::npos) << console;
  EXPECT_GT(listing.size(), 0u);
  EXPECT_LE(listing.size(), 64u * 1024u);
  EXPECT_EQ(listing.find('\0'), std::string::npos);
}

// Input that announces or holds far more than is used costs no more memory
// than what is used: under a limit of 64 MiB of address space a grid file
// announcing a 4 GiB record is refused with its message, and a card line of
// 100 MB is read past beyond its 80 columns.
TEST(BoundedMemory, HugeRecordsAndLinesUnderAMemoryLimit) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer reserves far more address space than the limit";
#endif
  constexpr rlim_t memory = 64u << 20;
  {
    const fs::path dir = make_temp_dir();
    write_file(dir / "INFILE.DAT", "D.ZOR\r\nD.OUT\r\n");
    write_file(dir / "D.ZOR",
               "CM GRID\r\nCE\r\nGW 1,5,0.,0.,1.,0.,0.,1.5,.001\r\nGE 1\r\n"
               "GN 2,0,0,0,10.,.01\r\nEX 0,1,3,0,1.\r\nXQ\r\nEN\r\n");
    write_file(dir / "GRIDEX.ZOR", std::string("\xff\xff\xff\xff", 4) + std::string(64, 'g'));
    const engine_run r = run_in(dir, {.memory_bytes = memory});
    fs::remove_all(dir);
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.listing.find(" ERROR READING SOMMERFELD GROUND FILE - GRIDEX.ZOR\r\n"),
              std::string::npos);
  }
  {
    const std::string junk(100u << 20, '7');
    const engine_run r = run_deck_limited(
        "CM LONG LINE\r\nCE " + junk + "\r\nGW 1,5,0.,0.,-.25,0.,0.,.25,.001" +
            std::string(60, ' ') + junk + "\r\nGE 0\r\nEX 0,1,3,0,1.\r\nXQ\r\nEN\r\n",
        {.memory_bytes = memory});
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.status, 0) << r.console;
    EXPECT_NE(r.listing.find("ANTENNA INPUT PARAMETERS"), std::string::npos);
    EXPECT_NE(r.listing.find(" RUN TIME ="), std::string::npos);
  }
}

// Storage that cannot be had at any point of a run, from the file buffers of
// the start-up on, ends it with the out-of-memory line and status 1: in the
// listing once it is open, on the console before. Address-space limits from
// 1 MiB up in steps smaller than a file buffer; below some limit the C
// runtime cannot start the program at all (a signal, or its own status 127,
// before any file is made).
TEST(BoundedMemory, EveryAllocationFailureSaysSo) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer reserves far more address space than the limit";
#endif
  const std::string message = "ERROR - NOT ENOUGH MEMORY FOR THIS RUN";
  constexpr int runtime_failed = 127;  // the C runtime's start-up could not be done
  int in_listing = 0, on_console = 0, completed = 0;
  for (rlim_t limit = 1u << 20; limit <= 8u << 20 && completed < 4; limit += 64u << 10) {
    SCOPED_TRACE(std::to_string(limit >> 10) + " KiB");
    const fs::path dir = make_temp_dir();
    write_file(dir / "INFILE.DAT", "D.ZOR\r\nD.OUT\r\n");
    write_file(dir / "D.ZOR", long_listing_deck);
    const engine_run r = run_in(dir, {.memory_bytes = limit});
    const bool listing_made = fs::exists(dir / "D.OUT");
    EXPECT_FALSE(fs::exists(dir / "fort.3"));
    fs::remove_all(dir);
    EXPECT_FALSE(r.timed_out);
    if (r.status == -1 || r.status == runtime_failed) {
      EXPECT_FALSE(listing_made) << r.status << " after the start-up: " << r.console;
    } else if (r.status == 0) {
      EXPECT_NE(r.listing.find(run_end), std::string::npos);
      ++completed;
    } else {
      EXPECT_EQ(r.status, 1);
      const bool listed = r.listing.find(message) != std::string::npos;
      const bool told = r.console.find(message) != std::string::npos;
      EXPECT_TRUE(listed || told) << r.console;
      in_listing += listed;
      on_console += told && !listing_made;
    }
  }
  EXPECT_GT(on_console, 0);
  EXPECT_GT(in_listing, 0);
  EXPECT_GT(completed, 0);
}
