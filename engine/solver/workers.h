// Worker threads of the matrix fill and factorisation. A job is a number of
// parts, independent of one another, that the calling thread and up to
// threads-1 workers take in turn until none is left; the caller returns
// when every part has run. Workers are started on the first job that wants
// them and then sleep between jobs (no spinning). A job started from inside
// a part runs its parts on the calling thread.
//
// Jobs give the same results with any number of threads as long as each
// part writes only its own outputs and reads nothing another part writes:
// the order in which parts run is not fixed.
#pragma once

// The number of threads the engine may use: the environment variable
// OMP_NUM_THREADS (its first entry, a positive integer; 1 gives the
// single-threaded engine), or, when it is unset or not a count, the
// processors the process may run on.
int worker_count();

// One part of a job: part 0..parts-1, run on thread 0 (the caller) to
// threads-1; context is the job's data.
using part_task = void (*)(void* context, int part, int thread);

// Runs task for every part on at most threads threads (the caller included).
void run_parts(int parts, int threads, part_task task, void* context);

// The same with a callable f(part, thread).
template <class F>
void run_parts(int parts, int threads, F& f) {
  run_parts(
      parts, threads,
      [](void* context, int part, int thread) { (*static_cast<F*>(context))(part, thread); }, &f);
}

// Threads for a job of `work` units when one thread should have at least
// `per_thread` of them: 1 to worker_count().
int threads_for(long long work, long long per_thread);
