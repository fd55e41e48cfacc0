// Card reader: field splitting and conversion of program-control and
// geometry cards, the card-error stops, and upcase.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/card_reader.h"
#include "deck_fixture.h"

using namespace deck_test;

namespace {

// One card and what the reader must return for it. The vectors are compared whole, so their
// lengths must match what read_card makes: 2 integers and 7 reals for geometry, 4 and 6 for
// program control.
struct card_case {
  std::string line;
  bool geometry;  // readgm instead of readmn
  const char* code;
  std::vector<int> ints;
  std::vector<double> reals;
};

// Reads the first card of a one-line deck with readmn or readgm.
void read_card(const std::string& deck, bool geometry, std::string& code,
               std::vector<int>& ints, std::vector<double>& reals) {
  auto dir = make_temp_dir();
  open_deck(dir, deck);
  if (geometry) {
    // The -99 fill shows whether the reader sets fields the card leaves out: the cases expect 0
    // there, so an untouched argument would fail.
    ints.assign(2, -99);
    reals.assign(7, -99.0);
    readgm(2, code, ints[0], ints[1], reals[0], reals[1], reals[2], reals[3], reals[4],
           reals[5], reals[6]);
  } else {
    ints.assign(4, -99);
    reals.assign(6, -99.0);
    readmn(2, code, ints[0], ints[1], ints[2], ints[3], reals[0], reals[1], reals[2],
           reals[3], reals[4], reals[5]);
  }
  // The units are closed before the directory goes, which also frees units 2 and 3 for the next
  // case.
  close_deck(dir);
  std::filesystem::remove_all(dir);
}

}  // namespace

// Blanks, commas and tabs separate fields, and a run of them counts as one: "gw,1,,5" gives 1 and
// 5, not 1, 0, 5. An exclamation mark ends the card. "2." passes as an integer, and exponents may
// be written with E or D in either case, or a sign alone may precede the digits.
TEST(CardReader, ReadsFieldsOfAGoodCard) {
  const std::vector<card_case> cases = {
      {"GW 1 5 0 0 0 0 0 1 .001", true, "GW", {1, 5}, {0, 0, 0, 0, 0, 1, 0.001}},
      {"gw,1,,5!comment 7 8", true, "GW", {1, 5}, {0, 0, 0, 0, 0, 0, 0}},
      {"EX 0 1 1 0 1", false, "EX", {0, 1, 1, 0}, {1.0, 0, 0, 0, 0, 0}},
      {"LD 2. 1 +3 -4 7 -1E-3 2.5e2 1.5D2 -.5", false, "LD", {2, 1, 3, -4},
       {7.0, -0.001, 250.0, 150.0, -0.5, 0}},
      {"FR 0,1,0,0,299.8,0.", false, "FR", {0, 1, 0, 0}, {299.8, 0, 0, 0, 0, 0}},
      {"  , ,3!", false, "  ", {3, 0, 0, 0}, {0, 0, 0, 0, 0, 0}},
      {"RP 0 1!2 3", false, "RP", {0, 1, 0, 0}, {0, 0, 0, 0, 0, 0}},
      {"EX\t1\t", false, "EX", {1, 0, 0, 0}, {0, 0, 0, 0, 0, 0}},
      {"EN", false, "EN", {0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}},
      {"NX   ", false, "NX", {0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}},
      {"GE", true, "GE", {0, 0}, {0, 0, 0, 0, 0, 0, 0}},
      // Columns beyond 80 are not read: the field at 79-80 ends there.
      {"GW" + std::string(76, ' ') + "1234 5", true, "GW", {12, 0},
       {0, 0, 0, 0, 0, 0, 0}},
      {"", false, "EN", {0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}},
      {"", true, "GE", {0, 0}, {0, 0, 0, 0, 0, 0, 0}},
  };
  for (const card_case& c : cases) {
    SCOPED_TRACE(c.line);
    std::string code;
    std::vector<int> ints;
    std::vector<double> reals;
    std::string deck = c.line;
    // An empty line stays an empty file instead of becoming a blank card, so those two cases meet
    // the end of the deck on the first read.
    if (!deck.empty()) deck += "\r\n";
    read_card(deck, c.geometry, code, ints, reals);
    EXPECT_EQ(code, c.code);
    EXPECT_EQ(ints, c.ints);
    EXPECT_EQ(reals, c.reals);
  }
}

TEST(CardReader, EndOfDeckGivesEnAndGe) {
  auto dir = make_temp_dir();
  open_deck(dir, "GE\r\n");
  std::string code;
  // Sized for the larger need of the two readers: four integers for readmn, seven reals for
  // readgm.
  int i[4];
  double f[7];
  readgm(2, code, i[0], i[1], f[0], f[1], f[2], f[3], f[4], f[5], f[6]);
  EXPECT_EQ(code, "GE");
  // The single card is used up by now, so this GE is supplied by the reader. The readmn call that
  // follows meets the same end of file and supplies EN instead.
  readgm(2, code, i[0], i[1], f[0], f[1], f[2], f[3], f[4], f[5], f[6]);
  EXPECT_EQ(code, "GE");
  readmn(2, code, i[0], i[1], i[2], i[3], f[0], f[1], f[2], f[3], f[4], f[5]);
  EXPECT_EQ(code, "EN");
  close_deck(dir);
  std::filesystem::remove_all(dir);
}

