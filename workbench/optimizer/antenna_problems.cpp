// The antenna objectives: the cards of each problem's deck "PBMn.ZOR", the
// total gain of the first pattern row read back from the listing "PBMn.OUT",
// and the five objectives, each one evaluation (antenna_evaluation.cpp runs
// the engine).
#include "optimizer/antenna_problems.h"

#include <cmath>
#include <fstream>

#include "optimizer/constants.h"
#include "platform/clock.h"

std::string AddNoise;

namespace {

// The third head line of the pattern table; the next line is the first row.
const char kPatternHeader[] = "DEGREES  DEGREES";
// Columns 37 to 44 of a pattern row hold the total gain in dB.
const size_t kGainColumn = 37;
const size_t kGainWidth = 8;
// Wire radius of every antenna, as written on the wire cards.
const char kWireRadius[] = "0.00001";
// Frequency card: 299.79564 MHz, a free-space wavelength of about one metre.
const char kFrequencyCard[] = "FR 0,1,0,0,299.79564,0.";
// Gap of the fourth problem's centre wire above and below the feed.
const Real kBentGap = 0.01L;

// I(v): decimal text of a 16-bit integer without blanks.
std::string IText(int16_t v) { return NoBlanks(DecimalText16(v)); }

// S(v): decimal text of a real with 15 digits without blanks.
std::string SText(Real v) { return NoBlanks(DecimalText(v, 15)); }

// S.(v): S(v) with a point appended when it has none.
std::string SPointText(Real v) {
  std::string s = SText(v);
  if (s.find('.') == std::string::npos) s += '.';
  return s;
}

// A 16-bit count from an integral real (nearest, ties to even).
int16_t Count16(Real v) { return ToInt16(v); }

// The five head cards: file name, run ID, probe numbers, first coordinates.
void AppendHead(std::vector<std::string>& cards, int n, Array3<Real>& R, int16_t& Nd,
                int16_t& p, int32_t& j) {
  const LocalClock now = ReadLocalClock();
  cards.push_back("CM File: PBM" + std::to_string(n) + ".ZOR");
  cards.push_back("CM Run ID " + DateText(now) + " " + TimeText(now));
  cards.push_back("CM Nd=" + DecimalText16(Nd) + ", p=" + DecimalText16(p) + ", j=" +
                  DecimalText32(j));
  cards.push_back("CM R(p,1,j)=" + DecimalText(R(p, 1, j)) + ", R(p,2,j)=" +
                  DecimalText(R(p, 2, j)));
  cards.push_back("CE");
}

// Polar angle text of x2 in degrees rounded to two decimals.
std::string AngleText(Real x2) { return SPointText(Round(Rad2Deg * x2, 2)); }

// 2 (INT(100 L) \ 2): the even segment count belonging to a length L.
Real EvenSegments(Real L) { return 2 * static_cast<Real>(IntDiv(Floor(100 * L), 2)); }

// Straight dipole of length x1 along z, fed at its centre; theta = x2, phi = 0.
void Pbm1Cards(std::vector<std::string>& cards, Real x1, Real x2) {
  const int16_t N = Count16(EvenSegments(x1) + 1);
  const int16_t F = Count16(static_cast<Real>(IntDiv(N, 2)) + 1);
  const std::string H = SPointText(Round(x1 / 2, 6));
  cards.push_back("GW 1," + IText(N) + ",0.,0.,-" + H + ",0.,0.," + H + "," + kWireRadius);
  cards.push_back("GE");
  cards.push_back("EX 0,1," + IText(F) + ",0,1.,0.");
  cards.push_back(kFrequencyCard);
  cards.push_back("RP 0,1,1,1001," + AngleText(x2) + ",0.,0.,0.,1000.");
}

// Ten half-wave dipoles along z spaced x1 along x; theta = x2, phi = 90.
void Pbm2Cards(std::vector<std::string>& cards, Real x1, Real x2) {
  for (int k = -9; k <= 9; k += 2) {
    const std::string tag = SText(static_cast<Real>(IntDiv(k + 11, 2)));
    const std::string X = SText(x1 * k / 2);
    cards.push_back("GW " + tag + ",49," + X + ",0.,-0.25," + X + ",0.,0.25," + kWireRadius);
  }
  cards.push_back("GE");
  for (int16_t e = 1; e <= 10; ++e) cards.push_back("EX 0," + IText(e) + ",25,0,1.,0.");
  cards.push_back(kFrequencyCard);
  cards.push_back("RP 0,1,1,1001," + AngleText(x2) + ",90.,0.,0.,1000.");
}

// Eight half-wave dipoles on the unit circle with phases from x1; theta = x2.
void Pbm3Cards(std::vector<std::string>& cards, Real x1, Real x2) {
  static const char* const kPositions[8][2] = {
      {"1", "0"},   {"0.70711", "0.70711"},   {"0", "1"},  {"-0.70711", "0.70711"},
      {"-1", "0"},  {"-0.70711", "-0.70711"}, {"0", "-1"}, {"0.70711", "-0.70711"}};
  for (int16_t i = 1; i <= 8; ++i) {
    const std::string X = kPositions[i - 1][0];
    const std::string Y = kPositions[i - 1][1];
    cards.push_back("GW " + IText(i) + ",49," + X + "," + Y + ",-0.25," + X + "," + Y +
                    ",0.25," + kWireRadius);
  }
  cards.push_back("GE");
  for (int16_t i = 1; i <= 8; ++i) {
    const Real q = -std::cos(TwoPi * x1 * (i - 1));
    cards.push_back("EX 0," + IText(i) + ",25,0," + SPointText(Round(std::cos(q), 6)) + "," +
                    SPointText(Round(std::sin(q), 6)));
  }
  cards.push_back(kFrequencyCard);
  cards.push_back("RP 0,1,1,1001," + AngleText(x2) + ",0.,0.,0.,1000.");
}

// Bent dipole of total length 2 x1, arms at angle x2 to the xy plane.
void Pbm4Cards(std::vector<std::string>& cards, Real x1, Real x2) {
  const Real L = 2 * x1;
  const Real a = (L - 2 * kBentGap) / 2;
  const Real Xa = Round(std::cos(x2) * a, 6);
  const Real Za = Round(std::sin(x2) * a, 6);
  const std::string G = SText(kBentGap);
  const std::string XT = SPointText(Xa);
  const std::string ZT = SPointText(kBentGap + Za);
  const std::string Ns = SText(static_cast<Real>(IntDiv(EvenSegments(L), 2)));
  cards.push_back(std::string("GW 1,5,0.,0.,-") + G + ",0.,0.," + G + "," + kWireRadius);
  cards.push_back("GW 2," + Ns + ",0.,0.," + G + "," + XT + ",0.," + ZT + "," + kWireRadius);
  cards.push_back("GW 3," + Ns + ",0.,0.,-" + G + "," + XT + ",0.,-" + ZT + "," + kWireRadius);
  cards.push_back("GE");
  cards.push_back("EX 0,1,3,0,1.,0.");
  cards.push_back(kFrequencyCard);
  cards.push_back("RP 0,1,1,1001,90.,0.,0.,0.,1000.");
}

// Nd + 1 collinear half-wave dipoles along y with centre spacings x1 .. xNd.
void Pbm5Cards(std::vector<std::string>& cards, Array3<Real>& R, int16_t Nd, int16_t p,
               int32_t j) {
  Real total = 0;
  for (int i = 1; i <= Nd; ++i) total += R(p, i, j);
  const Real Y0 = -(0.5L + total) / 2;
  Real before = 0;  // sum of the spacings ahead of element e
  for (int16_t e = 1; e <= Nd + 1; ++e) {
    const Real Ys = Round(Y0 + before, 6);
    const Real Ye = Round(Ys + 0.5L, 6);
    cards.push_back("GW " + IText(e) + ",49,0.," + SText(Ys) + ",0.,0.," + SText(Ye) + ",0.," +
                    kWireRadius);
    if (e <= Nd) before += R(p, e, j);
  }
  cards.push_back("GE");
  for (int16_t e = 1; e <= Nd + 1; ++e) cards.push_back("EX 0," + IText(e) + ",25,0,1.,0.");
  cards.push_back(kFrequencyCard);
  cards.push_back("RP 0,1,1,1001,90.,0.,0.,0.,1000.");
}

// A single evaluation of problem n for probe p at step j.
Real EvaluateAntenna(int n, Array3<Real>& R, int16_t& Nd, int16_t& p, int32_t& j) {
  std::vector<Real> fitness;
  EvaluateAntennaDecks(n, {AntennaDeckCards(n, R, Nd, p, j)}, "",
                       "probe " + std::to_string(p) + " at step " + std::to_string(j), fitness);
  return fitness.front();
}

}  // namespace

