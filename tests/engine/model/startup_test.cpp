// Start-up of the engine program: "INFILE.DAT", the deck and the listing, the
// banner, comment and card echo, the run time, and each start-up failure; a
// listing that would overwrite an input is refused, and a run whose files
// another run holds stops without touching them.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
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

constexpr unsigned nobody = 65534;  // ids of an ordinary user, for checks that root would pass

// Runs the small-limit engine in dir; as_user: as the user nobody when the
// tests run as root, who ignores the permission bits.
process_result run_engine(const std::filesystem::path& dir, bool as_user = false) {
  const std::string console = (dir / "console.txt").string();
  pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(99);
    int fd = open(console.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(fd, 1);
    dup2(fd, 2);
    if (as_user && geteuid() == 0 &&
        (setgroups(0, nullptr) != 0 || setgid(nobody) != 0 || setuid(nobody) != 0))
      _exit(97);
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
       " ERROR opening output file NOPE/D.OUT\n", 1},
      {"listing in a read-only folder", "D.ZOR\r\n'RO/D.OUT'\r\n", true,
       " ERROR opening output file RO/D.OUT\n", 1},
      {"listing without a name", "D.ZOR\r\n''\r\n", true,
       " ERROR opening output file (unnamed)\n", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto dir = make_temp_dir();
    if (c.infile) write_file(dir / "INFILE.DAT", c.infile);
    if (c.deck_present) write_file(dir / "D.ZOR", deck);
    write_file(dir / "D.OUT", "STALE LISTING\r\n");
    write_file(dir / "fort.2", deck);  // never read in place of the deck
    const std::string what = c.what;
    const bool read_only = what == "listing in a read-only folder";
    if (read_only) {
      // Run as an ordinary user who may read the folder of the run but not
      // write the folder RO.
      std::filesystem::create_directory(dir / "RO");
      ASSERT_EQ(chmod((dir / "RO").c_str(), 0555), 0);
      if (geteuid() == 0) {
        ASSERT_EQ(chown(dir.c_str(), nobody, nobody), 0);
      }
    }
    process_result r = run_engine(dir, read_only);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.console, c.console);
    const std::string listing = read_file(dir / "D.OUT");
    if (what == "no deck") {
      EXPECT_EQ(listing, "");
    } else {
      EXPECT_EQ(listing, "STALE LISTING\r\n");
    }
    // A listing that cannot be made is not replaced by a default file.
    EXPECT_FALSE(std::filesystem::exists(dir / "fort.3"));
    EXPECT_FALSE(std::filesystem::exists(dir / "RO" / "D.OUT"));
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

// A listing that is the deck, under any name that leads to it, is refused
// before it is opened: one console line naming both, status 1, the deck as it
// was.
TEST(StartUp, RefusesAListingThatIsTheDeck) {
  const struct {
    const char* what;
    const char* listing;  // the second line of "INFILE.DAT"
  } cases[] = {
      {"the same name", "D.ZOR"},
      {"the name with its folder", "'./D.ZOR'"},
      {"the name through a subfolder", "'SUB/../D.ZOR'"},
      {"a hard link", "HARD.ZOR"},
      {"a symbolic link", "SOFT.ZOR"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto dir = make_temp_dir();
    write_file(dir / "INFILE.DAT", std::string("D.ZOR\r\n") + c.listing + "\r\n");
    write_file(dir / "D.ZOR", deck);
    std::filesystem::create_directory(dir / "SUB");
    std::filesystem::create_hard_link(dir / "D.ZOR", dir / "HARD.ZOR");
    std::filesystem::create_symlink("D.ZOR", dir / "SOFT.ZOR");
    process_result r = run_engine(dir);
    std::string shown = c.listing;
    if (shown.front() == '\'') shown = shown.substr(1, shown.size() - 2);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.console, " ERROR the listing " + shown + " is the input file D.ZOR\n");
    EXPECT_EQ(read_file(dir / "D.ZOR"), deck);
    EXPECT_FALSE(std::filesystem::exists(dir / "fort.3"));
    std::filesystem::remove_all(dir);
  }
}

// A listing that is a file of fixed name that the engine reads or writes is
// refused the same way: the file, when it exists, as it was; when it does
// not, it is not made. A listing of such a name in another folder is an
// ordinary listing.
TEST(StartUp, RefusesAListingThatIsAFileOfTheEngine) {
  const char* const engine_files[] = {"INFILE.DAT", "GRIDEX.ZOR", "NGF2D.ZOR", "fort.11", "fort.12",
                                      "fort.13",    "fort.14",    "fort.15",   "fort.16"};
  const std::string old_content = "CONTENT OF THE FILE\r\n";
  for (const char* name : engine_files) {
    for (const char* form : {"", "./"}) {
      for (const bool present : {true, false}) {
        const std::string listing = std::string(form) + name;
        SCOPED_TRACE(listing + (present ? ", present" : ", absent"));
        if (!present && std::string(name) == "INFILE.DAT") continue;  // the run needs it
        auto dir = make_temp_dir();
        const std::string infile = "D.ZOR\r\n'" + listing + "'\r\n";
        write_file(dir / "INFILE.DAT", infile);
        write_file(dir / "D.ZOR", deck);
        if (present && std::string(name) != "INFILE.DAT") write_file(dir / name, old_content);
        process_result r = run_engine(dir);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.console,
                  " ERROR the listing " + listing + " is the engine's own file " + name + "\n");
        if (!present) {
          EXPECT_FALSE(std::filesystem::exists(dir / name));
        } else {
          EXPECT_EQ(read_file(dir / name),
                    std::string(name) == "INFILE.DAT" ? infile : old_content);
        }
        std::filesystem::remove_all(dir);
      }
    }
  }
  auto dir = make_temp_dir();
  write_file(dir / "INFILE.DAT", "D.ZOR\r\n'SUB/fort.11'\r\n");
  write_file(dir / "D.ZOR", deck);
  write_file(dir / "fort.11", old_content);
  std::filesystem::create_directory(dir / "SUB");
  process_result r = run_engine(dir);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.console, "");
  EXPECT_NE(read_file(dir / "SUB" / "fort.11").find(" RUN TIME ="), std::string::npos);
  EXPECT_EQ(read_file(dir / "fort.11"), old_content);
  std::filesystem::remove_all(dir);
}

