// Child processes by explicit path through posix_spawn, and their reaping.
#include "platform/process.h"

#include <sched.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <fcntl.h>
#include <mutex>
#include <set>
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

// Owns a posix_spawn attribute object.
struct SpawnAttributes {
  posix_spawnattr_t attributes;
  SpawnAttributes() { posix_spawnattr_init(&attributes); }
  ~SpawnAttributes() { posix_spawnattr_destroy(&attributes); }
  SpawnAttributes(const SpawnAttributes&) = delete;
  SpawnAttributes& operator=(const SpawnAttributes&) = delete;
};

// The hidden programs being waited for (the engine runs) and the state of
// the interruption. The lock guards them all: engines start and end on
// several threads at once, and the watching thread reads them.
std::mutex g_hidden_lock;
std::condition_variable g_hidden_changed;
std::set<pid_t> g_hidden_running;  // started, not yet reaped
int g_hidden_in_flight = 0;        // starting or started, not yet reaped
bool g_interrupted = false;        // a signal came; no engine may start
bool g_interrupt_handling = false; // the watching thread is ending the run
bool g_watch_ended = false;        // the workbench has come to its normal end

// The signals being watched, and the mask every child starts with (the
// workbench's at its start, not the one that blocks the watched signals).
sigset_t g_watched;
sigset_t g_child_mask;
bool g_watching = false;

// Keeps the calling thread from any further work of the run while an
// interrupted process is being ended by the watching thread.
[[noreturn]] void AwaitProcessEnd(std::unique_lock<std::mutex>& hold) {
  for (;;) g_hidden_changed.wait(hold);
}

// True when the child's end came from a watched signal that the workbench
// itself has received and not yet handled (a Ctrl-C reaches the engine and
// the workbench at once): its end belongs to the interruption.
bool EndedByPendingInterrupt(int status) {
  if (!g_watching || !WIFSIGNALED(status) || !sigismember(&g_watched, WTERMSIG(status)))
    return false;
  sigset_t pending;
  return ::sigpending(&pending) == 0 && sigismember(&pending, WTERMSIG(status)) == 1;
}

// Waits for the watched signals; on the first, ends the hidden programs,
// waits until they are reaped, runs the end of the run and ends the process.
void WatchSignals(std::function<void(int)> end_of_run) {
  for (;;) {
    int signo = 0;
    if (::sigwait(&g_watched, &signo) != 0) continue;
    std::unique_lock<std::mutex> hold(g_hidden_lock);
    if (g_watch_ended) ::_exit(128 + signo);
    g_interrupted = true;
    g_interrupt_handling = true;
    for (pid_t pid : g_hidden_running) ::kill(pid, SIGKILL);
    g_hidden_changed.wait(hold, [] { return g_hidden_in_flight == 0; });
    hold.unlock();
    end_of_run(signo);
    ::_exit(128 + signo);
  }
}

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

