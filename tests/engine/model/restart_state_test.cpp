// The restart state machine: which stages each card sequence runs, in
// single- and multi-frequency runs, and the state the cards leave.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "frequency_fixture.h"
#include "run_deck_fixture.h"

using namespace deck_test;
using freq_test::count_of;

namespace {

struct stage_case {
  const char* cards;   // program-control cards after GE, separated by '/'
  const char* stages;  // the stage trace expected
};

constexpr const char* ex = "EX 0,1,3,0,1.";
constexpr const char* one = "start frequency matrix excitation";

// The listing shows each stage of the trace by its own header or line: the
// frequency block per frequency pass, the environment and timing per matrix
// stage, per excitation its block, power budget or receiving row, the
// pattern table per far-field stage, the near-field table per near-field
// stage, and the line of the file stage.
void expect_headers_match_trace(const std::string& listing) {
  auto stages = [](const char* name) {
    return static_cast<int>(std::count(stage_trace.begin(), stage_trace.end(), name));
  };
  const std::regex receiving_row(" {10}[ 0-9]{4}\\.[0-9]{2} {3}[ 0-9]{4}\\.[0-9]{2}.{29}[ 0-9]{5}");
  int receiving_rows = 0;
  for (const std::string& l : listing_lines(listing))
    receiving_rows += std::regex_match(l, receiving_row);
  EXPECT_EQ(count_of(listing, "- - - - - - FREQUENCY - - - - - -"), stages("frequency"));
  EXPECT_EQ(count_of(listing, "- - - ANTENNA ENVIRONMENT - - -"), stages("matrix"));
  EXPECT_EQ(count_of(listing, "- - - MATRIX TIMING - - -"), stages("matrix"));
  EXPECT_EQ(count_of(listing, "- - - EXCITATION - - -") + count_of(listing, "- - - POWER BUDGET") +
                receiving_rows,
            stages("excitation"));
  EXPECT_EQ(count_of(listing, "- - - NEAR ELECTRIC FIELDS - - -") +
                count_of(listing, "- - - NEAR MAGNETIC FIELDS - - -"),
            stages("near"));
  EXPECT_EQ(count_of(listing, "- - - RADIATION PATTERNS - - -"), stages("far"));
  EXPECT_EQ(count_of(listing, "NUMERICAL GREEN'S FUNCTION FILE ON TAPE"), stages("gfout"));
  EXPECT_EQ(count_of(listing, "NORMALIZED RECEIVING PATTERN"), stages("receiving"));
  EXPECT_EQ(count_of(listing, "INPUT IMPEDANCE DATA"), stages("impedance"));
}

std::string cards(std::initializer_list<std::string> list) {
  std::string s;
  for (const std::string& c : list) s += (s.empty() ? "" : "/") + c;
  return s;
}

}  // namespace

