// The five antenna objectives, whose fitness is the power gain the engine
// computes for a wire antenna built from the probe's coordinates, the noise
// switch of the second problem, and the pieces every evaluation is made of:
// the deck cards, the engine run and the gain read back from the listing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "numbers/arrays.h"
#include "numbers/numbers.h"
#include "platform/process.h"

// Noise switch of the second antenna problem: "YES" adds a normal deviate to
// its fitness; the function set-up sets it to "NO".
extern std::string AddNoise;

// Set once the engine could not be started and its warning was shown; the
// warning shows once per workbench start.
extern bool EngineStartWarned;

// Why the antenna results of this workbench start cannot be trusted; empty
// while they can. Set by the first of: "INFILE.DAT" not written, a deck not
// written whole, an old listing that could not be removed, a batch of
// evaluations for which the engine wrote no listing at all. The optimizer
// run and the main sequence end the run once it is set.
extern std::string EvaluationFailure;

// What the evaluations of the antenna problems belong to, for the record of
// failed engine runs: "run 3", "the re-run of run 29"; empty for the
// function plot. Set by the main sequence.
extern std::string EvaluationRun;

// The engine runs of this workbench start that gave no fitness: killed by a
// signal, ended with a status other than 0, or leaving no listing, no
// pattern row or a gain that is not a finite number. Each took the fitness
// 1 and the run went on. first: where the first in deck order was and why
// ("run 3, step 2, probe 3 (killed by signal 9)").
struct EngineRunRecord {
  int64_t runs = 0;
  int64_t failed = 0;
  std::string first;
};
extern EngineRunRecord EngineRuns;

// The antenna problem (1 to 5) of a function key, 0 for any other key.
int AntennaProblemNumber(const std::string& FunctionName);

// Gain of a centre-fed straight dipole (length x1, direction theta = x2).
Real Pbm1Objective(Array3<Real>& R, int16_t& Nd, int16_t& p, int32_t& j);
// Gain of ten parallel half-wave dipoles spaced x1 apart (theta = x2).
Real Pbm2Objective(Array3<Real>& R, int16_t& Nd, int16_t& p, int32_t& j);
// Gain of eight phased half-wave dipoles on a circle (phases from x1, theta = x2).
Real Pbm3Objective(Array3<Real>& R, int16_t& Nd, int16_t& p, int32_t& j);
// Gain of a bent dipole of total length 2 x1 with arms at angle x2.
Real Pbm4Objective(Array3<Real>& R, int16_t& Nd, int16_t& p, int32_t& j);
// Gain of Nd + 1 collinear half-wave dipoles with centre spacings x1 .. xNd.
Real Pbm5Objective(Array3<Real>& R, int16_t& Nd, int16_t& p, int32_t& j);

// The cards of antenna problem n (1 to 5) for probe p at step j, in deck
// order, without line ends; the run-ID card carries the clock's date and time.
std::vector<std::string> AntennaDeckCards(int n, Array3<Real>& R, int16_t& Nd, int16_t& p,
                                          int32_t& j);

// Engines EvaluateAntennaDecks runs at once (probebench --jobs); 1 runs
// every evaluation in the current directory, one after another.
extern int EngineJobs;

// Evaluates antenna problem n once per deck (the cards of AntennaDeckCards):
// the deck is written, the old listing removed, the engine run and the gain
// read back. fitness[k] is the fitness of deck k (1 where the engine run
// failed), plus the second problem's noise, drawn in deck order, when
// AddNoise is "YES". Every engine run counts in EngineRuns, and a failed
// one is recorded there, its place being EvaluationRun, batch and item
// (numbered k + 1 within a batch: item "probe" gives "probe 3"); the first
// failure of the workbench start is also told in a notice. An evaluation
// whose deck was not written whole or whose old listing is still there runs
// no engine and reads no listing; it sets EvaluationFailure, and the decks
// after it count as not run. When batch names the evaluations (for example
// "step 3") and not one of them read a listing, EvaluationFailure says so.
// Returns the number of listings read.
//
// With EngineJobs 1, or a single deck, the decks run one after another in
// the current directory. Otherwise up to EngineJobs engines run at once, each
// in a worker directory of its own ("PBMn.jobs/1", ...: its own
// "INFILE.DAT", deck and listing) with one engine thread (OMP_NUM_THREADS=1);
// the results are taken in deck order on the calling thread (fitness, the
// warning of an engine that could not be started, the failures), and the
// deck and listing of the last deck are moved into the current directory,
// so that it holds what a run one after another leaves there.
int EvaluateAntennaDecks(int n, const std::vector<std::vector<std::string>>& decks,
                         const std::string& batch, const std::string& item,
                         std::vector<Real>& fitness);

// Why an engine run gave no fitness, "" when it gave one: how the engine
// ended, then its listing ("no listing" when there was none) and the gain
// text of its first pattern row.
std::string EngineRunFailure(const ChildEnd& end, bool listing, const std::string& gain_text);

// Removes the worker directories that evaluations side by side made.
void RemoveWorkerDirectories();

// For an interrupted run, on any thread: waits until no evaluation is
// writing or reading in a worker directory, removes them all, and keeps
// every evaluation that comes later waiting for the end of the process.
void CloseWorkerDirectories();

// The total-gain text of the first pattern row of a listing: columns 37 to 44
// of the line after the first line holding "DEGREES  DEGREES", blanks removed;
// empty when the file cannot be read, has no such header or the row is shorter.
std::string ListingGainText(const std::string& listing_name);

// Fitness of a gain text: 10^(g/10) for its number g (so 1 for an empty text).
Real GainFitness(const std::string& gain_text);

// Fitness read from a listing: GainFitness of its gain text.
Real ListingFitness(const std::string& listing_name);
