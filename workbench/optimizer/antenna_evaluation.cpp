// The engine side of the antenna objectives: each evaluation writes its
// deck, removes the old listing, runs the engine as a hidden child process
// and reads the gain text back; a batch of evaluations runs one after
// another in the current directory or side by side in worker directories,
// and its results are taken in deck order either way, failed engine runs
// recorded.
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <set>
#include <thread>

#include "optimizer/antenna_problems.h"
#include "optimizer/constants.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/process.h"

bool EngineStartWarned = false;
std::string EvaluationFailure;
std::string EvaluationRun;
EngineRunRecord EngineRuns;
int EngineJobs = 1;

namespace {

// Standard deviation of the noise the second problem may add to its fitness.
const Real kNoiseSigma = 0.4472L;

// The engine's environment while several run at once: one thread each.
const char kOneEngineThread[] = "OMP_NUM_THREADS=1";

// What the engine side of one evaluation left: the gain text of the listing,
// whether there was a listing, how the engine ended, and why the evaluation
// cannot be trusted (empty when it can).
struct EngineRun {
  std::string gain;
  bool listing = false;
  ChildEnd end;
  std::string failure;
};

// File work in the worker directories against their removal after an
// interruption: the lock guards the count of threads at such work, the set
// of directories and the closed mark.
std::mutex g_worker_lock;
std::condition_variable g_worker_idle;
int g_worker_busy = 0;
bool g_workers_closed = false;

// Holds a piece of file work of an evaluation; once the directories are
// closed, the thread waits there for the end of the process.
struct WorkerFiles {
  WorkerFiles() {
    std::unique_lock<std::mutex> hold(g_worker_lock);
    while (g_workers_closed) g_worker_idle.wait(hold);
    ++g_worker_busy;
  }
  ~WorkerFiles() {
    std::lock_guard<std::mutex> hold(g_worker_lock);
    --g_worker_busy;
    g_worker_idle.notify_all();
  }
  WorkerFiles(const WorkerFiles&) = delete;
  WorkerFiles& operator=(const WorkerFiles&) = delete;
};

// A file name in the directory ("" the current one).
std::string InDirectory(const std::string& directory, const std::string& name) {
  return directory.empty() ? name : directory + "/" + name;
}

// The deck's text: each card ended by CR LF.
std::string DeckText(const std::vector<std::string>& cards) {
  std::string deck;
  for (const std::string& card : cards) deck += card + "\r\n";
  return deck;
}

// Message of a deck that could not be written.
std::string DeckFailure(const std::string& name, const std::string& error) {
  return "The deck '" + name + "' could not be written (" + error + ").";
}

// Message of an old listing that could not be removed.
std::string ListingFailure(const std::string& name, const std::string& error) {
  return "The old listing '" + name + "' could not be removed (" + error +
         "), so a new one could not be told from it.";
}

// One evaluation in the directory: the deck written whole, the old listing
// gone, the engine run, the gain text read. In the current directory
// (directory "") the engine is "VRX1500.EXE" as the workbench names it, in
// its inherited environment; in a worker directory it is the program at
// engine with one thread. A deck or listing that fails starts no engine.
// Touches no state of the workbench, so workers may run it side by side.
EngineRun RunEngineOnDeck(const std::string& directory, const std::string& stem,
                          const std::vector<std::string>& cards, const std::string& engine) {
  EngineRun run;
  const std::string deck_name = stem + ".ZOR", listing_name = stem + ".OUT";
  const std::string listing = InDirectory(directory, listing_name);
  {
    WorkerFiles files;
    std::string error;
    if (!WriteWholeFile(InDirectory(directory, deck_name), DeckText(cards), error)) {
      run.failure = DeckFailure(deck_name, error);
      return run;
    }
    if (!RemoveName(listing, error)) {
      run.failure = ListingFailure(listing_name, error);
      return run;
    }
  }
  run.end = RunHiddenIn(directory.empty() ? ProgramPath("VRX1500.EXE") : engine, directory,
                        directory.empty() ? std::vector<std::string>{}
                                          : std::vector<std::string>{kOneEngineThread});
  WorkerFiles files;
  run.listing = FileExists(listing);
  if (run.listing) run.gain = ListingGainText(listing);
  return run;
}

// Where deck k of the batch belongs: the run, the batch and the item, each
// that is given.
std::string DeckPlace(const std::string& batch, const std::string& item, size_t k) {
  std::string place = EvaluationRun;
  for (const std::string& part :
       {batch, batch.empty() ? item : item + " " + std::to_string(k + 1)}) {
    if (part.empty()) continue;
    place += (place.empty() ? "" : ", ") + part;
  }
  return place;
}

// Takes one evaluation's result on the calling thread: its failure, the
// warning of an engine that could not be started (once per start of the
// workbench), its fitness and its record in EngineRuns (the first failure
// told in a notice, with the place of deck k of the batch). False when the
// evaluation cannot be trusted.
bool TakeEngineRun(const EngineRun& run, const std::string& batch, const std::string& item,
                   size_t k, Real& fitness, int& listings) {
  if (!run.failure.empty()) {
    EvaluationFailure = run.failure;
    return false;
  }
  if (!run.end.started && !EngineStartWarned) {
    EngineStartWarned = true;
    InfoBox("WARNING!  'VRX1500' could not be started.");
  }
  if (run.listing) ++listings;
  ++EngineRuns.runs;
  const std::string why = EngineRunFailure(run.end, run.listing, run.gain);
  if (why.empty()) {
    fitness = GainFitness(run.gain);
    return true;
  }
  fitness = 1;
  if (++EngineRuns.failed == 1) {
    EngineRuns.first = DeckPlace(batch, item, k) + " (" + why + ")";
    Notice("An engine run failed: " + EngineRuns.first +
           ". Its fitness is taken as 1; the run goes on and will end with status 1.");
  }
  return true;
}

// Worker directories made by this process (each with its "INFILE.DAT").
std::set<std::string> g_workers;

// The directory of worker w (from 1) for the problem's files, made with its
// "INFILE.DAT" the first time; false (EvaluationFailure says why) when it
// cannot be made.
bool PrepareWorker(const std::string& stem, int w, std::string& directory) {
  WorkerFiles files;
  directory = stem + ".jobs/" + std::to_string(w);
  if (g_workers.count(directory) != 0) return true;
  std::error_code ec;
  std::filesystem::create_directories(directory, ec);
  std::string error = ec.message();
  if (!ec && WriteWholeFile(directory + "/INFILE.DAT", stem + ".ZOR\r\n" + stem + ".OUT\r\n",
                            error)) {
    g_workers.insert(directory);
    return true;
  }
  EvaluationFailure = "The worker directory '" + directory + "' could not be made (" + error + ").";
  return false;
}

// Moves the deck and the listing that a worker left into the current
// directory, where an evaluation one after another would have left them.
void TakeWorkerFiles(const std::string& directory, const std::string& stem) {
  WorkerFiles files;
  const std::string deck_name = stem + ".ZOR", listing_name = stem + ".OUT";
  std::error_code ec;
  std::filesystem::rename(InDirectory(directory, deck_name), deck_name, ec);
  if (ec) {
    EvaluationFailure = DeckFailure(deck_name, ec.message());
    return;
  }
  std::string error;
  if (!RemoveName(listing_name, error)) {
    EvaluationFailure = ListingFailure(listing_name, error);
    return;
  }
  const std::string listing = InDirectory(directory, listing_name);
  if (FileExists(listing)) std::filesystem::rename(listing, listing_name, ec);
  if (ec) EvaluationFailure = ListingFailure(listing_name, ec.message());
}

// The decks one after another in the current directory, each result taken
// right after its engine run.
int EvaluateInTurn(const std::string& stem, const std::vector<std::vector<std::string>>& decks,
                   const std::string& batch, const std::string& item, std::vector<Real>& fitness) {
  int listings = 0;
  for (size_t k = 0; k < decks.size() && EvaluationFailure.empty(); ++k)
    TakeEngineRun(RunEngineOnDeck("", stem, decks[k], ""), batch, item, k, fitness[k], listings);
  return listings;
}

// The decks side by side in up to EngineJobs worker directories, then the
// results in deck order and the last deck's files into the current directory.
int EvaluateSideBySide(const std::string& stem, const std::vector<std::vector<std::string>>& decks,
                       const std::string& batch, const std::string& item,
                       std::vector<Real>& fitness) {
  const size_t count = decks.size();
  const int workers = static_cast<int>(std::min(count, static_cast<size_t>(EngineJobs)));
  std::vector<std::string> directories(static_cast<size_t>(workers));
  for (int w = 0; w < workers; ++w)
    if (!PrepareWorker(stem, w + 1, directories[static_cast<size_t>(w)])) return 0;
  std::error_code ec;
  const std::string engine = std::filesystem::absolute(ProgramPath("VRX1500.EXE"), ec).string();

  std::vector<EngineRun> runs(count);
  std::vector<int> worker_of(count, 0);
  std::atomic<size_t> next{0};
  std::vector<std::thread> threads;
  for (int w = 0; w < workers; ++w) {
    threads.emplace_back([&, w] {
      for (size_t k = next++; k < count; k = next++) {
        runs[k] = RunEngineOnDeck(directories[static_cast<size_t>(w)], stem, decks[k], engine);
        worker_of[k] = w;
      }
    });
  }
  for (std::thread& t : threads) t.join();

  int listings = 0;
  for (size_t k = 0; k < count; ++k)
    if (!TakeEngineRun(runs[k], batch, item, k, fitness[k], listings)) return listings;
  TakeWorkerFiles(directories[static_cast<size_t>(worker_of[count - 1])], stem);
  return listings;
}

}  // namespace