// Keys "PBM_1" to "PBM_5".
int AntennaProblemNumber(const std::string& FunctionName) {
  if (FunctionName.size() != 5 || FunctionName.compare(0, 4, "PBM_") != 0) return 0;
  const char n = FunctionName[4];
  return n >= '1' && n <= '5' ? n - '0' : 0;
}

// Head, geometry, GE, excitation, FR, RP, XQ and EN cards of problem n.
std::vector<std::string> AntennaDeckCards(int n, Array3<Real>& R, int16_t& Nd, int16_t& p,
                                          int32_t& j) {
  std::vector<std::string> cards;
  AppendHead(cards, n, R, Nd, p, j);
  const Real x1 = R(p, 1, j);
  const Real x2 = R(p, 2, j);
  switch (n) {
    case 1: Pbm1Cards(cards, x1, x2); break;
    case 2: Pbm2Cards(cards, x1, x2); break;
    case 3: Pbm3Cards(cards, x1, x2); break;
    case 4: Pbm4Cards(cards, x1, x2); break;
    default: Pbm5Cards(cards, R, Nd, p, j); break;
  }
  cards.push_back("XQ");
  cards.push_back("EN");
  return cards;
}

// Scans for the pattern header and cuts the gain columns of the next line.
std::string ListingGainText(const std::string& listing_name) {
  std::ifstream listing(listing_name, std::ios::binary);
  if (!listing) return "";
  std::string line;
  bool header = false;
  while (std::getline(listing, line)) {
    if (line.find(kPatternHeader) != std::string::npos) {
      header = true;
      break;
    }
  }
  if (!header || !std::getline(listing, line)) return "";
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (line.size() < kGainColumn) return "";
  return NoBlanks(line.substr(kGainColumn - 1, kGainWidth));
}

