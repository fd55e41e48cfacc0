// The whole life of the workbench: constants, seeding, start checks, side
// files, selection, set-up, the pre-run picture, confirmation, the progress
// window, the 44-run matrix with its report, the best re-run and the result
// plots. Also the text constants and the screen size the plots read.
#pragma once

#include <cstdint>
#include <string>

#include "numbers/arrays.h"
#include "numbers/numbers.h"

// Size of the full screen in pixels.
extern int32_t ScreenWidth;
extern int32_t ScreenHeight;

// Text constants (InitTextConstants, InitQuoteConstants).
extern std::string Alphabet;
extern std::string Digits;
extern std::string RunID;      // "mm-dd-yyyy, hh:mm:ss" of this start
extern std::string Quote;      // one double-quote character
extern std::string SpecChars;

// Sets Alphabet, Digits and RunID (the local date and time, taken once).
void InitTextConstants();
// Sets Quote and SpecChars.
void InitQuoteConstants();

// Puts the decision space back to its start bounds on axes 1..Nd.
void RestoreDecisionSpace(int16_t& Nd, Array1<Real>& XiMin, Array1<Real>& XiMax,
                          Array1<Real>& XiMinStart, Array1<Real>& XiMaxStart);

// True when R, A (1..Np, 1..Nd, 0..Nt) and M (1..Np, 0..Nt) can be held: their
// size, computed in 64 bits without overflow, fits the machine's memory.
bool ProbeArraysFit(int16_t Np, int16_t Nd, int32_t Nt);

// Creates R, A (1..Np, 1..Nd, 0..Nt) and M (1..Np, 0..Nt), all zero, after
// checking their size in 64 bits against overflow and the machine's memory;
// false (and all three empty) when they cannot be held.
bool CreateProbeArrays(int16_t Np, int16_t Nd, int32_t Nt, Array3<Real>& R, Array3<Real>& A,
                       Array2<Real>& M);

// Runs the workbench once from start to end. Returns the exit status: 0 at
// a normal end (a refused confirmation included), 1 after a start check,
// probe arrays that cannot be created, a side file, "INFILE.DAT" or the
// report that cannot be written, antenna results that cannot be trusted
// (EvaluationFailure), or a plot file that cannot be written
// (PlotFileFailure); each failure is shown in a box first. Engine runs
// that failed (EngineRuns) do not stop the run: at its end a box counts
// them and names the first, and the status is 1.
int WorkbenchMain();
