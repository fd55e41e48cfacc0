// The worker threads of the engine: the thread count from OMP_NUM_THREADS or
// the processors available, and the jobs of independent parts that the fill
// and the factorisation hand to them.
//
// One pool serves the process. Each worker sleeps on a condition variable
// of its own between jobs, and the caller wakes only the workers a job
// wants. A worker joins the job it was woken for only while that job is
// still open; once the caller has run out of parts it closes the job and
// waits for the workers that joined, never for one that was slow to wake.
// The pool is never destroyed: at the end of the process its workers are
// simply asleep.
#include "solver/workers.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace {

constexpr int max_threads = 256;  // more would only cost memory and start-up

// A worker's mailbox: the number of the latest job it was called to.
struct Worker {
  std::mutex lock;
  std::condition_variable wake;
  long job = 0;
};

// The pool and the job it runs.
struct Pool {
  std::vector<std::unique_ptr<Worker>> workers;  // worker w is workers[w - 1]
  long jobs = 0;                                 // jobs started so far
  part_task task = nullptr;
  void* context = nullptr;
  int parts = 0;
  std::atomic<int> next{0};       // next part to take
  std::atomic<long> open_job{0};  // the job workers may join (0: none)
  std::atomic<int> busy{0};       // workers between joining and leaving
  std::mutex done_lock;           // the caller waits here for busy == 0
  std::condition_variable done;
};

// The process's pool, made on first use.
Pool& pool() {
  static Pool* const p = new Pool;
  return *p;
}

// True on a worker, and on the caller while it takes parts: a job started
// there runs on that thread alone.
thread_local bool taking_parts = false;

// Takes parts of the current job until none is left.
void take_parts(Pool& p, int thread) {
  for (;;) {
    const int part = p.next.fetch_add(1, std::memory_order_relaxed);
    if (part >= p.parts) return;
    p.task(p.context, part, thread);
  }
}

// The life of worker w: sleep until called, join the job if it is still
// open, take parts, leave.
void worker_main(Pool* p, Worker* me, int w) {
  taking_parts = true;
  long seen = 0;
  for (;;) {
    {
      std::unique_lock<std::mutex> hold(me->lock);
      me->wake.wait(hold, [&] { return me->job != seen; });
      seen = me->job;
    }
    p->busy.fetch_add(1);
    if (p->open_job.load() == seen) take_parts(*p, w);
    if (p->busy.fetch_sub(1) == 1) {
      std::lock_guard<std::mutex> hold(p->done_lock);
      p->done.notify_one();
    }
  }
}

// First entry of OMP_NUM_THREADS as a positive count; 0 when unset or not
// a count.
int count_from_environment() {
  const char* v = std::getenv("OMP_NUM_THREADS");
  if (!v) return 0;
  while (*v == ' ' || *v == '\t') ++v;
  long n = 0;
  const char* d = v;
  while (*d >= '0' && *d <= '9') {
    n = std::min<long>(n * 10 + (*d - '0'), max_threads);
    ++d;
  }
  if (d == v) return 0;
  while (*d == ' ' || *d == '\t') ++d;
  if (*d != '\0' && *d != ',') return 0;
  return static_cast<int>(n);
}

// Processors the process may run on (at least 1).
int processors_available() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
  return std::clamp(CPU_COUNT(&set), 1, max_threads);
}

}  // namespace

// Read at every job (a few hundred nanoseconds), so that a test may change
// it between jobs.
int worker_count() {
  const int e = count_from_environment();
  if (e > 0) return e;
  static const int processors = processors_available();
  return processors;
}

int threads_for(long long work, long long per_thread) {
  const long long t = per_thread > 0 ? work / per_thread : work;
  return static_cast<int>(std::clamp<long long>(t, 1, worker_count()));
}

void run_parts(int parts, int threads, part_task task, void* context) {
  threads = std::min({threads, parts, worker_count()});
  if (threads <= 1 || taking_parts) {
    for (int part = 0; part < parts; ++part) task(context, part, 0);
    return;
  }
  Pool& p = pool();
  while (static_cast<int>(p.workers.size()) < threads - 1) {
    auto w = std::make_unique<Worker>();
    try {
      std::thread(worker_main, &p, w.get(), static_cast<int>(p.workers.size()) + 1).detach();
    } catch (const std::system_error&) {
      break;  // no more threads to be had: the job runs on those there are
    }
    p.workers.push_back(std::move(w));
  }
  threads = std::min(threads, static_cast<int>(p.workers.size()) + 1);
  p.task = task;
  p.context = context;
  p.parts = parts;
  p.next.store(0, std::memory_order_relaxed);
  const long job = ++p.jobs;
  p.open_job.store(job);
  for (int w = 1; w < threads; ++w) {
    Worker& worker = *p.workers[w - 1];
    {
      std::lock_guard<std::mutex> hold(worker.lock);
      worker.job = job;
    }
    worker.wake.notify_one();
  }
  taking_parts = true;
  take_parts(p, 0);
  taking_parts = false;
  p.open_job.store(0);
  std::unique_lock<std::mutex> hold(p.done_lock);
  p.done.wait(hold, [&] { return p.busy.load() == 0; });
}
