// The main sequence of the workbench, its run matrix and the report.
#include "frontend/main_sequence.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "frontend/function_setup.h"
#include "frontend/plots.h"
#include "frontend/run_report.h"
#include "frontend/selection.h"
#include "optimizer/antenna_problems.h"
#include "optimizer/benchmark_suite.h"
#include "optimizer/constants.h"
#include "optimizer/optimizer_run.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/process.h"

int32_t ScreenWidth = 0;
int32_t ScreenHeight = 0;
std::string Alphabet;
std::string Digits;
std::string RunID;
std::string Quote;
std::string SpecChars;

namespace {

// Best fitness overall before any run: below every fitness.
const Real kBelowAnyFitness = -1E4200L;

// The ends of the probes-per-dimension sweep and the number of Gamma values.
const int16_t kNpNdMin = 2;
const int16_t kNpNdMax = 8;
const int16_t kNGamma = 11;

// Largest probe count whose one-dimensional runs get the probe-evolution plot.
const int16_t kMaxNp1D = 15;

// Creates or truncates a side file holding one line; false, with the reason
// in error, when it cannot be written.
bool WriteSideFile(const char* name, const char* line, std::string& error) {
  return WriteWholeFile(name, std::string(line) + "\r\n", error);
}

// The second line of a start-check box: the path that was looked at for the
// program (a regular file that may be executed).
std::string TriedLine(const std::string& program) {
  std::error_code ignored;
  const std::filesystem::path path =
      std::filesystem::absolute(ProgramPath(program), ignored).lexically_normal();
  return "\rTried: " + path.string();
}

// Shows why the run cannot go on; the exit status of a failed run.
int RunFailure(const std::string& why) {
  InfoBox("ERROR!  " + why + "  Run terminated.");
  return 1;
}

// Why the run cannot go on after a step that evaluated and plotted: an
// evaluation that cannot be trusted, else a plot file that was not written;
// empty when it can.
const std::string& StepFailure() {
  return !EvaluationFailure.empty() ? EvaluationFailure : PlotFileFailure;
}

// The system's reason for the last failed file operation, in parentheses
// (empty when it gave none).
std::string ErrnoReason() {
  return errno != 0 ? std::string(" (") + std::strerror(errno) + ")" : std::string();
}

// Writes a piece of the report and hands it to the file at once, so that a
// failure shows at the row that met it; false when it did not reach the file.
bool WriteReport(std::ofstream& report, const std::string& text) {
  errno = 0;
  report << text << std::flush;
  return static_cast<bool>(report);
}

// The reason a report write failed, for the failure box.
std::string ReportFailure(const std::string& name) {
  return "The report '" + name + "' could not be written" + ErrnoReason() + ".";
}

// Decimal text without blanks of an integer.
std::string Plain(int64_t v) { return NoBlanks(DecimalText(static_cast<Real>(v), 18)); }

// The box shown when the probe arrays cannot be created.
void ShowArrayFailure(int16_t Np, int16_t Nd, int32_t Nt) {
  InfoBox("Not enough memory for the probe arrays (Np=" + Plain(Np) + ", Nd=" + Plain(Nd) +
          ", Nt=" + Plain(Nt) + ").  Run terminated.");
}

// The initial-probe picture of a two-dimensional run: the window placement
// into the plotter settings, then the probes of step 0.
void PictureInitialProbes(int16_t x, int16_t y, int16_t w, int16_t h, Array3<Real>& R,
                          const int16_t& Np, const int32_t& Nt, Array1<Real>& XiMin,
                          Array1<Real>& XiMax, const Real& Frep, const std::string& FunctionName,
                          const std::string& FrepMode, const Real& Gamma) {
  WriteGnuplotIni(x, y, w, h);
  int16_t np = Np, probe = 1;
  int32_t nt = Nt, j = 0, step = 0;
  Real frep = Frep, fitness = 0, gamma = Gamma;
  std::string name = FunctionName, mode = FrepMode;
  PlotProbes2D(R, np, nt, j, XiMin, XiMax, frep, fitness, probe, step, name, mode, gamma);
}

}  // namespace