namespace {

struct error_case {
  const char* line;
  bool geometry;
  const char* message;
};

}  // namespace

// Positions count from 1, separately for integers and reals: in the 1.2.3 case four integers and
// five reals come first, so the fault is at real position 6. Too many means one field beyond
// capacity, 11 against 4 + 6 for EX and 10 against 2 + 7 for GW.
TEST(CardReader, SyntaxErrorsStopWithTheCardShown) {
  const std::vector<error_case> cases = {
      {"EX 0 0 0 0 1 2 3 4 5 6 7", false, " ***** CARD ERROR - TOO MANY FIELDS IN RECORD"},
      {"GW 1 2 1 2 3 4 5 6 7 8", true, " ***** CARD ERROR - TOO MANY FIELDS IN RECORD"},
      {"ex 2.5 1", false, " ***** CARD ERROR - INVALID NUMBER AT INTEGER POSITION 1"},
      {"EX 1 2 3 X", false, " ***** CARD ERROR - INVALID NUMBER AT INTEGER POSITION 4"},
      {"GW 1 1E3", true, " ***** CARD ERROR - INVALID NUMBER AT INTEGER POSITION 2"},
      {"GW 1 + ", true, " ***** CARD ERROR - INVALID NUMBER AT INTEGER POSITION 2"},
      {"GW 1 1 1..0", true, " ***** CARD ERROR - INVALID NUMBER AT REAL POSITION 1"},
      {"EX 0 0 0 0 1 2 3 4 5 1.2.3", false,
       " ***** CARD ERROR - INVALID NUMBER AT REAL POSITION 6"},
      {"GW 1 1 0 E5", true, " ***** CARD ERROR - INVALID NUMBER AT REAL POSITION 2"},
      {"GW 1 1 0 1E", true, " ***** CARD ERROR - INVALID NUMBER AT REAL POSITION 2"},
      {"GW 1 1 0 .", true, " ***** CARD ERROR - INVALID NUMBER AT REAL POSITION 2"},
  };
  for (const error_case& c : cases) {
    SCOPED_TRACE(c.line);
    auto dir = make_temp_dir();
    // The child opens the deck itself and must stop inside the reader; a normal return reaches
    // exit(0) and fails the case.
    EXPECT_EXIT(
        {
          open_deck(dir, std::string(c.line) + "\r\n");
          std::string code;
          int i[4];
          double f[7];
          if (c.geometry)
            readgm(2, code, i[0], i[1], f[0], f[1], f[2], f[3], f[4], f[5], f[6]);
          else
            readmn(2, code, i[0], i[1], i[2], i[3], f[0], f[1], f[2], f[3], f[4], f[5]);
          std::exit(0);
        },
        testing::ExitedWithCode(1), "");
    std::string upper = c.line;
    // The card is echoed in capitals and padded to its 80 columns, so the expected text is built
    // the same way. The cast to unsigned char matters because toupper is undefined for negative
    // values other than EOF.
    for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    upper.resize(80, ' ');
    const std::string listing = read_file(dir / "T.OUT");
    // The whole listing is compared, so any output besides the two blank lines, the message and
    // the card text fails.
    EXPECT_EQ(listing, "\r\n\r\n" + std::string(c.message) + "\r\n ***** TEXT -->  " + upper +
                           "\r\n");
    std::filesystem::remove_all(dir);
  }
}

// The rule works on byte values, not letters: '`' is 96 and becomes '@' at 64, while '_' at 95
// stays. Bytes above 127 count as unsigned, so 0xE0 becomes 0xC0 and 0x80 becomes 0x60.
TEST(CardReader, UpcaseSubtracts32FromBytesFrom96Up) {
  const struct {
    std::string in;
    std::string out;
  } cases[] = {
      {"cm", "CM"},
      {"Ab9z", "AB9Z"},
      {"`{|}~", "@[\\]^"},
      {"_?@ ", "_?@ "},
      {"\xE0\x80", "\xC0\x60"},
  };
  for (const auto& c : cases) {
    std::string out;
    int length = -1;
    upcase(c.in, out, length, static_cast<int>(c.in.size()));
    EXPECT_EQ(out, c.out) << c.in;
    EXPECT_EQ(length, static_cast<int>(c.in.size()));
  }
  // Input and output may be the same text; only n characters are copied.
  std::string text = "ce rest";
  int length = 0;
  // With n = 2 the seven characters shrink to "CE", so the output is cut to n and not overwritten
  // in place with its tail kept.
  upcase(text, text, length, 2);
  EXPECT_EQ(text, "CE");
  EXPECT_EQ(length, 2);
}
