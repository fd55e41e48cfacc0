// The best-fitness box, the three run series plots and the run summary.
#include "frontend/series_plots.h"

#include <vector>

#include "frontend/main_sequence.h"
#include "frontend/plot_interface.h"
#include "platform/dialogs.h"

namespace {

// The carriage return that ends the lines of a message box.
const std::string kCR = "\r";

// The window of a series plot at the given origin fraction.
void PlaceSeriesWindow(Real origin) {
  // One fraction sets both x and y, so the window's corner lies on the screen's diagonal. The
  // plots pass 0.1, 0.15 and 0.2, which staggers their windows; with a size of 0.6, even an origin
  // of 0.2 ends at 0.8 of the screen.
  int16_t x = ScreenPart(origin, ScreenWidth), y = ScreenPart(origin, ScreenHeight);
  int16_t w = ScreenPart(0.6L, ScreenWidth), h = ScreenPart(0.6L, ScreenHeight);
  WriteGnuplotIni(x, y, w, h);
}

// "[Np probes, LastStep time steps]".
std::string RunSizeText(int16_t Np, int32_t LastStep) {
  // LastStep is the index of the last step, not a row count: steps start at 0, so LastStep = 100
  // reads "100 time steps" while the plots write 101 rows.
  return "[" + IntToText(Np) + " probes, " + NoBlanks(DecimalText32(LastStep)) + " time steps]";
}

}  // namespace

// Scan from probe 1 with greater-or-equal.
int16_t BestProbeOfStep(Array2<Real>& M, int16_t Np, int32_t j, Real& Best) {
  // Starting from probe 1's own value lets the first comparison accept probe 1 whenever that value
  // is a number. If it is NaN, each comparison is false, so Best stays NaN and the result is 0.
  Best = M(1, j);
  int16_t chosen = 0;
  for (int16_t p = 1; p <= Np; ++p) {
    // Fitnesses 3, 5, 5 choose probes 1, 2, 3 in turn and return 3. A strict comparison would
    // change the tie rule and also leave 0 whenever probe 1 is the best.
    if (M(p, j) >= Best) {
      Best = M(p, j);
      chosen = p;
    }
  }
  // The callers treat 0 differently: PlotAverageDistance replaces it by probe 1, while
  // PlotBestProbeNumber writes it out as it is.
  return chosen;
}

// Whole-run scan, then the message box.
void ShowBestFitness(int16_t& Np, int16_t& Nd, int32_t& LastStep, Array2<Real>& M,
                     Array3<Real>& R, int16_t& Probe, int32_t& Step, std::string& FunctionName) {
  Real best = M(1, 0);
  Probe = 1;  // stands in when no fitness compares as a number
  Step = 0;
  for (int32_t j = 0; j <= LastStep; ++j) {
    for (int16_t p = 1; p <= Np; ++p) {
      // Steps form the outer loop, so a tie goes to the later step first and only within one step
      // to the higher probe. An equal best at probe 2, step 3 and probe 1, step 9 gives probe 1,
      // step 9.
      if (M(p, j) >= best) {
        best = M(p, j);
        Probe = p;
        Step = j;
      }
    }
  }
  // Rounding to 8 places affects only the text; the choice above was made on the full values.
  std::string text = FunctionName + kCR + "Best Fitness = " + PlainText(Round(best, 8)) +
                     " returned by" + kCR + "Probe # " + IntToText(Probe) + " at Time Step " +
                     NoBlanks(DecimalText32(Step)) + kCR + kCR + "P" + IntToText(Probe) +
                     " coordinate" + (Nd > 1 ? "s" : "") + ":" + kCR;
  // The coordinates are read at Step, where the best fitness occurred, and not at LastStep, since
  // the probe may have moved on by then.
  for (int16_t i = 1; i <= Nd; ++i)
    text += DecimalText16(i) + "    " + PlainText(Round(R(Probe, i, Step), 8)) + kCR;
  InfoBox(text);
}

