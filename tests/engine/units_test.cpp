// The file units: default files, text lines, open modes, framed records,
// record packing, free-form records and the stops.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "units.h"

namespace fs = std::filesystem;

namespace {

// Each test runs in a fresh temporary directory with every unit closed.
class Units : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/units_test_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    old_ = fs::current_path();
    fs::current_path(dir_);
  }
  void TearDown() override {
    unit_close_all();
    fs::current_path(old_);
    fs::remove_all(dir_);
  }
  fs::path dir_, old_;
};

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void spit(const fs::path& p, const std::string& s) {
  std::ofstream out(p, std::ios::binary);
  out << s;
}

std::vector<unsigned char> bytes(const std::string& s) { return {s.begin(), s.end()}; }

constexpr std::size_t any_length = 1 << 20;  // record limit of the tests that need none
constexpr unsigned nobody = 65534;  // ids of an ordinary user, for checks that root would pass

// Limits the size of the files this process writes; a write beyond it fails
// (the signal it would raise is ignored).
void limit_file_size(rlim_t bytes) {
  std::signal(SIGXFSZ, SIG_IGN);
  rlimit rl{};
  rl.rlim_cur = rl.rlim_max = bytes;
  setrlimit(RLIMIT_FSIZE, &rl);
}

}  // namespace

TEST_F(Units, UnopenedUnitsWriteTheirDefaultFile) {
  spit("fort.8", "stale old content that is longer");
  for (int unit : {3, 8, 11, 16}) unit_write(unit, "x" + std::to_string(unit) + "\r\n");
  unit_write_record(20, "ab", 2);
  unit_close_all();
  EXPECT_EQ(slurp("fort.3"), "x3\r\n");
  EXPECT_EQ(slurp("fort.8"), "x8\r\n");  // the first write truncates
  EXPECT_EQ(slurp("fort.11"), "x11\r\n");
  EXPECT_EQ(slurp("fort.16"), "x16\r\n");
  EXPECT_EQ(slurp("fort.20"), std::string("\x02\0\0\0ab\x02\0\0\0", 10));
}

TEST_F(Units, UnopenedUnitsReadTheirDefaultFile) {
  spit("fort.2", "CE\r\n");
  std::string line;
  EXPECT_TRUE(unit_read_line(2, line));
  EXPECT_EQ(line, "CE");
  EXPECT_FALSE(unit_read_line(2, line));
  EXPECT_FALSE(unit_read_line(29, line));  // absent: created empty
  EXPECT_TRUE(fs::exists("fort.29"));
}

TEST_F(Units, TextReadsStripTheLineEnd) {
  spit("deck", "A\r\nB\nC \r\n\r\n\nD\r");
  ASSERT_TRUE(unit_open(2, "deck", OpenMode::Existing));
  std::vector<std::string> got;
  std::string line;
  while (unit_read_line(2, line)) got.push_back(line);
  EXPECT_EQ(got, (std::vector<std::string>{"A", "B", "C ", "", "", "D"}));
}

