// Storage limits and error messages of the program-control cards: each
// stops the run with its listing message and exit status 1.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run_deck_fixture.h"

using namespace deck_test;

namespace {

// n copies of a card, separated by '/'.
std::string repeat(const std::string& card, int n) {
  std::string s;
  // The separator goes in front of each copy but the first, so n = 3 gives "card/card/card" and n
  // = 0 an empty string. A stray '/' at either end would stand for an empty card where deck_lines
  // splits the text.
  for (int k = 0; k < n; ++k) s += (k ? "/" : "") + card;
  return s;
}

// Runs the deck in a child process and returns the last n listing lines.
std::vector<std::string> failing_run(const std::string& deck, std::size_t n) {
  auto dir = make_temp_dir();
  // exit(0) is reached when the run returns normally and then fails the check, so status 1 has to
  // come from the run itself. The child's blocks are lost with it; the listing in dir is what the
  // parent can still examine.
  EXPECT_EXIT(
      {
        run_deck_text(dir, deck);
        std::exit(0);
      },
      testing::ExitedWithCode(1), "");
  std::vector<std::string> tail = last_lines(read_file(dir / "T.OUT"), n);
  std::filesystem::remove_all(dir);
  return tail;
}

}  // namespace

TEST(CardLimits, StopWithTheirMessages) {
  const struct {
    std::string cards;
    // The size of this list sets how many closing lines are compared, so the empty strings demand
    // blank lines before the message.
    std::vector<std::string> last;
  } cases[] = {
      {repeat("EX 0,1,1,0,1.", 31),
       {"", "", "", "          NUMBER OF EXCITATION CARDS EXCEEDS STORAGE ALLOTTED"}},
      {repeat("EX 5,1,1,0,1.", 31),
       {"", "", "", "          NUMBER OF EXCITATION CARDS EXCEEDS STORAGE ALLOTTED"}},
      {repeat("NT 1,1,1,2", 15) + "/" + repeat("TL 1,1,1,2,50.", 16),
       {"", "", "", "          NUMBER OF NETWORK CARDS EXCEEDS STORAGE ALLOTTED"}},
      {"CP 1,1,1,2/CP 1,3,1,4/CP 1,5,1,1",
       {"", " NUMBER OF SEGMENTS IN COUPLING CALCULATION (CP) EXCEEDS LIMIT"}},
      {repeat("LD 0,1,1,1,50.", slot_limit + 1),
       {"", "", "", "          NUMBER OF LOADING CARDS EXCEEDS STORAGE ALLOTTED"}},
      {"LD 0,1,1,1/LD 0,1,4,2",
       {"", "", "",
        "          DATA FAULT ON LOADING CARD NO.=    2     ITAG STEP1=    4  IS GREATER "
        "THAN ITAG STEP2=    2"}},
      {"GN 2,4,0,0,10.,.01,1.,.001",
       {" RADIAL WIRE G. S. APPROXIMATION MAY NOT BE USED WITH SOMMERFELD GROUND OPTION"}},
      {"EX 0,1,1/XY 1", {"", "", "", "          FAULTY DATA CARD LABEL AFTER GEOMETRY SECTION"}},
      {"EX 0,2,1", {"", "", "", "          NO SEGMENT HAS AN ITAG OF     2"}},
      {"NT 1,1,1,6", {"", "", "", "          NO SEGMENT HAS AN ITAG OF     1"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cards.substr(0, 40));
    EXPECT_EQ(failing_run(deck_of(c.cards), c.last.size()), c.last);
  }
}

TEST(CardLimits, LimitsThemselvesAreAccepted) {
  auto dir = make_temp_dir();
  // Runs in this process, because the checks below read the blocks it fills. The third CP card
  // names one segment, giving 2 + 2 + 1 = 5.
  run_deck_text(dir, deck_of(repeat("EX 0,1,1,0,1.", 30) + "/" + repeat("NT 1,1,1,2", 30) +
                             "/CP 1,1,1,2/CP 1,3,1,4/CP 1,5/" +
                             repeat("LD 0,1,1,1,50.", slot_limit) + "/EN"));
  EXPECT_EQ(vsorc.applied_src_count, 30);
  EXPECT_EQ(netcx.network_count, 30);
  EXPECT_EQ(yparm.coupling_port_count, 5);
  EXPECT_EQ(zload.load_count, slot_limit);
  std::filesystem::remove_all(dir);
}

TEST(CardLimits, CommentLabelMustBeCmOrCe) {
  // Raw text puts the GW card straight after a CM card with no CE between, so it is read as a
  // comment card and its label is refused.
  EXPECT_EQ(failing_run("CM FIRST\r\nGW 1,5,0.,0.,0.,0.,0.,1.,.001\r\n", 4),
            (std::vector<std::string>{"", "", "", "          INCORRECT LABEL FOR A COMMENT CARD"}));
}