TEST(RestartState, SingleFrequencyCardSequences) {
  const std::string rp = "RP 0,1,1,0,90.,0.", ne = "NE 0,1,1,1,0.,0.,0.,0.,0.,0.";
  const std::string s = one;
  const struct {
    std::string cards;
    std::string stages;
  } cases[] = {
      {cards({ex, "XQ", "EN"}), s},
      {cards({ex, rp, "EN"}), s + " far"},
      {cards({ex, rp, "XQ", "EN"}), s + " far"},               // XQ 0 after RP: nothing
      {cards({ex, rp, "XQ 1", "EN"}), s + " far far"},         // default pattern replaces RP
      {cards({ex, "XQ", "XQ", "EN"}), s},                      // currents already known
      {cards({ex, "XQ", "XQ 1", "EN"}), s},                    // the request waits
      {cards({ex, "XQ", "XQ 1", rp, "EN"}), s + " far"},
      {cards({ex, ne, "EN"}), s + " near"},
      {cards({ex, ne, "XQ", "EN"}), s + " near"},              // NE already computed
      {cards({ex, ne, rp, "EN"}), s + " near far"},
      {cards({ex, ne, ne, "EN"}), s + " near near"},           // at point 5: the near field only
      {cards({ex, "XQ", ne, "EN"}), s + " near"},
      {cards({ex, "XQ", rp, "EN"}), s + " far"},
      {cards({ex, "GD 0,0,0,0,10.,.01,5.,1.", "XQ", "EN"}), ""},       // nothing after GD
      {cards({"GD 0,0,0,0,10.,.01,5.,1.", ex, "XQ", "EN"}), s},
      {cards({ex, "XQ", "LD -1", "XQ", "EN"}), s + " matrix excitation"},
      {cards({ex, "XQ", "GN 1", "XQ", "EN"}), s + " matrix excitation"},
      {cards({ex, "XQ", "KH 0,0,0,0,.5", "XQ", "EN"}), s + " matrix excitation"},
      {cards({ex, "XQ", "EK", "XQ", "EN"}), s + " matrix excitation"},
      {cards({ex, "XQ", "EX 0,1,2,0,1.", "XQ", "EN"}), s + " excitation"},
      {cards({ex, "XQ", "NT 1,1,1,2,0.,.1,0.,0.,0.,.1", "XQ", "EN"}), s + " excitation"},
      {cards({ex, "XQ", "TL 1,1,1,3,50.,1.", "XQ", "EN"}), s + " excitation"},
      {cards({ex, "XQ", "FR 0,1,0,0,100.", "XQ", "EN"}), s + " " + s},
      {cards({ex, "XQ", "PT -1", "PQ 0", "PL 0", "XQ", "EN"}), s},  // output cards keep the point
      {cards({ex, "CP 1,1,1,2", "XQ", "EN"}), s + " couple"},
      {cards({ex, "WG", "EN"}), "start frequency matrix gfout"},
      {cards({ex, "WG", "XQ", "EN"}), "start frequency matrix gfout"},  // nothing after WG
      {cards({ex, "WG", "EX 0,1,2,0,1.", "XQ", "EN"}),
       "start frequency matrix gfout excitation"},
      {cards({ex, "XQ", "WG", "EN"}), s + " gfout"},
      {cards({ex, "XQ", "LD -1", "WG", "EN"}), s + " matrix gfout"},
      // A plane-wave sweep of 2 thetas and 2 phis.
      {cards({"EX 1,2,2,0,0.,0.,0.,10.,20.", "XQ", "EN"}),
       s + " excitation excitation excitation"},
      {cards({"EX 1,2,1,0,0.,0.,0.,10.", rp, "EN"}), s + " far excitation far"},
      {cards({"EX 1,2,1,0,0.,0.,0.,10.", "PT 2,1,1,1", "XQ", "EN"}),
       s + " excitation receiving"},
      {cards({ex, "XQ"}), s},  // the end of the deck acts as EN
  };
  auto dir = make_temp_dir();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cards);
    std::string listing = run_deck_text(dir, deck_of(c.cards));
    EXPECT_EQ(trace_text(), c.stages);
    expect_headers_match_trace(listing);
    EXPECT_NE(listing.find("\r\n RUN TIME ="), std::string::npos);
  }
  std::filesystem::remove_all(dir);
}

TEST(RestartState, MultiFrequencyCardSequences) {
  const std::string fr3 = "FR 0,3,0,0,100.,10.", fr2 = "FR 0,2,0,0,100.,10.";
  const std::string rp = "RP 0,1,1,0,90.,0.", ne = "NE 0,1,1,1,0.,0.,0.,0.,0.,0.";
  const std::string f = "frequency matrix excitation";
  const struct {
    std::string cards;
    std::string stages;
  } cases[] = {
      {cards({fr3, ex, "XQ", "EN"}), "start " + f + " " + f + " " + f},
      {cards({fr2, ex, rp, "EN"}), "start " + f + " far " + f + " far"},
      {cards({fr2, ex, rp, "XQ", "EN"}), "start " + f + " far " + f + " far"},
      // NE waits for XQ, which then computes the stored field requests.
      {cards({fr2, ex, ne, "XQ", "EN"}), "start " + f + " near " + f + " near"},
      {cards({fr2, ex, ne, rp, "EN"}), "start " + f + " near far " + f + " near far"},
      // The loop leaves one frequency: the second XQ has nothing left to do.
      {cards({fr2, ex, "XQ", "XQ", "EN"}), "start " + f + " " + f},
      {cards({fr2, ex, "GD 0,0,0,0,10.,.01,5.,1.", "XQ", "EN"}), "start " + f + " " + f},
      // WG writes its file at the first frequency; XQ goes on from there.
      {cards({fr2, ex, "WG", "XQ", "EN"}), "start frequency matrix gfout excitation " + f},
      {cards({fr2, "EX 0,1,3,1,1.", "XQ", "EN"}), "start " + f + " " + f + " impedance"},
      // A plane-wave sweep has the near field of every angle at every frequency.
      {cards({fr2, "EX 1,2,1,0,0.,0.,0.,10.", ne, "XQ", "EN"}),
       "start " + f + " near excitation near " + f + " near excitation near"},
  };
  auto dir = make_temp_dir();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cards);
    const std::string listing = run_deck_text(dir, deck_of(c.cards));
    EXPECT_EQ(trace_text(), c.stages);
    expect_headers_match_trace(listing);
    EXPECT_EQ(run.freq_count, 1);  // reset after the loop
  }
  std::filesystem::remove_all(dir);
}