TEST_F(Units, OpenModes) {
  spit("old", "old text\n");
  spit("ro", "read only\n");
  chmod("ro", 0444);
  fs::create_directory("sub");
  std::string line;

  EXPECT_FALSE(unit_open(2, "missing", OpenMode::Existing));
  EXPECT_FALSE(unit_is_open(2));
  EXPECT_FALSE(unit_open(2, "sub", OpenMode::Existing));
  EXPECT_FALSE(unit_open(3, "sub", OpenMode::Replace));
  if (geteuid() != 0) {  // root ignores the permission bits
    ASSERT_TRUE(unit_open(2, "ro", OpenMode::Existing));
    ASSERT_TRUE(unit_read_line(2, line));
    EXPECT_EQ(line, "read only");
  }

  ASSERT_TRUE(unit_open(2, "old", OpenMode::Existing));
  EXPECT_TRUE(unit_is_open(2));
  ASSERT_TRUE(unit_read_line(2, line));
  EXPECT_EQ(line, "old text");
  unit_close(2);
  EXPECT_FALSE(unit_is_open(2));
  EXPECT_EQ(slurp("old"), "old text\n");  // reading leaves the file as it was

  EXPECT_FALSE(unit_open(3, "old", OpenMode::New));
  ASSERT_TRUE(unit_open(3, "fresh", OpenMode::New));
  unit_write(3, "n");
  // A file that cannot be created leaves the unit on the file it has.
  EXPECT_FALSE(unit_open(3, "fresh", OpenMode::New));
  EXPECT_FALSE(unit_open(3, "old", OpenMode::New));
  unit_write(3, "n");
  ASSERT_TRUE(unit_open(3, "old", OpenMode::Replace));  // reopening closes "fresh"
  unit_write(3, "r");
  unit_close(3);
  EXPECT_EQ(slurp("fresh"), "nn");
  EXPECT_EQ(slurp("old"), "r");
  ASSERT_TRUE(unit_open(3, "created", OpenMode::Replace));
  unit_close(3);
  EXPECT_EQ(slurp("created"), "");
}