// A second run in a directory whose listing, scratch file or Green's function
// file a first run holds stops when it comes to that file: status 1, one
// console line saying so, and the held file byte for byte as it was. The
// test process holds the lock the first run would hold.
TEST(StartUp, ARunStopsOnAFileThatAnotherRunHolds) {
  const std::string dipole = "GW 1,5,0.,0.,-.25,0.,0.,.25,.001/GE 0/";
  const struct {
    const char* file;
    std::string cards;
    bool listed;  // the line is also in the listing of the stopped run
  } cases[] = {
      {"D.OUT", dipole + "EX 0,1,3,0,1./XQ/EN", false},
      // Fifty unknowns do not fit beside the storage held back for the file.
      {"fort.11", "SM 5,5,-.5,-.5,0.,.5,-.5,0./SC 0,0,.5,.5,0./GE 0/WG/EN", true},
      {"NGF2D.ZOR", dipole + "WG/EN", true},
  };
  const std::string held_content = "HELD BY THE FIRST RUN\r\n";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    auto dir = make_temp_dir();
    write_file(dir / "INFILE.DAT", "D.ZOR\r\nD.OUT\r\n");
    write_file(dir / "D.ZOR", "CM HELD FILES\r\nCE\r\n" + deck_lines(c.cards));
    write_file(dir / c.file, held_content);
    const int fd = open((dir / c.file).c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    ASSERT_EQ(fcntl(fd, F_SETLK, &whole), 0);
    process_result r = run_engine(dir);
    close(fd);
    EXPECT_EQ(r.status, 1);
    const std::string line =
        std::string(" ERROR another run is using this directory: ") + c.file + " is locked";
    EXPECT_EQ(r.console, line + "\n");
    EXPECT_EQ(read_file(dir / c.file), held_content);
    if (c.listed) {
      EXPECT_NE(read_file(dir / "D.OUT").find("\r\n" + line + "\r\n"), std::string::npos);
    }
    // Without the other run the same deck runs to its end.
    r = run_engine(dir);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.console, "");
    EXPECT_NE(read_file(dir / "D.OUT").find(" RUN TIME ="), std::string::npos);
    std::filesystem::remove_all(dir);
  }
}