TEST(RestartState, FrequenciesStepAddingOrMultiplying) {
  auto dir = make_temp_dir();
  run_deck_text(dir, deck_of(cards({"FR 0,3,0,0,100.,2.", ex, "XQ", "EN"})));
  EXPECT_EQ(save.frequency_mhz, 104.0);
  EXPECT_EQ(data.wavelength, static_cast<double>(299.8f) / 104.0);
  run_deck_text(dir, deck_of(cards({"FR 1,3,0,0,100.,2.", ex, "XQ", "EN"})));
  EXPECT_EQ(save.frequency_mhz, 400.0);
  // Without FR: the single-precision 299.8.
  run_deck_text(dir, deck_of(cards({ex, "XQ", "EN"})));
  EXPECT_EQ(save.frequency_mhz, 299.79998779296875);
  EXPECT_EQ(data.wavelength, 1.0);
  std::filesystem::remove_all(dir);
}

TEST(RestartState, ComputationsEndWithTheBlankLayout) {
  auto dir = make_temp_dir();
  const std::string blank = "\r\n\r\n\r\n\r\n\r\n\r\n";
  const std::string echo3 = " ***** DATA CARD NO.  3";
  std::string listing = run_deck_text(dir, deck_of(cards({ex, "XQ", "XQ", "EN"})));
  // The second XQ (card 3) runs no stage and writes the blank layout only.
  std::size_t at = listing.find(echo3);
  ASSERT_NE(at, std::string::npos);
  std::size_t end = listing.find("\r\n", at) + 2;
  EXPECT_EQ(listing.substr(end, blank.size() + 20), blank + " ***** DATA CARD NO.");
  // WG returns without the blank layout (after the lines of the file
  // writer); GD writes nothing after its echo.
  listing = run_deck_text(dir, deck_of(cards({ex, "XQ", "WG", "GD", "EN"})));
  at = listing.find(" ***** DATA CARD NO.  3   WG");
  ASSERT_NE(at, std::string::npos);
  end = listing.find("\r\n", at) + 2;
  const std::string file_lines =
      "\r\n\r\n\r\n ****NUMERICAL GREEN'S FUNCTION FILE ON TAPE 20 ****\r\n"
      "     MATRIX STORAGE -     25 COMPLEX NUMBERS\r\n\r\n\r\n\r\n";
  EXPECT_EQ(listing.substr(end, file_lines.size()), file_lines);
  end += file_lines.size();
  EXPECT_EQ(listing.substr(end, 24), " ***** DATA CARD NO.  4 ");
  at = listing.find("\r\n", end) + 2;
  EXPECT_EQ(listing.substr(at, 24), " ***** DATA CARD NO.  5 ");
  std::filesystem::remove_all(dir);
}

TEST(RestartState, NewStructureKeepsSourcesAndResetsItsDefaults) {
  auto dir = make_temp_dir();
  const std::string second = "CM SECOND\r\nCE\r\nGW 1,3,0.,0.,0.,0.,0.,1.,.001\r\nGE 0\r\n";
  std::string deck = deck_of(cards({"EX 1,3,1,0,10.,20.,30.,5.,0.,2.", "FR 0,2,0,0,50.,1.",
                                   "PT 2,1,1,1", "CP 1,1,1,2", "NX"})) +
                     second + "EN\r\n";
  run_deck_text(dir, deck);
  EXPECT_EQ(trace_text(), "");
  EXPECT_EQ(fpat.excitation_type, 0);  // reset per structure
  EXPECT_EQ(run.theta_count, 3);       // the plane-wave sweep persists
  EXPECT_EQ(run.theta_start, 10.0);
  EXPECT_EQ(run.eta, 30.0);
  EXPECT_EQ(run.freq_count, 1);
  EXPECT_EQ(run.freq_step, 1.0);  // kept from the last FR card
  EXPECT_EQ(run.current_print.mode, -2);
  EXPECT_EQ(yparm.coupling_port_count, 0);
  EXPECT_EQ(run.restart_point, 1);
  EXPECT_EQ(run.prev_kind, kind_geometry);
  EXPECT_EQ(save.frequency_mhz, 299.79998779296875);
  // Voltage sources persist across NX: XQ alone computes with them.
  deck = deck_of(cards({"EX 0,1,2,1,1.,0.,70.", "NX"})) + second + "XQ\r\nEN\r\n";
  run_deck_text(dir, deck);
  EXPECT_EQ(trace_text(), one);
  EXPECT_EQ(vsorc.applied_src_count, 1);
  EXPECT_EQ(vsorc.applied_src_seg[1], 2);
  EXPECT_EQ(run.impedance_norm, 70.0);  // kept; the table mode is reset
  EXPECT_EQ(run.impedance_mode, 0);
  std::filesystem::remove_all(dir);
}