// What is at the path, then whether this process (its effective user) may
// execute it.
int ProgramRunError(const std::string& name) {
  const std::string path = ProgramPath(name);
  struct stat st{};
  if (::stat(path.c_str(), &st) != 0) return errno;
  if (S_ISDIR(st.st_mode)) return EISDIR;
  if (!S_ISREG(st.st_mode)) return EACCES;  // what starting a device or pipe gives
  if (::faccessat(AT_FDCWD, path.c_str(), X_OK, AT_EACCESS) != 0) return errno;
  return 0;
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

// The int status of an end: the exit status, 128 + the signal after a
// signal, -1 when not started; 0 for a child started without waiting.
static int StatusOf(const ChildEnd& end) {
  if (!end.started) return -1;
  return end.signal != 0 ? 128 + end.signal : end.exit_status;
}

// Starts the program at path in the directory (the current one when empty),
// with the environment overrides, its descriptors 0 to 2 as given; waits
// when asked. An engine run (hidden, waited for) is tracked so that an
// interruption can end it.
static ChildEnd Spawn(const std::string& path, const std::vector<std::string>& args,
                      int input_fd, int output_fd, int error_fd, bool wait,
                      const std::string& directory, const std::vector<std::string>& overrides,
                      bool engine_run) {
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

  // While the workbench blocks the watched signals, its children must not.
  SpawnAttributes sa;
  if (g_watching) {
    posix_spawnattr_setsigmask(&sa.attributes, &g_child_mask);
    posix_spawnattr_setflags(&sa.attributes, POSIX_SPAWN_SETSIGMASK);
  }

  std::vector<std::string> env_words;
  std::vector<char*> envp;
  char** env = environ;
  if (!overrides.empty()) {
    env_words = EnvironmentWith(overrides);
    for (std::string& w : env_words) envp.push_back(w.data());
    envp.push_back(nullptr);
    env = envp.data();
  }

  if (engine_run) {
    std::unique_lock<std::mutex> hold(g_hidden_lock);
    if (g_interrupted) AwaitProcessEnd(hold);
    ++g_hidden_in_flight;
  }
  ChildEnd end;
  pid_t pid = 0;
  const int spawned = ::posix_spawn(&pid, path.c_str(), &fa.actions,
                                    g_watching ? &sa.attributes : nullptr, argv.data(), env);
  if (engine_run) {
    std::unique_lock<std::mutex> hold(g_hidden_lock);
    if (spawned == 0) {
      g_hidden_running.insert(pid);
      if (g_interrupted) ::kill(pid, SIGKILL);  // started as the signal came
    } else {
      --g_hidden_in_flight;
      g_hidden_changed.notify_all();
      if (g_interrupted) AwaitProcessEnd(hold);
    }
  }
  if (spawned != 0) {
    end.error = spawned;
    return end;
  }
  if (!wait) {
    std::lock_guard<std::mutex> hold(g_unwaited_lock);
    g_unwaited.push_back(pid);
    end.started = true;
    return end;
  }
  int status = 0;
  const bool waited = WaitForChild(pid, 0, status) >= 0;
  end.error = waited ? 0 : errno;
  if (engine_run) {
    std::unique_lock<std::mutex> hold(g_hidden_lock);
    g_hidden_running.erase(pid);
    --g_hidden_in_flight;
    g_hidden_changed.notify_all();
    if (g_interrupted || (waited && EndedByPendingInterrupt(status))) AwaitProcessEnd(hold);
  }
  if (!waited) return end;
  if (WIFEXITED(status)) {
    end.started = true;
    end.exit_status = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    end.started = true;
    end.signal = WTERMSIG(status);
  }
  return end;
}

int SpawnProgram(const std::string& path, const std::vector<std::string>& args, int input_fd,
                 int output_fd, int error_fd, bool wait) {
  return StatusOf(Spawn(path, args, input_fd, output_fd, error_fd, wait, "", {}, false));
}

// Hidden, waited for, in the directory, with the overrides; an engine run.
ChildEnd RunHiddenIn(const std::string& path, const std::string& directory,
                     const std::vector<std::string>& environment_overrides) {
  return Spawn(path, {}, -1, -1, -1, true, directory, environment_overrides, true);
}

int StartProgram(const std::string& name, const std::vector<std::string>& args, bool wait) {
  return SpawnProgram(ProgramPath(name), args, -1, -1, 2, wait);
}

// Hidden (standard error too) and waited for: tracked as an engine run.
int StartHiddenProgram(const std::string& name, const std::vector<std::string>& args) {
  return StatusOf(Spawn(ProgramPath(name), args, -1, -1, -1, true, "", {}, true));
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

// The mask at the start for the children, the watched signals blocked in
// this thread (and so in every thread made later), and the watching thread.
void WatchInterrupts(std::function<void(int signal)> end_of_run) {
  sigemptyset(&g_watched);
  for (const int signo : {SIGINT, SIGTERM}) {
    struct sigaction current{};
    if (::sigaction(signo, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) continue;
    sigaddset(&g_watched, signo);
  }
  ::pthread_sigmask(SIG_SETMASK, nullptr, &g_child_mask);
  if (sigisemptyset(&g_watched)) return;
  ::pthread_sigmask(SIG_BLOCK, &g_watched, nullptr);
  g_watching = true;
  std::thread(WatchSignals, std::move(end_of_run)).detach();
}

// From here on a signal ends the process at once.
void EndInterruptWatch() {
  std::unique_lock<std::mutex> hold(g_hidden_lock);
  if (g_interrupt_handling) AwaitProcessEnd(hold);
  g_watch_ended = true;
}
