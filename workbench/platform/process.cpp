// Child processes by explicit path through posix_spawn, and their reaping.
#include "platform/process.h"

#include <sched.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <thread>

#ifndef PROBEBENCH_GNUPLOT
#define PROBEBENCH_GNUPLOT "/usr/bin/gnuplot"
#endif

extern char** environ;

std::string PlotterPath = PROBEBENCH_GNUPLOT;
std::string PlotDirectory;

namespace {

// Children started without waiting and not yet reaped; the lock guards it,
// since engines may be started from several threads at once.
std::vector<pid_t> g_unwaited;
std::mutex g_unwaited_lock;

// The process's environment with each NAME=VALUE of overrides in place of
// the inherited variable of that name.
std::vector<std::string> EnvironmentWith(const std::vector<std::string>& overrides) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    const std::string name = entry.substr(0, entry.find('='));
    bool replaced = false;
    for (const std::string& o : overrides)
      if (o.compare(0, name.size() + 1, name + "=") == 0) replaced = true;
    if (!replaced) env.push_back(entry);
  }
  env.insert(env.end(), overrides.begin(), overrides.end());
  return env;
}

// Waits for the child, retrying when a signal interrupts the wait.
int WaitForChild(pid_t pid, int options, int& status) {
  for (;;) {
    const pid_t r = ::waitpid(pid, &status, options);
    if (r >= 0 || errno != EINTR) return r;
  }
}

// Owns a posix_spawn file-action list.
struct SpawnActions {
  posix_spawn_file_actions_t actions;
  SpawnActions() { posix_spawn_file_actions_init(&actions); }
  ~SpawnActions() { posix_spawn_file_actions_destroy(&actions); }
  SpawnActions(const SpawnActions&) = delete;
  SpawnActions& operator=(const SpawnActions&) = delete;
};

}  // namespace

// Maps the workbench's program names to this system's paths.
std::string ProgramPath(const std::string& name) {
  if (name == "VRX1500.EXE") return "./VRX1500";
  if (name == "wgnuplot.exe") return PlotterPath;
  if (name.find('/') != std::string::npos) return name;
  return "./" + name;
}

// Regular file with an execute permission bit.
bool ProgramExists(const std::string& name) {
  const std::string path = ProgramPath(name);
  struct stat st{};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 0111) != 0;
}

// Points a child's descriptor target at fd: /dev/null for -1, fd itself
// otherwise (nothing to do when it already is the target).
static void RedirectChildDescriptor(SpawnActions& fa, int target, int fd) {
  if (fd < 0)
    posix_spawn_file_actions_addopen(&fa.actions, target, "/dev/null",
                                     target == 0 ? O_RDONLY : O_WRONLY, 0);
  else if (fd != target)
    posix_spawn_file_actions_adddup2(&fa.actions, fd, target);
}

// Starts the program at path in the directory (the current one when empty),
// with the environment overrides, its descriptors 0 to 2 as given; waits
// when asked.
static int Spawn(const std::string& path, const std::vector<std::string>& args, int input_fd,
                 int output_fd, int error_fd, bool wait, const std::string& directory,
                 const std::vector<std::string>& overrides) {
  ReapFinishedChildren();
  std::vector<std::string> words;
  words.push_back(path);
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);

  SpawnActions fa;
  RedirectChildDescriptor(fa, 0, input_fd);
  RedirectChildDescriptor(fa, 1, output_fd);
  RedirectChildDescriptor(fa, 2, error_fd);
  posix_spawn_file_actions_addclosefrom_np(&fa.actions, 3);
  if (!directory.empty()) posix_spawn_file_actions_addchdir_np(&fa.actions, directory.c_str());

  std::vector<std::string> env_words;
  std::vector<char*> envp;
  char** env = environ;
  if (!overrides.empty()) {
    env_words = EnvironmentWith(overrides);
    for (std::string& w : env_words) envp.push_back(w.data());
    envp.push_back(nullptr);
    env = envp.data();
  }

  pid_t pid = 0;
  if (::posix_spawn(&pid, path.c_str(), &fa.actions, nullptr, argv.data(), env) != 0) return -1;
  if (!wait) {
    std::lock_guard<std::mutex> hold(g_unwaited_lock);
    g_unwaited.push_back(pid);
    return 0;
  }
  int status = 0;
  if (WaitForChild(pid, 0, status) < 0) return -1;
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

int SpawnProgram(const std::string& path, const std::vector<std::string>& args, int input_fd,
                 int output_fd, int error_fd, bool wait) {
  return Spawn(path, args, input_fd, output_fd, error_fd, wait, "", {});
}

// Hidden, waited for, in the directory, with the overrides.
int RunHiddenIn(const std::string& path, const std::string& directory,
                const std::vector<std::string>& environment_overrides) {
  return Spawn(path, {}, -1, -1, -1, true, directory, environment_overrides);
}

// The mapped path with /dev/null as input and output; standard error goes
// to /dev/null when hidden, else it stays the workbench's.
static int SpawnChild(const std::string& name, const std::vector<std::string>& args, bool wait,
                      bool hidden) {
  return SpawnProgram(ProgramPath(name), args, -1, -1, hidden ? -1 : 2, wait);
}

int StartProgram(const std::string& name, const std::vector<std::string>& args, bool wait) {
  return SpawnChild(name, args, wait, false);
}

int StartHiddenProgram(const std::string& name, const std::vector<std::string>& args) {
  return SpawnChild(name, args, true, true);
}

// Splits at blanks and starts the first word with the others as arguments.
int StartCommandLine(const std::string& command_line, bool wait) {
  std::vector<std::string> words;
  std::string word;
  for (char ch : command_line) {
    if (ch == ' ') {
      if (!word.empty()) words.push_back(word);
      word.clear();
    } else {
      word += ch;
    }
  }
  if (!word.empty()) words.push_back(word);
  if (words.empty()) return -1;
  const std::string name = words.front();
  words.erase(words.begin());
  return StartProgram(name, words, wait);
}

// The affinity mask's processors, else the machine's.
int ProcessorCount() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return CPU_COUNT(&set);
  const unsigned n = std::thread::hardware_concurrency();
  return n > 0 ? static_cast<int>(n) : 1;
}

// Non-blocking wait on every unwaited child; ended ones are dropped.
void ReapFinishedChildren() {
  std::lock_guard<std::mutex> hold(g_unwaited_lock);
  std::vector<pid_t> still_running;
  for (pid_t pid : g_unwaited) {
    int status = 0;
    if (WaitForChild(pid, WNOHANG, status) == 0) still_running.push_back(pid);
  }
  g_unwaited.swap(still_running);
}
