// Child processes by explicit path through posix_spawn, and their reaping.
#include "platform/process.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fcntl.h>

#ifndef PROBEBENCH_GNUPLOT
#define PROBEBENCH_GNUPLOT "/usr/bin/gnuplot"
#endif

extern char** environ;

std::string PlotterPath = PROBEBENCH_GNUPLOT;
std::string PlotDirectory;

namespace {

// Children started without waiting and not yet reaped.
std::vector<pid_t> g_unwaited;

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

int SpawnProgram(const std::string& path, const std::vector<std::string>& args, int input_fd,
                 int output_fd, int error_fd, bool wait) {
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

  pid_t pid = 0;
  if (::posix_spawn(&pid, path.c_str(), &fa.actions, nullptr, argv.data(), environ) != 0) return -1;
  if (!wait) {
    g_unwaited.push_back(pid);
    return 0;
  }
  int status = 0;
  if (WaitForChild(pid, 0, status) < 0) return -1;
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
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

// Non-blocking wait on every unwaited child; ended ones are dropped.
void ReapFinishedChildren() {
  std::vector<pid_t> still_running;
  for (pid_t pid : g_unwaited) {
    int status = 0;
    if (WaitForChild(pid, WNOHANG, status) == 0) still_running.push_back(pid);
  }
  g_unwaited.swap(still_running);
}
