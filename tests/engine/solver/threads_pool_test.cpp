// The worker pool: every part of a job runs exactly once on a thread of the
// job, a job started inside a part runs on that thread alone, and
// OMP_NUM_THREADS sets the thread count (1 a single thread).
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "solver/workers.h"

namespace {

// Sets OMP_NUM_THREADS for the scope (unset when value is null).
struct ThreadSetting {
  explicit ThreadSetting(const char* value) {
    if (value)
      setenv("OMP_NUM_THREADS", value, 1);
    else
      unsetenv("OMP_NUM_THREADS");
  }
  ~ThreadSetting() { unsetenv("OMP_NUM_THREADS"); }
};

TEST(WorkerPool, EveryPartRunsOnceOnAThreadOfTheJob) {
  const ThreadSetting eight("8");
  const struct {
    int parts, threads;
  } cases[] = {{1, 8}, {3, 8}, {8, 8}, {1000, 8}, {1000, 3}, {50, 1}, {20, 64}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.parts) + " parts, " + std::to_string(c.threads) + " threads");
    for (int round = 0; round < 20; ++round) {
      std::vector<std::atomic<int>> runs(c.parts);
      std::atomic<int> bad_thread{0};
      const int limit = std::min({c.threads, c.parts, 8});
      auto task = [&](int part, int thread) {
        runs[part].fetch_add(1);
        if (thread < 0 || thread >= limit) bad_thread.fetch_add(1);
      };
      run_parts(c.parts, c.threads, task);
      for (int p = 0; p < c.parts; ++p) ASSERT_EQ(runs[p].load(), 1) << "part " << p;
      EXPECT_EQ(bad_thread.load(), 0);
    }
  }
}

TEST(WorkerPool, JobInsideAPartRunsOnItsThread) {
  const ThreadSetting four("4");
  std::vector<std::atomic<int>> inner_elsewhere(16);
  std::vector<std::atomic<int>> inner_runs(16 * 10);
  auto outer = [&](int part, int) {
    const std::thread::id me = std::this_thread::get_id();
    auto inner = [&](int q, int thread) {
      inner_runs[part * 10 + q].fetch_add(1);
      if (std::this_thread::get_id() != me || thread != 0) inner_elsewhere[part].fetch_add(1);
    };
    run_parts(10, 4, inner);
  };
  run_parts(16, 4, outer);
  for (int p = 0; p < 16; ++p) EXPECT_EQ(inner_elsewhere[p].load(), 0);
  for (auto& r : inner_runs) EXPECT_EQ(r.load(), 1);
}

TEST(WorkerPool, ThreadCountFromTheEnvironment) {
  int processors;
  {
    const ThreadSetting unset(nullptr);
    processors = worker_count();
  }
  EXPECT_GE(processors, 1);
  const struct {
    const char* value;
    int count;  // 0: the processors
  } cases[] = {{"1", 1}, {"3", 3},  {" 8 ", 8}, {"2,1", 2},  {"100000", 256},
               {"0", 0}, {"-2", 0}, {"", 0},    {"four", 0}, {"3x", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("OMP_NUM_THREADS='") + c.value + "'");
    const ThreadSetting s(c.value);
    EXPECT_EQ(worker_count(), c.count ? c.count : processors);
  }
}

}  // namespace