// Per-step best into "Fitness"; the label adds the overall best.
void PlotBestFitness(int16_t& Nd, int16_t& Np, int32_t& LastStep, Real& G, Real& DelT,
                     Real& Alpha, Real& Beta, Real& Frep, Array2<Real>& M,
                     std::string& InitProbes, std::string& InitAccel, std::string& FrepMode,
                     std::string& FunctionName, Real& Gamma) {
  std::string summary;
  RunSummaryText(summary, Nd, Np, G, DelT, Alpha, Beta, Frep, InitProbes, InitAccel, FrepMode,
                 FunctionName, Gamma);
  // Kept apart from the per-step best because the curve can fall again: step bests of 2, 9 and 4
  // plot as such, while the label shows 9.
  Real overall = M(1, 0);
  std::vector<std::string> lines;
  for (int32_t i = 0; i <= LastStep; ++i) {
    Real best = 0;
    // Only the value handed back through best matters here; the probe number is ignored.
    BestProbeOfStep(M, Np, i, best);
    for (int16_t p = 1; p <= Np; ++p)
      if (M(p, i) >= overall) overall = M(p, i);
    // Each row holds the step and its value, and step 0 is included.
    lines.push_back(ApplyMask("###### #######.#######", {static_cast<Real>(i), best}));
  }
  WritePlotFile("Fitness", lines);
  // The summary already ends with a line break mark, so this text begins on a line of its own.
  const std::string label = summary + "Best Fitness = " + PlainText(Round(overall, 8));
  // The doubled backslash puts the two characters backslash and n into the text; gnuplot itself
  // turns them into a line break.
  const std::string title = "Best Fitness vs Time Step\\n" + RunSizeText(Np, LastStep);
  PlaceSeriesWindow(0.1L);
  Plot2D("Fitness", title, "0.7", "0.7", "Time Step\\n\\n.", ".\\n\\nBest Fitness(X)", "", "", "",
         "", "", "", "", "", "wgnuplot.exe", " with lines linewidth 2", label);
}

// Spread around each step's own best probe (probe 1 when none is chosen).
void PlotAverageDistance(int16_t& Nd, int16_t& Np, int32_t& LastStep, Real& G, Real& DelT,
                         Real& Alpha, Real& Beta, Real& Frep, Array2<Real>& M,
                         std::string& InitProbes, std::string& InitAccel, std::string& FrepMode,
                         std::string& FunctionName, Array3<Real>& R, Real& Ldiag, Real& Gamma) {
  std::string summary;
  RunSummaryText(summary, Nd, Np, G, DelT, Alpha, Beta, Frep, InitProbes, InitAccel, FrepMode,
                 FunctionName, Gamma);
  std::vector<std::string> lines;
  for (int32_t i = 0; i <= LastStep; ++i) {
    Real best = 0;
    int16_t b = BestProbeOfStep(M, Np, i, best);
    // Probes are numbered from 1, so 0 must not reach the index of R below.
    if (b == 0) b = 1;
    Real sum = 0;
    for (int16_t p = 1; p <= Np; ++p) {
      Real d2 = 0;
      // Sums the squared coordinate differences; the root taken after the loop is the Euclidean
      // distance to probe b.
      for (int16_t k = 1; k <= Nd; ++k) d2 += Power(R(b, k, i) - R(p, k, i), 2);
      sum += Sqrt(d2);
    }
    // Probe b adds a distance of 0 to the sum, so the divisor counts only the other Np - 1 probes.
    // Distances 0, 3 and 5 with Ldiag 10 give 8 / (2 * 10) = 0.4. This needs Np above 1 and a
    // nonzero Ldiag.
    const Real average = sum / (static_cast<Real>(Np - 1) * Ldiag);
    lines.push_back(ApplyMask("###### #######.#######", {static_cast<Real>(i), average}));
  }
  WritePlotFile("Davg", lines);
  const std::string title = "Average Distance of " + IntToText(static_cast<int16_t>(Np - 1)) +
                            " Probes to Best Probe\\nNormalized to Size of Decision Space\\n" +
                            RunSizeText(Np, LastStep);
  PlaceSeriesWindow(0.2L);
  Plot2D("Davg", title, "0.7", "0.9", "Time Step\\n\\n.", ".\\n\\n<D>/Ldiag", "", "", "", "", "",
         "", "", "", "wgnuplot.exe", " with lines linewidth 2", summary);
}