// Letters, digits and the run identifier from the clock.
void InitTextConstants() {
  Alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  Digits = "0123456789";
  const LocalClock now = ReadLocalClock();
  RunID = DateText(now) + ", " + TimeText(now);
}

// The quote character and the special characters.
void InitQuoteConstants() {
  Quote = std::string(1, static_cast<char>(34));
  SpecChars = "'(),#:;/_";
}

// Copies the start bounds back.
void RestoreDecisionSpace(int16_t& Nd, Array1<Real>& XiMin, Array1<Real>& XiMax,
                          Array1<Real>& XiMinStart, Array1<Real>& XiMaxStart) {
  for (int i = 1; i <= Nd; ++i) {
    XiMin(i) = XiMinStart(i);
    XiMax(i) = XiMaxStart(i);
  }
}

// Size check of the three probe arrays in 64 bits, against the machine's memory.
bool ProbeArraysFit(int16_t Np, int16_t Nd, int32_t Nt) {
  if (Np < 1 || Nd < 1 || Nt < 0) return false;
  uint64_t per_step = 0, positions = 0, fitness = 0, values = 0, bytes = 0;
  const uint64_t steps = static_cast<uint64_t>(Nt) + 1;
  const bool overflow =
      __builtin_mul_overflow(static_cast<uint64_t>(Np), static_cast<uint64_t>(Nd), &per_step) ||
      __builtin_mul_overflow(per_step, steps, &positions) ||
      __builtin_mul_overflow(static_cast<uint64_t>(Np), steps, &fitness) ||
      __builtin_mul_overflow(positions, uint64_t{2}, &values) ||
      __builtin_add_overflow(values, fitness, &values) ||
      __builtin_mul_overflow(values, uint64_t{sizeof(Real)}, &bytes);
  const uint64_t memory = PhysicalMemoryBytes();
  return !overflow && (memory == 0 || bytes <= memory);
}

// Size check in 64 bits, then the three arrays, old contents released first.
bool CreateProbeArrays(int16_t Np, int16_t Nd, int32_t Nt, Array3<Real>& R, Array3<Real>& A,
                       Array2<Real>& M) {
  R = Array3<Real>{};
  A = Array3<Real>{};
  M = Array2<Real>{};
  if (!ProbeArraysFit(Np, Nd, Nt)) return false;
  if (R.Resize(1, Np, 1, Nd, 0, Nt) && A.Resize(1, Np, 1, Nd, 0, Nt) && M.Resize(1, Np, 0, Nt))
    return true;
  R = Array3<Real>{};
  A = Array3<Real>{};
  M = Array2<Real>{};
  return false;
}