// Replacing a file gives it only the new content, whatever stood there: a plain
// file, a link (its target is written), a file with a second name (both names
// see the new content), or a file we may not write (the open fails, the file
// stays as it was). The file stays the same file, so a reader holding it open
// reads the new content, and no old tail outlasts the first write.
TEST_F(Units, ReplaceWritesThroughLinksAndKeepsProtectedFiles) {
  spit("plain", "old listing, longer than the new one\n");
  spit("target", "old target\n");
  fs::create_symlink("target", "link");
  spit("first", "old shared\n");
  fs::create_hard_link("first", "second");
  // A reader that holds the old file open (a follower of the listing) reads the new content.
  const int follower = open("plain", O_RDONLY);
  ASSERT_GE(follower, 0);
  for (const char* name : {"plain", "link", "first"}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(unit_open(3, name, OpenMode::Replace));
    unit_write(3, "new");
    unit_flush(3);
    EXPECT_EQ(slurp(name), "new");  // no old tail even before the close
    unit_close(3);
    EXPECT_EQ(slurp(name), "new");
  }
  char held[64] = {};
  EXPECT_EQ(pread(follower, held, sizeof held, 0), 3);
  EXPECT_EQ(std::string(held), "new");
  close(follower);
  EXPECT_TRUE(fs::is_symlink("link"));
  EXPECT_EQ(slurp("target"), "new");
  EXPECT_EQ(slurp("second"), "new");
  EXPECT_EQ(fs::hard_link_count("first"), 2u);
  // A file we may not write: root ignores the permission bits, so as root the
  // check runs in a child that takes the ids of an ordinary user.
  auto protected_file_kept = [] {
    spit("kept", "protected\n");
    chmod("kept", 0444);
    return !unit_open(3, "kept", OpenMode::Replace) && slurp("kept") == "protected\n";
  };
  if (geteuid() != 0) {
    EXPECT_TRUE(protected_file_kept());
  } else {
    ASSERT_EQ(chown(".", nobody, nobody), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      const bool dropped = setgroups(0, nullptr) == 0 && setgid(nobody) == 0 && setuid(nobody) == 0;
      _exit(dropped && protected_file_kept() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
}

// A replaced file keeps its permission bits, group and access list, as a file
// written over in place does, whatever the process's umask.
TEST_F(Units, ReplaceKeepsPermissions) {
  const gid_t other_group = geteuid() == 0 ? nobody : getegid();  // root may give any group
  struct Case {
    mode_t mode;
    gid_t group;
  };
  const Case cases[] = {{0600, getegid()}, {0640, other_group}, {0664, getegid()}, {0604, other_group}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << std::oct << c.mode);
    spit("listing", "old listing\n");
    ASSERT_EQ(chmod("listing", c.mode), 0);
    ASSERT_EQ(chown("listing", static_cast<uid_t>(-1), c.group), 0);
    ASSERT_TRUE(unit_open(3, "listing", OpenMode::Replace));
    unit_write(3, "new");
    unit_close(3);
    EXPECT_EQ(slurp("listing"), "new");
    struct stat st {};
    ASSERT_EQ(stat("listing", &st), 0);
    EXPECT_EQ(st.st_mode & 07777, c.mode);
    EXPECT_EQ(st.st_gid, c.group);
  }
  // An access list that also lets user 65534 read (where the file system keeps
  // one): the kernel's form, a version and entries of tag, permissions and id.
  struct AclEntry {
    std::uint16_t tag, perm;
    std::uint32_t id;
  };
  struct Acl {
    std::uint32_t version;
    AclEntry entries[5];
  };
  const std::uint32_t any = 0xffffffff;
  const Acl acl = {2, {{0x01, 6, any}, {0x02, 4, nobody}, {0x04, 4, any}, {0x10, 4, any}, {0x20, 4, any}}};
  const char* acl_name = "system.posix_acl_access";
  spit("listed", "old listing\n");
  if (setxattr("listed", acl_name, &acl, sizeof acl, 0) != 0) return;
  ASSERT_TRUE(unit_open(3, "listed", OpenMode::Replace));
  unit_write(3, "new");
  unit_close(3);
  EXPECT_EQ(slurp("listed"), "new");
  Acl kept{};
  EXPECT_EQ(getxattr("listed", acl_name, &kept, sizeof kept), static_cast<ssize_t>(sizeof acl));
  EXPECT_EQ(std::memcmp(&kept, &acl, sizeof acl), 0);
}

TEST_F(Units, WlistWritesTheListingUnit) {
  ASSERT_TRUE(unit_open(3, "out", OpenMode::Replace));
  wlist(3, "/,'A',I2", {5});
  wlist(3, "'B'");
  unit_close(3);
  EXPECT_EQ(slurp("out"), "\r\nA 5\r\nB\r\n");
}

TEST_F(Units, RecordsAreFramedAndReadBack) {
  ASSERT_TRUE(unit_open(21, "grid", OpenMode::Replace));
  std::string big(1000, 'z');
  unit_write_record(21, "", 0);
  unit_write_record(21, "abc", 3);
  unit_write_record(21, big.data(), big.size());
  unit_rewind(21);
  std::vector<unsigned char> rec;
  ASSERT_EQ(unit_read_record(21, rec, any_length), RecordRead::ok);
  EXPECT_TRUE(rec.empty());
  ASSERT_EQ(unit_read_record(21, rec, any_length), RecordRead::ok);
  EXPECT_EQ(rec, bytes("abc"));
  ASSERT_EQ(unit_read_record(21, rec, any_length), RecordRead::ok);
  EXPECT_EQ(rec, bytes(big));
  EXPECT_EQ(unit_read_record(21, rec, any_length), RecordRead::end);
  unit_close(21);
  std::string file = slurp("grid");
  EXPECT_EQ(file.size(), 8u + 11u + 1008u);
  EXPECT_EQ(file.substr(8, 11), std::string("\x03\0\0\0abc\x03\0\0\0", 11));
  EXPECT_EQ(file.substr(19, 4), std::string("\xe8\x03\0\0", 4));
}

TEST_F(Units, BackspaceStepsOneRecordBack) {
  ASSERT_TRUE(unit_open(13, "scr", OpenMode::Replace));
  unit_write_record(13, "one", 3);
  unit_write_record(13, "two!", 4);
  unit_write_record(13, "3", 1);
  std::vector<unsigned char> rec;
  unit_backspace(13);  // right after writing
  ASSERT_EQ(unit_read_record(13, rec, any_length), RecordRead::ok);
  EXPECT_EQ(rec, bytes("3"));
  unit_backspace(13);
  unit_backspace(13);
  ASSERT_EQ(unit_read_record(13, rec, any_length), RecordRead::ok);
  EXPECT_EQ(rec, bytes("two!"));
  unit_rewind(13);
  unit_backspace(13);  // at the start: stays there
  ASSERT_EQ(unit_read_record(13, rec, any_length), RecordRead::ok);
  EXPECT_EQ(rec, bytes("one"));
}

TEST_F(Units, AWriteEndsTheFile) {
  ASSERT_TRUE(unit_open(11, "scr", OpenMode::Replace));
  for (const char* r : {"aaaa", "bbbb", "cccc"}) unit_write_record(11, r, 4);
  unit_rewind(11);
  std::vector<unsigned char> rec;
  ASSERT_EQ(unit_read_record(11, rec, any_length), RecordRead::ok);
  unit_write_record(11, "XY", 2);  // replaces everything after the first record
  unit_rewind(11);
  ASSERT_EQ(unit_read_record(11, rec, any_length), RecordRead::ok);
  EXPECT_EQ(rec, bytes("aaaa"));
  ASSERT_EQ(unit_read_record(11, rec, any_length), RecordRead::ok);
  EXPECT_EQ(rec, bytes("XY"));
  EXPECT_EQ(unit_read_record(11, rec, any_length), RecordRead::end);
  unit_close(11);
  EXPECT_EQ(fs::file_size("scr"), 12u + 10u);
}

TEST_F(Units, BadFramesAreNotRecords) {
  struct Bad {
    const char* name;
    std::string data;
  };
  for (const Bad& b : {Bad{"short", std::string("\x05\0\0\0abc", 7)},
                       Bad{"mismatch", std::string("\x01\0\0\0a\x02\0\0\0", 9)},
                       Bad{"stub", std::string("\x01\0", 2)}}) {
    spit(b.name, b.data);
    ASSERT_TRUE(unit_open(20, b.name, OpenMode::Existing));
    std::vector<unsigned char> rec;
    EXPECT_EQ(unit_read_record(20, rec, any_length), RecordRead::bad_frame) << b.name;
    unit_close(20);
  }
}

// A length word is checked against the data left in the file before
// anything is allocated, the length against the caller's limit or the length
// the record must have; a refused record leaves the position where it was.
TEST_F(Units, RecordLengthsAreCheckedBeforeReading) {
  std::string file("\xff\xff\xff\xff" "abcd", 8);  // 4 GiB announced, 4 bytes there
  spit("huge", file);
  ASSERT_TRUE(unit_open(20, "huge", OpenMode::Existing));
  std::vector<unsigned char> rec;
  EXPECT_EQ(unit_read_record(20, rec, std::size_t(1) << 40), RecordRead::bad_frame);
  EXPECT_LT(rec.capacity(), 1000u);
  unit_close(20);

  ASSERT_TRUE(unit_open(21, "recs", OpenMode::Replace));
  unit_write_record(21, "abcdef", 6);
  unit_write_record(21, "xy", 2);
  unit_rewind(21);
  EXPECT_EQ(unit_read_record(21, rec, 5), RecordRead::wrong_length);  // longer than allowed
  char exact[6] = {};
  EXPECT_EQ(unit_read_record_into(21, exact, 5), RecordRead::wrong_length);
  EXPECT_EQ(unit_read_record_into(21, exact, 7), RecordRead::wrong_length);
  EXPECT_EQ(std::string(exact, 6), std::string(6, '\0'));  // nothing copied
  ASSERT_EQ(unit_read_record_into(21, exact, 6), RecordRead::ok);  // the position had stayed
  EXPECT_EQ(std::string(exact, 6), "abcdef");
  ASSERT_EQ(unit_read_record(21, rec, 6), RecordRead::ok);
  EXPECT_EQ(rec, bytes("xy"));
  EXPECT_EQ(unit_read_record_into(21, exact, 0), RecordRead::end);
}

// A long line keeps only the columns asked for; the rest is read past.
TEST_F(Units, LongLinesKeepTheirFirstColumns) {
  spit("deck", "GW 1" + std::string(100000, 'x') + "\r\nAB\r\nABC\r\n" + "12345\r");
  ASSERT_TRUE(unit_open(2, "deck", OpenMode::Existing));
  std::string line;
  ASSERT_TRUE(unit_read_line(2, line, 4));
  EXPECT_EQ(line, "GW 1");
  EXPECT_LT(line.capacity(), 1000u);
  ASSERT_TRUE(unit_read_line(2, line, 3));
  EXPECT_EQ(line, "AB");  // the CR of the line end is not text
  ASSERT_TRUE(unit_read_line(2, line, 3));
  EXPECT_EQ(line, "ABC");
  ASSERT_TRUE(unit_read_line(2, line, 5));
  EXPECT_EQ(line, "12345");
  EXPECT_FALSE(unit_read_line(2, line, 5));
}

// A write that fails (here beyond a file-size limit) ends the run with status
// 1 and a console line, and the file keeps what was written, without padding.
TEST_F(Units, FailedWritesStopTheRunWithoutPadding) {
  constexpr rlim_t limit = 5000;
  EXPECT_EXIT(
      {
        dup2(2, 1);  // the console line, where the death test reads it
        limit_file_size(limit);
        unit_open(3, "listing", OpenMode::Replace);
        for (int k = 0; k < 1000; ++k) wlist(3, "' LINE OF THE LISTING',I5", {k});
        plain_stop();
      },
      ::testing::ExitedWithCode(1), "ERROR writing file listing");
  const std::string listing = slurp("listing");
  EXPECT_LE(listing.size(), limit);
  EXPECT_EQ(listing.find('\0'), std::string::npos);
  // A write that fails before the stop ends the run there; the failure of a
  // unit other than the listing is written in the listing too.
  EXPECT_EXIT(
      {
        dup2(2, 1);  // the console line, where the death test reads it
        limit_file_size(limit);
        unit_open(3, "listing", OpenMode::Replace);
        wlist(3, "' BEFORE'");
        const std::string block(1 << 19, 'r');
        unit_write_record(11, block.data(), block.size());
        std::exit(0);
      },
      ::testing::ExitedWithCode(1), "ERROR writing file fort.11");
  EXPECT_LE(fs::file_size("fort.11"), limit);
  EXPECT_EQ(slurp("listing"), " BEFORE\r\n\r\n ERROR writing file fort.11\r\n");
}

// Whether a process other than this one could take a lock on the whole of
// a file (fcntl locks never stop their own process).
bool lockable_by_another_process(const char* path) {
  const pid_t child = fork();
  if (child == 0) {
    const int fd = open(path, O_RDWR);
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    _exit(fd >= 0 && fcntl(fd, F_SETLK, &whole) == 0 ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A replaced file and a default file are locked from their open to their
// close; a file opened as it stands (a deck) or made new is not.
TEST_F(Units, FilesTheRunWritesAreLockedWhileOpen) {
  spit("deck", "CE\r\n");
  spit("fort.12", "old scratch\r\n");
  ASSERT_TRUE(unit_open(2, "deck", OpenMode::Existing));
  ASSERT_TRUE(unit_open(3, "listing", OpenMode::Replace));
  ASSERT_TRUE(unit_open(8, "plot", OpenMode::New));
  unit_write_record(11, "w", 1);
  std::string line;
  EXPECT_FALSE(unit_read_line(13, line));  // absent: made empty, and locked
  unit_rewind(12);  // a rewind alone opens nothing
  for (const char* held : {"listing", "fort.11", "fort.13"}) {
    EXPECT_FALSE(lockable_by_another_process(held)) << held;
  }
  for (const char* free : {"deck", "plot", "fort.12"}) {
    EXPECT_TRUE(lockable_by_another_process(free)) << free;
  }
  unit_close_all();
  for (const char* name : {"listing", "fort.11", "fort.13"}) {
    EXPECT_TRUE(lockable_by_another_process(name)) << name;
  }
}

// A file that another process holds locked ends the run at its open, with
// status 1 and a console line (in the listing too, for another unit's file),
// and is left byte for byte as it was.
TEST_F(Units, AFileLockedByAnotherRunStopsTheRunUntouched) {
  const std::string held_content = "held by another run, longer than anything written here";
  const struct {
    const char* file;
    void (*use)();
  } cases[] = {
      {"listing", [] { unit_open(3, "listing", OpenMode::Replace); }},
      {"fort.11", [] { unit_write_record(11, "w", 1); }},
      {"fort.14", [] {
         std::string line;
         unit_read_line(14, line);
       }},
      {"ngf", [] { unit_open(20, "ngf", OpenMode::Replace); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    spit(c.file, held_content);
    const int fd = open(c.file, O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    ASSERT_EQ(fcntl(fd, F_SETLK, &whole), 0);
    const std::string line =
        std::string(" ERROR another run is using this directory: ") + c.file + " is locked";
    const bool listing = std::string(c.file) == "listing";
    EXPECT_EXIT(
        {
          dup2(2, 1);  // the console line, where the death test reads it
          if (!listing) {
            unit_open(3, "own listing", OpenMode::Replace);
            wlist(3, "' BEFORE'");
          }
          c.use();
          std::exit(0);
        },
        ::testing::ExitedWithCode(1), line);
    close(fd);
    EXPECT_EQ(slurp(c.file), held_content);
    if (!listing) {
      EXPECT_EQ(slurp("own listing"), " BEFORE\r\n\r\n" + line + "\r\n");
    }
  }
}

TEST_F(Units, RecordPackingIsLittleEndianWithoutGaps) {
  Record rec;
  rec_put_int(rec, -2);
  rec_put_real(rec, 1.5);
  rec_put_complex(rec, {0.5, -2.0});
  ASSERT_EQ(rec.size(), 4u + 8u + 16u);
  EXPECT_EQ(std::string(rec.begin(), rec.begin() + 12),
            std::string("\xfe\xff\xff\xff\0\0\0\0\0\0\xf8\x3f", 12));
  std::size_t at = 0;
  EXPECT_EQ(rec_get_int(rec, at), -2);
  EXPECT_EQ(rec_get_real(rec, at), 1.5);
  EXPECT_EQ(rec_get_complex(rec, at), std::complex<double>(0.5, -2.0));
  EXPECT_EQ(at, rec.size());
  EXPECT_EQ(rec_get_int(rec, at), 0);  // past the end
  EXPECT_EQ(at, rec.size());
}

TEST_F(Units, FreeFormRecords) {
  ASSERT_TRUE(unit_open(8, "plt", OpenMode::Replace));
  unit_write_free(8, {3, -1.5, 0.1});
  unit_write_free(8, {"TEXT", 2.0e100});
  unit_close(8);
  EXPECT_EQ(slurp("plt"),
            "           3 -1.5000000000000000E+00  1.0000000000000001E-01\r\n"
            " TEXT  2.0000000000000000+100\r\n");
}

TEST_F(Units, ConsoleLine) {
  testing::internal::CaptureStdout();
  console_line(" ERROR opening input file");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), " ERROR opening input file\n");
}

TEST_F(Units, StopsFlushEveryUnitAndSetTheExitStatus) {
  EXPECT_EXIT(
      {
        unit_open(3, "listing", OpenMode::Replace);
        wlist(3, "' ERROR'");
        unit_write_record(11, "r", 1);
        error_stop();
      },
      ::testing::ExitedWithCode(1), "");
  EXPECT_EQ(slurp("listing"), " ERROR\r\n");
  EXPECT_EQ(fs::file_size("fort.11"), 9u);
  EXPECT_EXIT(
      {
        unit_open(3, "listing", OpenMode::Replace);
        wlist(3, "'RUN TIME'");
        plain_stop();
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(slurp("listing"), "RUN TIME\r\n");
}