// Best probe of each step into "Best Probe", y range 0..Np+1.
void PlotBestProbeNumber(int16_t& Nd, int16_t& Np, int32_t& LastStep, Real& G, Real& DelT,
                         Real& Alpha, Real& Beta, Real& Frep, Array2<Real>& M,
                         std::string& InitProbes, std::string& InitAccel, std::string& FrepMode,
                         std::string& FunctionName, Real& Gamma) {
  std::string summary;
  RunSummaryText(summary, Nd, Np, G, DelT, Alpha, Beta, Frep, InitProbes, InitAccel, FrepMode,
                 FunctionName, Gamma);
  std::vector<std::string> lines;
  for (int32_t i = 0; i <= LastStep; ++i) {
    Real best = 0;
    // A 0 is kept on purpose in the data, so a step without a chosen probe shows as a point on the
    // lower edge of the plot.
    const int16_t b = BestProbeOfStep(M, Np, i, best);
    lines.push_back(ApplyMask("###### #####", {static_cast<Real>(i), static_cast<Real>(b)}));
  }
  WritePlotFile("Best Probe", lines);
  const std::string title = "Best Probe Number vs Time Step\\n" + RunSizeText(Np, LastStep);
  PlaceSeriesWindow(0.15L);
  // The upper limit of Np + 1 keeps the highest probe off the frame: 8 probes give a range of 0 to
  // 9.
  Plot2D("Best Probe", title, "0.7", "0.7", "Time Step\\n\\n.", ".\\n\\nBest Probe #", "", "", "",
         "", "0", FormatNum(static_cast<Real>(Np) + 1, 0), "", "", "wgnuplot.exe",
         " pt 8 ps .5 lw 1", summary);
}

// The eleven summary lines joined.
void RunSummaryText(std::string& Summary, int16_t& Nd, int16_t& Np, Real& G, Real& DelT,
                    Real& Alpha, Real& Beta, Real& Frep, std::string& InitProbes,
                    std::string& InitAccel, std::string& FrepMode, std::string& FunctionName,
                    Real& Gamma) {
  const std::string nl = "\\n";
  std::string axisNote;
  // The note needs this exact text and more than one dimension. Both counts are converted before
  // dividing so that a fraction survives: 10 probes in 4 dimensions give 2.5 per axis.
  if (InitProbes == "UNIFORM ON-AXIS" && Nd > 1)
    axisNote = " (" + NoBlanks(DecimalText(static_cast<Real>(Np) / static_cast<Real>(Nd), 7)) +
               "/axis)";
  // Overwrites whatever Summary held. RunID is not a parameter but shared state, so it must be set
  // before a plot is labelled. The closing mark on the last line lets PlotBestFitness append its
  // own line directly.
  Summary = RunID + nl +
            FunctionName + " Function" + " (" + IntToText(Nd) + "-D) " + nl +
            IntToText(Np) + " probes" + axisNote + nl +
            "G = " + FormatRounded(G, 2) + nl +
            "Alpha = " + FormatRounded(Alpha, 1) + nl +
            "Beta = " + FormatRounded(Beta, 1) + nl +
            "DelT = " + FormatRounded(DelT, 1) + nl +
            "Gamma = " + FormatRounded(Gamma, 3) + nl +
            "Init Probes " + InitProbes + nl +
            "Init Accel " + InitAccel + nl +
            "Frep = " + FormatRounded(Frep, 3) + " (" + FrepMode + ")" + nl;
}