// Steps 1 to 22 of the workbench's life.
static int WorkbenchSteps() {
  std::string FunctionName;
  int16_t Nd = 0, Np = 0;
  int32_t Nt = 0;
  Real G = 0, DelT = 0, Alpha = 0, Beta = 0, Frep = 0;
  std::string InitProbes, InitAccel, FrepMode;
  Array3<Real> R, A;
  Array2<Real> M;
  Array1<Real> XiMin, XiMax, XiMinStart, XiMaxStart;
  Real Ldiag = 0;
  std::string RunConfirmed, AdaptiveDS, EarlyTerm;
  int16_t NGamma = kNGamma, NpNdMin = kNpNdMin, NpNdMax = kNpNdMax;

  InitialProbePicture = PictureInitialProbes;
  EvaluationFailure.clear();
  EvaluationRun.clear();
  EngineRuns = EngineRunRecord{};
  PlotFileFailure.clear();
  EngineStartWarned = false;

  FillFoxholeA();
  InitMathConstants();
  InitTextConstants();
  InitQuoteConstants();
  InitFieldConstants();
  InitUnitConstants();
  SeedRandom(SecondsSinceMidnight());
  DesktopSize(ScreenWidth, ScreenHeight);

  if (!ProgramExists("wgnuplot.exe")) {
    InfoBox("WARNING!  'wgnuplot.exe' not found.  Run terminated." + TriedLine("wgnuplot.exe"));
    return 1;
  }
  if (const int engine_error = ProgramRunError("VRX1500.EXE"); engine_error != 0) {
    const bool missing = engine_error == ENOENT || engine_error == ENOTDIR;
    InfoBox("WARNING!  'VRX1500.EXE' " +
            (missing ? std::string("not found")
                     : "cannot be run (" + std::string(std::strerror(engine_error)) + ")") +
            ".  Run terminated." + TriedLine("VRX1500.EXE"));
    return 1;
  }

  const char* const side_files[][2] = {
      {"ENDERR.DAT", "NO"}, {"FILE_MSG.DAT", "NO"}, {"NHSCALE.DAT", "0.00001"}};
  for (const auto& side : side_files) {
    std::string error;
    if (!WriteSideFile(side[0], side[1], error))
      return RunFailure("'" + std::string(side[0]) + "' could not be written (" + error + ").");
  }
  DeleteFile("ProbeCoordinates.DAT");
  DeleteFile("Frep.DAT");

  int16_t MaxNp1D = kMaxNp1D;

  SelectTestFunction(FunctionName);
  SetupFunction(FunctionName, Nd, Np, Nt, G, DelT, Alpha, Beta, Frep, R, A, M, XiMin, XiMax,
                XiMinStart, XiMaxStart, Ldiag, InitProbes, InitAccel, FrepMode);
  if (!EvaluationFailure.empty()) return RunFailure(EvaluationFailure);

  const Real SavedG = G, SavedDelT = DelT, SavedAlpha = Alpha, SavedBeta = Beta, SavedFrep = Frep;
  if (!CreateProbeArrays(Np, Nd, Nt, R, A, M)) {
    ShowArrayFailure(Np, Nd, Nt);
    return 1;
  }

  if (Nd == 2 && FunctionName.find("PBM_") != std::string::npos)
    InfoBox("Begin computing plot of function " + FunctionName + "?  May take a while - be patient...");
  if (Nd == 1) PlotParrottF4(FunctionName, XiMin, XiMax, R);
  if (Nd == 2) PlotFunctionSurface(FunctionName, XiMin, XiMax, R);
  if (!StepFailure().empty()) return RunFailure(StepFailure());
  if (!CreateProbeArrays(Np, Nd, Nt, R, A, M)) {
    ShowArrayFailure(Np, Nd, Nt);
    return 1;
  }

  ConfirmRun(FunctionName, Nd, Np, Nt, G, DelT, Alpha, Beta, Frep, R, A, M, InitProbes, InitAccel,
             FrepMode, RunConfirmed, AdaptiveDS, EarlyTerm);
  if (RunConfirmed != "YES") {
    Notice("Run not confirmed: nothing was run and no report was written.");
    return 0;
  }

  int32_t WindowHandle = 0;
  OpenProgressWindow(FunctionName, WindowHandle);

  // One Alpha and one G level, four NpNd values, eleven Gamma values.
  const int16_t AlphaLevels = 1, GLevels = 1;
  const int16_t TotRuns =
      static_cast<int16_t>(AlphaLevels * GLevels * ((kNpNdMax - kNpNdMin) / 2 + 1) * kNGamma);
  InfoBox("Tot Runs=" + DecimalText16(TotRuns));

  const std::string ReportName = FunctionName + ".DAT";
  errno = 0;
  std::ofstream RunReport(ReportName, std::ios::binary | std::ios::trunc);
  if (!RunReport)
    return RunFailure("The report '" + ReportName + "' could not be created" + ErrnoReason() + ".");
  ReportRow row0;
  row0.nt = Nt;
  row0.nd = Nd;
  row0.np = Np;
  row0.g = SavedG;
  row0.delt = SavedDelT;
  row0.alpha = SavedAlpha;
  row0.beta = SavedBeta;
  row0.frep = SavedFrep;
  row0.frep_mode = FrepMode;
  row0.fitness = -9999;
  row0.init_probes = InitProbes;
  if (!WriteReport(RunReport, ReportHeading(RunID, FunctionName) + ReportHeader() +
                                  ReportRowLine(row0) + ReportRule()))
    return RunFailure(ReportFailure(ReportName));

  Real BestOverall = kBelowAnyFitness, BestFitness = 0, BestG = 0, BestAlpha = 0, Gamma = 0;
  int64_t TotalNeval = 0;
  int16_t RunNo = 0, BestRunNo = 0, BestGammaIndex = 0, BestNp = 0, GammaIndex = 0;
  int32_t LastStep = 0;

  for (int16_t NpNd = kNpNdMin; NpNd <= kNpNdMax; NpNd = static_cast<int16_t>(NpNd + 2)) {
    Np = static_cast<int16_t>(Nd * NpNd);
    if (!CreateProbeArrays(Np, Nd, Nt, R, A, M)) {
      RunReport.close();
      ShowArrayFailure(Np, Nd, Nt);
      return 1;
    }
    for (GammaIndex = 1; GammaIndex <= NGamma; ++GammaIndex) {
      RunNo = static_cast<int16_t>(RunNo + 1);
      Alpha = SavedAlpha;
      G = SavedG;
      Gamma = static_cast<Real>(GammaIndex - 1) / static_cast<Real>(NGamma - 1);
      DelT = SavedDelT;
      Beta = SavedBeta;
      Frep = SavedFrep;
      RestoreDecisionSpace(Nd, XiMin, XiMax, XiMinStart, XiMaxStart);
      EvaluationRun = "run " + Plain(RunNo);
      RunOptimizer(Nd, Np, Nt, G, DelT, Alpha, Beta, Frep, R, A, M, XiMin, XiMax, Ldiag, InitProbes,
                   InitAccel, FrepMode, FunctionName, LastStep, EarlyTerm, BestFitness, GammaIndex,
                   NGamma, Gamma, BestOverall, AdaptiveDS, NpNdMax, NpNdMin, RunNo, TotRuns);
      // A run whose evaluations cannot be trusted, or whose initial-probe
      // picture could not be written, has no row: the matrix ends.
      if (!StepFailure().empty()) return RunFailure(StepFailure());
      if (BestFitness >= BestOverall) {
        BestRunNo = RunNo;
        BestOverall = BestFitness;
        BestGammaIndex = GammaIndex;
        BestNp = Np;
        BestG = G;
        BestAlpha = Alpha;
      }
      const int64_t Neval = static_cast<int64_t>(Np) * (static_cast<int64_t>(LastStep) + 1);
      TotalNeval += Neval;
      if (!WriteReport(RunReport, ReportRowLine({RunNo, Gamma, Nt, Nd, Np, G, DelT, Alpha, Beta,
                                                 LastStep, Neval, Frep, FrepMode, BestFitness,
                                                 InitProbes})))
        return RunFailure(ReportFailure(ReportName));
    }
  }
  if (!WriteReport(RunReport, ReportTotalLine(TotalNeval)))
    return RunFailure(ReportFailure(ReportName));

  if (BestRunNo == 0) {
    errno = 0;
    RunReport.close();
    if (RunReport.fail()) return RunFailure(ReportFailure(ReportName));
    InfoBox("No best run: no run's best fitness is a number.");
    return 0;
  }

  Gamma = static_cast<Real>(BestGammaIndex - 1) / static_cast<Real>(NGamma - 1);
  InfoBox("  Best Run#=" + DecimalText16(BestRunNo) + "   Gamma=" + DecimalText(Gamma));

  DelT = SavedDelT;
  Beta = SavedBeta;
  Frep = SavedFrep;
  Np = BestNp;
  G = BestG;
  Alpha = BestAlpha;
  if (!CreateProbeArrays(Np, Nd, Nt, R, A, M)) {
    RunReport.close();
    ShowArrayFailure(Np, Nd, Nt);
    return 1;
  }
  RestoreDecisionSpace(Nd, XiMin, XiMax, XiMinStart, XiMaxStart);
  EvaluationRun = "the re-run of run " + Plain(BestRunNo);
  RunOptimizer(Nd, Np, Nt, G, DelT, Alpha, Beta, Frep, R, A, M, XiMin, XiMax, Ldiag, InitProbes,
               InitAccel, FrepMode, FunctionName, LastStep, EarlyTerm, BestFitness, BestGammaIndex,
               NGamma, Gamma, BestOverall, AdaptiveDS, NpNdMax, NpNdMin, RunNo, TotRuns);
  if (!StepFailure().empty()) return RunFailure(StepFailure());
  RestoreDecisionSpace(Nd, XiMin, XiMax, XiMinStart, XiMaxStart);

  if (!WriteReport(RunReport,
                   ReportRule() + ReportRowLine({BestRunNo, Gamma, Nt, Nd, Np, G, DelT, Alpha, Beta,
                                                 LastStep,
                                                 static_cast<int64_t>(Np) *
                                                     (static_cast<int64_t>(LastStep) + 1),
                                                 Frep, FrepMode, BestFitness, InitProbes})))
    return RunFailure(ReportFailure(ReportName));
  errno = 0;
  RunReport.close();
  if (RunReport.fail()) return RunFailure(ReportFailure(ReportName));

  int16_t BestProbe = 0;
  int32_t BestStep = 0;
  ShowBestFitness(Np, Nd, LastStep, M, R, BestProbe, BestStep, FunctionName);
  PlotBestFitness(Nd, Np, LastStep, G, DelT, Alpha, Beta, Frep, M, InitProbes, InitAccel, FrepMode,
                  FunctionName, Gamma);
  PlotAverageDistance(Nd, Np, LastStep, G, DelT, Alpha, Beta, Frep, M, InitProbes, InitAccel,
                      FrepMode, FunctionName, R, Ldiag, Gamma);
  PlotBestProbeNumber(Nd, Np, LastStep, G, DelT, Alpha, Beta, Frep, M, InitProbes, InitAccel,
                      FrepMode, FunctionName, Gamma);
  if (Nd == 2) {
    int16_t Count = 10;
    PlotBestTrajectories2D(Count, M, R, XiMin, XiMax, Np, Nd, LastStep, FunctionName);
    Count = 16;
    PlotProbeTrajectories2D(Count, M, R, XiMin, XiMax, Np, Nd, LastStep, FunctionName);
  }
  if (Nd == 3) {
    int16_t Count = 4;
    PlotBestTrajectories3D(Count, M, R, XiMin, XiMax, Np, Nd, LastStep, FunctionName);
  }
  if (Nd == 1) {
    WriteProbeCoordinates(MaxNp1D, Nd, Np, LastStep, G, DelT, Alpha, Beta, Frep, R, M, InitProbes,
                          InitAccel, FrepMode, FunctionName, Gamma);
    if (Np <= MaxNp1D)
      PlotProbeEvolution(MaxNp1D, Nd, Np, LastStep, G, DelT, Alpha, Beta, Frep, R, M, InitProbes,
                         InitAccel, FrepMode, FunctionName, Gamma);
    DeleteProbeFiles();
  }
  // A result plot whose file could not be written stopped the plots after it.
  if (!PlotFileFailure.empty()) return RunFailure(PlotFileFailure);
  return 0;
}

// The steps, then the account of the engine runs that failed along the way
// (their fitness was taken as 1): a box, and status 1 for a run that would
// otherwise have ended well.
int WorkbenchMain() {
  const int status = WorkbenchSteps();
  if (EngineRuns.failed == 0) return status;
  InfoBox("ERROR!  " + Plain(EngineRuns.failed) + " of " + Plain(EngineRuns.runs) +
          " engine runs failed; their fitness was taken as 1; the first: " + EngineRuns.first + ".");
  return status == 0 ? 1 : status;
}