// In turn or side by side, then the noise in deck order, then the check of
// the batch.
int EvaluateAntennaDecks(int n, const std::vector<std::vector<std::string>>& decks,
                         const std::string& batch, const std::string& item,
                         std::vector<Real>& fitness) {
  const std::string stem = "PBM" + std::to_string(n);
  fitness.assign(decks.size(), 1);
  if (!EvaluationFailure.empty()) return 0;
  const int listings = EngineJobs > 1 && decks.size() > 1
                           ? EvaluateSideBySide(stem, decks, batch, item, fitness)
                           : EvaluateInTurn(stem, decks, batch, item, fitness);
  if (n == 2 && AddNoise == "YES")
    for (Real& f : fitness) f = f + GaussRandom(0, kNoiseSigma);
  if (!batch.empty() && !decks.empty() && listings == 0 && EvaluationFailure.empty())
    EvaluationFailure = "The engine wrote no listing '" + stem + ".OUT' for any of the " +
                        std::to_string(decks.size()) + " evaluations of " + batch + ".";
  return listings;
}

// The engine's end first (a listing an engine left as it failed is not
// read), then the listing and its gain: a text without a digit (a row of
// asterisks) or one whose fitness overflows is no number.
std::string EngineRunFailure(const ChildEnd& end, bool listing, const std::string& gain_text) {
  if (!end.started) return "could not be started";
  if (end.signal != 0) return "killed by signal " + std::to_string(end.signal);
  if (end.exit_status != 0) return "exit status " + std::to_string(end.exit_status);
  if (!listing) return "no listing";
  if (gain_text.empty()) return "no pattern row";
  if (gain_text.find_first_of("0123456789") == std::string::npos ||
      !std::isfinite(GainFitness(gain_text)))
    return "gain not a finite number: '" + gain_text + "'";
  return "";
}

// Each worker directory, then the problem's directory that held them; no
// other thread may be at file work in them (the caller holds WorkerFiles on
// the main thread, or has closed the directories and found them idle).
static void RemoveWorkerDirectoriesHeld() {
  std::set<std::string> parents;
  std::error_code ec;
  for (const std::string& directory : g_workers) {
    std::filesystem::remove_all(directory, ec);
    parents.insert(std::filesystem::path(directory).parent_path().string());
  }
  for (const std::string& parent : parents) std::filesystem::remove(parent, ec);
  g_workers.clear();
}

void RemoveWorkerDirectories() {
  WorkerFiles files;
  RemoveWorkerDirectoriesHeld();
}

// Closed first, so that no file work starts; then the work under way ends.
void CloseWorkerDirectories() {
  std::unique_lock<std::mutex> hold(g_worker_lock);
  g_workers_closed = true;
  g_worker_idle.wait(hold, [] { return g_worker_busy == 0; });
  RemoveWorkerDirectoriesHeld();
}