TEST(RestartState, CardsStoreTheirData) {
  auto dir = make_temp_dir();
  // Loads accumulate on consecutive LD cards; LD -1 after LD is a load.
  run_deck_text(dir, deck_of(cards({"LD 0,1,1,2,50.", "LD 4,1,3,0,1.,2.,3.", "LD -1", "EN"})));
  EXPECT_EQ(zload.load_count, 3);
  EXPECT_EQ(run.ld_last[2], 3);
  EXPECT_EQ(run.ld_capacitance[2], 3.0);
  EXPECT_EQ(run.ld_type[3], -1);
  // LD -1 after another card clears the loads.
  run_deck_text(dir, deck_of(cards({"LD 0,1,1,2,50.", "EK 5", "LD -1", "EN"})));
  EXPECT_EQ(zload.load_count, 0);
  EXPECT_EQ(run.extended_kernel, 1);
  run_deck_text(dir, deck_of(cards({"EK 5", "EK -1", "EN"})));
  EXPECT_EQ(run.extended_kernel, 0);
  // CP: I2 = 0 clears the ports after another card; I4 = 0 adds one port.
  run_deck_text(dir, deck_of(cards({"CP 1,1,1,2", "CP 1,3", "EX 0,1,1", "CP 1,0", "EN"})));
  EXPECT_EQ(yparm.coupling_port_count, 0);
  run_deck_text(dir, deck_of(cards({"CP 1,1,1,2", "CP 1,3", "EN"})));
  EXPECT_EQ(yparm.coupling_port_count, 3);
  EXPECT_EQ(yparm.coupling_seg[3], 3);
  // Networks and lines; a TL impedance of zero or less makes a crossed line.
  run_deck_text(dir, deck_of(cards({"NT 1,1,1,2,1.,2.,3.,4.,5.,6.", "TL 1,2,1,3,-50.,1.",
                                   "EN"})));
  EXPECT_EQ(netcx.network_count, 2);
  EXPECT_EQ(netcx.net_kind[1], 1);
  EXPECT_EQ(netcx.net_y22_im[1], 6.0);
  EXPECT_EQ(netcx.net_kind[2], 3);
  EXPECT_EQ(netcx.net_y11_re[2], 50.0);
  EXPECT_EQ(netcx.net_seg2[2], 3);
  run_deck_text(dir, deck_of(cards({"NT 1,1,1,2", "EX 0,1,1", "TL 1,-1", "EN"})));
  EXPECT_EQ(netcx.network_count, 0);
  // RP option digits and averaging rules (the patterns with a source:
  // without one their gains are not numbers and the run stops).
  run_deck_text(dir, deck_of(cards({ex, "RP 0,10,4,1111,0.,0.,10.,90.,100.,3.", "EN"})));
  EXPECT_EQ(fpat.average_mode, 1);
  EXPECT_EQ(fpat.gain_directive, 1);
  EXPECT_EQ(fpat.normalize_mode, 1);
  EXPECT_EQ(fpat.axis_mode, 1);
  EXPECT_EQ(fpat.gain_norm, 3.0);
  EXPECT_EQ(gnd.far_field_mode, -1);  // cleared after the pattern
  run_deck_text(dir, deck_of(cards({ex, "RP 0,10,1,1001", "EN"})));
  EXPECT_EQ(fpat.average_mode, 0);
  EXPECT_EQ(fpat.phi_count, 1);
  EXPECT_EQ(fpat.gain_directive, 0);
  // XQ defaults: 3 asks for phi 0 and 90.
  run_deck_text(dir, deck_of(cards({ex, "XQ 3", "EN"})));
  EXPECT_EQ(fpat.theta_count, 91);
  EXPECT_EQ(fpat.phi_count, 2);
  EXPECT_EQ(fpat.phi_step, 90.0);
  run_deck_text(dir, deck_of(cards({ex, "XQ 2", "EN"})));
  EXPECT_EQ(fpat.phi_start, 90.0);
  // EX: a tiny voltage becomes 1 V; the impedance mode takes the units digit.
  run_deck_text(dir, deck_of(cards({"EX 0,1,1,-13,0.,1E-21,5.", "EX 5,1,2,10,2.", "EN"})));
  EXPECT_EQ(vsorc.applied_src_voltage[1], cplx(1.0, 0.0));
  EXPECT_EQ(vsorc.slope_src_voltage[1], cplx(2.0, 0.0));
  EXPECT_EQ(vsorc.slope_src_seg[1], 2);
  EXPECT_EQ(netcx.asymmetry_check, 1);
  EXPECT_EQ(run.impedance_mode, 0);
  // PT: a first position of 0 prints all; a last of 0 takes the first.
  run_deck_text(dir, deck_of(cards({"PT 0,1,0", "PQ 0,1,2", "EN"})));
  EXPECT_EQ(run.current_print.mode, -2);
  EXPECT_EQ(run.charge_print.mode, 0);
  EXPECT_EQ(run.charge_print.last, 2);
  // GN: finite ground with a second medium.
  run_deck_text(dir, deck_of(cards({"GN 0,0,0,0,10.,.01,5.,.001,20.,2.", "EN"})));
  EXPECT_EQ(gnd.ground_terms, 2);
  EXPECT_EQ(save.ground_sigma, 0.01);
  EXPECT_EQ(fpat.cliff_height_m, 2.0);
  std::filesystem::remove_all(dir);
}