// 10^(g/10) by the power rule for the gain g of the text.
Real GainFitness(const std::string& gain_text) {
  const Real g = ReadNumber(gain_text);
  return Power(10, g / 10);
}

// The fitness of the gain text of the listing.
Real ListingFitness(const std::string& listing_name) {
  return GainFitness(ListingGainText(listing_name));
}

// Dipole problem: one engine run on "PBM1.ZOR".
Real Pbm1Objective(Array3<Real>& R, int16_t& Nd, int16_t& p, int32_t& j) {
  return EvaluateAntenna(1, R, Nd, p, j);
}

// Ten-dipole array: one engine run on "PBM2.ZOR", plus noise when switched on.
Real Pbm2Objective(Array3<Real>& R, int16_t& Nd, int16_t& p, int32_t& j) {
  return EvaluateAntenna(2, R, Nd, p, j);
}

// Phased circular array: one engine run on "PBM3.ZOR".
Real Pbm3Objective(Array3<Real>& R, int16_t& Nd, int16_t& p, int32_t& j) {
  return EvaluateAntenna(3, R, Nd, p, j);
}

// Bent dipole: one engine run on "PBM4.ZOR".
Real Pbm4Objective(Array3<Real>& R, int16_t& Nd, int16_t& p, int32_t& j) {
  return EvaluateAntenna(4, R, Nd, p, j);
}

// Collinear array: one engine run on "PBM5.ZOR".
Real Pbm5Objective(Array3<Real>& R, int16_t& Nd, int16_t& p, int32_t& j) {
  return EvaluateAntenna(5, R, Nd, p, j);
}
