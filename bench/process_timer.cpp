// Wall time of whole processes, measured side by side: each round starts
// every configured command once, in turn, so that all of them meet the same
// load of the machine. A command is a label, a working directory, a thread
// setting for the engine ("default" leaves OMP_NUM_THREADS unset, a number
// sets it) and a program. Prints per command the median and the fastest
// run in milliseconds, and the load average before and after.
//
// Usage: process_timer ROUNDS LABEL DIR THREADS PROGRAM [LABEL DIR THREADS PROGRAM ...]
#include <spawn.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

// One command to time and its run times.
struct Command {
  std::string label, dir, threads, program;
  std::vector<char*> env;
  std::vector<std::string> env_text;
  std::vector<double> ms;
};

// The first line of /proc/loadavg.
std::string load_average() {
  std::ifstream f("/proc/loadavg");
  std::string line;
  std::getline(f, line);
  return line;
}

// The environment of the command: ours without OMP_NUM_THREADS, plus the
// command's setting.
void build_environment(Command& c) {
  for (char** e = environ; *e; ++e)
    if (std::strncmp(*e, "OMP_NUM_THREADS=", 16) != 0) c.env_text.emplace_back(*e);
  if (c.threads != "default") c.env_text.push_back("OMP_NUM_THREADS=" + c.threads);
  for (std::string& s : c.env_text) c.env.push_back(s.data());
  c.env.push_back(nullptr);
}

// Runs the command once in its directory (output discarded); its wall time
// in milliseconds, or a negative value when it failed.
double run_once(Command& c) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, c.dir.c_str());
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  char* argv[] = {c.program.data(), nullptr};
  const auto t0 = std::chrono::steady_clock::now();
  pid_t pid;
  const int rc = posix_spawn(&pid, c.program.c_str(), &actions, nullptr, argv, c.env.data());
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return -1.0;
  int status = 0;
  waitpid(pid, &status, 0);
  const auto t1 = std::chrono::steady_clock::now();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1.0;
  return std::chrono::duration<double, std::milli>(t1 - t0).count();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 6 || (argc - 2) % 4 != 0) {
    std::fprintf(stderr, "usage: %s ROUNDS LABEL DIR THREADS PROGRAM ...\n", argv[0]);
    return 2;
  }
  const int rounds = std::atoi(argv[1]);
  std::vector<Command> commands;
  for (int a = 2; a + 3 < argc; a += 4) {
    commands.push_back({argv[a], argv[a + 1], argv[a + 2], argv[a + 3], {}, {}, {}});
    build_environment(commands.back());
  }
  std::printf("load average before: %s\n", load_average().c_str());
  for (Command& c : commands) run_once(c);  // warm the caches
  for (int r = 0; r < rounds; ++r) {
    for (Command& c : commands) {
      const double ms = run_once(c);
      if (ms < 0) {
        std::fprintf(stderr, "%s failed in %s\n", c.program.c_str(), c.dir.c_str());
        return 1;
      }
      c.ms.push_back(ms);
    }
  }
  std::printf("load average after:  %s\n", load_average().c_str());
  for (Command& c : commands) {
    std::sort(c.ms.begin(), c.ms.end());
    std::printf("%-28s median %9.3f ms  fastest %9.3f ms\n", c.label.c_str(), c.ms[c.ms.size() / 2],
                c.ms.front());
  }
  return 0;
}