TEST(RestartState, CommentCardsKeepTheFirstFourAndTheLast) {
  auto dir = make_temp_dir();
  std::string deck = "CM ONE\r\nCM TWO\r\nCM THREE\r\nCM FOUR\r\nCM FIVE\r\nce SIX\r\n" +
                     deck_head.substr(deck_head.find("GW")) + "EN\r\n";
  std::string listing = run_deck_text(dir, deck);
  EXPECT_EQ(save.comment_count, 5);
  EXPECT_EQ(comment_word(1, 4), " FOU");
  EXPECT_EQ(comment_word(1, 5), " SIX");
  for (const char* text : {" ONE", " FIVE", " SIX"})
    EXPECT_NE(listing.find(std::string(25, ' ') + text), std::string::npos) << text;
  EXPECT_EQ(listing.find("QUORVEX"), listing.rfind("QUORVEX"));  // one banner
  std::filesystem::remove_all(dir);
}

TEST(RestartState, SecondNearFieldCardWarnsInAMultiFrequencyRun) {
  auto dir = make_temp_dir();
  const std::string ne = "NE 0,1,1,1,0.,0.,0.,0.,0.,0.", nh = "NH 1,2,1,1,1.,0.,0.,0.,0.,0.";
  std::string listing = run_deck_text(dir, deck_of(cards({"FR 0,2,0,0,100.,10.", ne, nh, "EN"})));
  std::size_t at = listing.find("   NH   1     2");
  ASSERT_NE(at, std::string::npos);
  at = listing.find("\r\n", at) + 2;
  EXPECT_EQ(listing.substr(at, listing.find(" ***** DATA CARD NO.  4") - at),
            "\r\n\r\n\r\n          WHEN MULTIPLE FREQUENCIES ARE REQUESTED, ONLY ONE NEAR FIELD "
            "CARD CAN BE USED -\r\n          LAST CARD READ IS USED\r\n");
  EXPECT_EQ(fpat.near_magnetic, 1);
  EXPECT_EQ(fpat.near_mode, 1);
  EXPECT_EQ(fpat.near_x0, 1.0);
  EXPECT_EQ(trace_text(), "");
  std::filesystem::remove_all(dir);
}

TEST(RestartState, PlotFileStaysOpenForLaterPlotCards) {
  // Each structure's PL card asks for currents; the segment records of the
  // next structure's geometry end card go to the plot file.
  const std::string next = "NX\r\nCM NEXT\r\nCE\r\nGW 1,5,0.,0.,0.,0.,0.,1.,.001\r\nGE 0\r\n";
  const std::string deck = deck_head + "PL 1,1\r\n" + next + "PL 1,1\r\n" + next + "EN\r\n";
  const struct {
    bool file_before;    // "PLTDAT.ZOR" exists before the run
    int plot_records;    // records in "PLTDAT.ZOR"
    int default_records; // records in "fort.8"
  } cases[] = {
      {false, 10, -1},  // a second PL card keeps the file it opened
      {true, 1, 10},    // an existing file is left alone
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file_before);
    auto dir = make_temp_dir();
    if (c.file_before) write_file(dir / "PLTDAT.ZOR", "OLD\r\n");
    run_deck_text(dir, deck);
    auto records = [&](const char* name) {
      if (!std::filesystem::exists(dir / name)) return -1;
      return static_cast<int>(listing_lines(read_file(dir / name)).size());
    };
    EXPECT_EQ(records("PLTDAT.ZOR"), c.plot_records);
    EXPECT_EQ(records("fort.8"), c.default_records);
    std::filesystem::remove_all(dir);
  }
}
