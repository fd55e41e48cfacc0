// Start-up of the engine program: "INFILE.DAT", the deck and the listing, the
// banner, comment and card echo, the run time, and each start-up failure.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "deck_fixture.h"

using namespace deck_test;

namespace {

// Statuses 98 and 99 come from the child before the engine starts, for a failed exec and a failed
// chdir; -1 means a signal ended it.
struct process_result {
  int status;          // exit status
  std::string console; // standard output and error
};

// Runs the small-limit engine in dir.
process_result run_engine(const std::filesystem::path& dir) {
  const std::string console = (dir / "console.txt").string();
  pid_t pid = fork();
  // The child leaves through _exit so that it neither flushes the test program's inherited buffers
  // nor runs its exit handlers.
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(99);
    int fd = open(console.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Both streams share one open file and thus one write offset, so error text follows standard
    // output instead of overwriting it.
    dup2(fd, 1);
    dup2(fd, 2);
    execl(VRX60_PATH, VRX60_PATH, static_cast<char*>(nullptr));
    _exit(98);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  process_result r{WIFEXITED(status) ? WEXITSTATUS(status) : -1, read_file(console)};
  std::filesystem::remove(console);
  return r;
}

// EX, XQ and EN are the control cards numbered 1 to 3 in the echo. The source sits on segment 3,
// the middle of the five.
const std::string deck =
    "CM DIPOLE FOR THE START-UP TEST\r\nCE END OF COMMENTS\r\n"
    "GW 1,5,0.,0.,-.25,0.,0.,.25,.001\r\nGE 0\r\nEX 0,1,3,0,1.\r\nXQ\r\nEN\r\n";

}  // namespace

TEST(StartUp, WritesTheListingNamedInInfile) {
  auto dir = make_temp_dir();
  // The quotes let the listing name contain a blank.
  write_file(dir / "INFILE.DAT", "MY.ZOR\r\n'MY OUT.TXT'\r\n");
  write_file(dir / "MY.ZOR", deck);
  process_result r = run_engine(dir);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.console, "");
  const std::string listing = read_file(dir / "MY OUT.TXT");
  std::vector<std::string> lines = listing_lines(listing);
  ASSERT_GT(lines.size(), 20u);
  EXPECT_EQ(lines[0], "1");
  EXPECT_EQ(lines[6], std::string(36, ' ') + "QUORVEX (KESTOVAN)");
  EXPECT_EQ(lines[8].substr(0, 55), std::string(36, ' ') + "          Revision ");
  // Run ID: the date yyyymmdd and the time hhmmss.sss.
  ASSERT_EQ(lines[10].size(), 36u + 14 + 8 + 1 + 10);
  EXPECT_EQ(lines[10].substr(0, 50), std::string(36, ' ') + "       Run ID ");
  EXPECT_EQ(lines[10][65], '.');
  EXPECT_EQ(lines[17], std::string(37, ' ') + "- - - - COMMENTS - - - -");
  EXPECT_EQ(lines[20].rfind(std::string(25, ' ') + " DIPOLE FOR THE START-UP TEST  ", 0), 0u);
  // Short comments are padded too: every such line would be 25 blanks plus a 76-character field,
  // which is why the text checks above match prefixes only.
  EXPECT_EQ(lines[20].size(), 25u + 76);
  EXPECT_EQ(lines[21].rfind(std::string(25, ' ') + " END OF COMMENTS  ", 0), 0u);
  EXPECT_NE(listing.find("\r\n ***** DATA CARD NO.  1   EX   0     1     3     0  1.00000E+00"
                         "  0.00000E+00"),
            std::string::npos);
  EXPECT_NE(listing.find("\r\n ***** DATA CARD NO.  3   EN   0     0     0     0"),
            std::string::npos);
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[lines.size() - 2], "");
  EXPECT_EQ(lines.back().substr(0, 12), " RUN TIME = ");
  // The 12-character label leaves nine characters for the rest of the line.
  EXPECT_EQ(lines.back().size(), 21u);
  // Every line ends with CR LF, none with a bare LF.
  EXPECT_EQ(listing.substr(listing.size() - 2), "\r\n");
  for (std::size_t k = 0; k < listing.size(); ++k) {
    if (listing[k] == '\n') {
      ASSERT_EQ(listing[k - 1], '\r') << k;
    }
  }
  std::filesystem::remove_all(dir);
}

TEST(StartUp, FailuresEndTheRunWithAConsoleLine) {
  // The first three failures stop the run with status 1. A listing that cannot be opened only
  // produces the console line: the run carries on, writes to "fort.3" and ends with status 0.
  const struct {
    const char* what;
    const char* infile;  // nullptr: no INFILE.DAT
    bool deck_present;
    const char* console;
    int status;
  } cases[] = {
      {"no INFILE.DAT", nullptr, true, " ERROR opening file INFILE.DAT\n", 1},
      {"one line", "D.ZOR\r\n", true, " ERROR reading file INFILE.DAT\n", 1},
      {"no deck", "D.ZOR\r\nD.OUT\r\n", false, " ERROR opening input file\n", 1},
      {"listing in a missing folder", "D.ZOR\r\n'NOPE/D.OUT'\r\n", true,
       " ERROR opening output file\n", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto dir = make_temp_dir();
    if (c.infile) write_file(dir / "INFILE.DAT", c.infile);
    if (c.deck_present) write_file(dir / "D.ZOR", deck);
    // Old contents reveal whether the engine opened the listing. They survive when INFILE.DAT
    // cannot be used, but a missing deck leaves the file empty, since it has been truncated by
    // then.
    write_file(dir / "D.OUT", "STALE LISTING\r\n");
    write_file(dir / "fort.2", deck);  // never read in place of the deck
    process_result r = run_engine(dir);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.console, c.console);
    const std::string listing = read_file(dir / "D.OUT");
    const std::string what = c.what;
    if (what == "no deck") {
      EXPECT_EQ(listing, "");
    } else if (what == "listing in a missing folder") {
      // The closing run-time line shows that the run reached its end in the substitute file.
      EXPECT_NE(read_file(dir / "fort.3").find(" RUN TIME ="), std::string::npos);
    } else {
      EXPECT_EQ(listing, "STALE LISTING\r\n");
    }
    std::filesystem::remove_all(dir);
  }
}

TEST(StartUp, DeckEndingInTheCommentsStops) {
  auto dir = make_temp_dir();
  write_file(dir / "INFILE.DAT", "D.ZOR\r\nD.OUT\r\n");
  // With no CE card, the input ends while comments are still being read. The comment must already
  // be in the listing when the run stops.
  write_file(dir / "D.ZOR", "CM ONLY A COMMENT\r\n");
  process_result r = run_engine(dir);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.console, " ERROR end of input file in the comment cards\n");
  EXPECT_NE(read_file(dir / "D.OUT").find(" ONLY A COMMENT"), std::string::npos);
  std::filesystem::remove_all(dir);
}

TEST(StartUp, CardErrorWritesItsStopText) {
  auto dir = make_temp_dir();
  write_file(dir / "INFILE.DAT", "D.ZOR\r\nD.OUT\r\n");
  // The X stands where the EX card needs its second integer, so reading that card fails after the
  // geometry has been accepted.
  write_file(dir / "D.ZOR", "CE\r\nGW 1,5,0.,0.,-.25,0.,0.,.25,.001\r\nGE 0\r\nEX 0,X\r\n");
  process_result r = run_engine(dir);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.console, "CARD ERROR\n");
  std::filesystem::remove_all(dir);
}
