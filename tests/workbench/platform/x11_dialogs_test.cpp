// The windowed dialog back-end on a private virtual X server: the option
// dialog answered by a click and by keys, the progress window's size,
// position, drawn status text and a font in which the longest status line
// fits, question and input boxes answered by keys, the desktop size, the
// transcript of every dialog, and every window made on the one connection
// handed to the back-end. A screenshot is kept in artifacts/. The choice of
// the progress font and width as a pure function. Whole starts of the
// program: twenty in a row on servers that only the program holds up, each
// showing the function selection, and a display that cannot be opened.
// Without an X server the tests that need one are skipped, except under
// CI=true, where they fail.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <future>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "numbers/numbers.h"
#include "platform/x11_dialogs.h"
#include "workbench/frontend/temp_dir.h"

// Xlib's macros come last, after every header that could clash with them;
// its internal header shows the range of resource ids a connection makes.
#include <X11/Xlib.h>
#include <X11/Xlibint.h>

extern char** environ;

namespace {

const char kXvfb[] = "/usr/bin/Xvfb";
const char kArtifacts[] = "artifacts";

// The standard output of a shell command, trailing line end removed.
std::string Capture(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buf[256];
    while (std::fgets(buf, sizeof buf, pipe) != nullptr) out += buf;
    pclose(pipe);
  }
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

// The fifty option buttons of the function selection, in id order.
std::vector<DialogOption> FunctionOptions() {
  std::vector<DialogOption> options;
  const char* const named[] = {"Parrott F4",    "SGO",      "Goldstein-Price", "Step",
                               "Schwefel 2.26", "Colville", "Griewank"};
  int id = 121;
  for (const char* label : named) options.push_back({label, id++});
  for (int k = 1; k <= 23; ++k) options.push_back({"f" + std::to_string(k), id++});
  for (int k = 1; k <= 5; ++k) options.push_back({"PBM #" + std::to_string(k), id++});
  options.push_back({"Himmelblau", id++});
  while (id <= 170) options.push_back({"Reserved", id++});
  options.front().checked = true;
  return options;
}

// Time allowed for a server or a window to come up: generous, for a loaded
// machine; the tests wait for conditions, never for a fixed time.
const auto kPatience = std::chrono::seconds(120);

// Whether Xvfb and xdotool can be run; under CI=true their absence fails the
// test instead of skipping it.
bool RunningUnderCi() {
  return std::getenv("CI") != nullptr && std::string(std::getenv("CI")) == "true";
}
bool ToolsPresent() { return access(kXvfb, X_OK) == 0 && access("/usr/bin/xdotool", X_OK) == 0; }

// A virtual X server of 1920 by 1080 pixels on a display number that it
// finds free itself. It is ready when it has written that number to a pipe
// (-displayfd), which needs no connection, and it ends at its first reset
// (-terminate), when its last client has gone.
struct VirtualServer {
  pid_t pid = 0;
  std::string display;  // ":N"
  // Whether the server is ended with this object; not while a connection of
  // this process's own windowed back-end still uses it.
  bool stop_at_end = false;
  ~VirtualServer() {
    if (stop_at_end) Stop();
  }
  bool Start() {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return false;
    const int target = fds[1] == 3 ? 4 : 3;  // dup2 onto itself would keep close-on-exec
    std::vector<std::string> words = {kXvfb,    "-displayfd",   std::to_string(target),
                                      "-screen", "0",           "1920x1080x24",
                                      "-nolisten", "tcp",       "-terminate"};
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&fa, fds[1], target);
    const int rc = posix_spawn(&pid, kXvfb, &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    ::close(fds[1]);
    if (rc != 0) {
      pid = 0;
      ::close(fds[0]);
      return false;
    }
    // The number, then a line end; the end of the pipe means the server died.
    std::string number;
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (number.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
      pollfd pfd = {fds[0], POLLIN, 0};
      if (::poll(&pfd, 1, 1000) <= 0) continue;
      char buf[32];
      const ssize_t n = ::read(fds[0], buf, sizeof buf);
      if (n <= 0) break;
      number.append(buf, size_t(n));
    }
    ::close(fds[0]);
    if (number.find('\n') == std::string::npos) return false;
    display = ":" + number.substr(0, number.find('\n'));
    return true;
  }
  // Ends the server if it has not ended by itself, and reaps it.
  void Stop() {
    if (pid == 0) return;
    if (waitpid(pid, nullptr, WNOHANG) == 0) {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
    pid = 0;
  }
};

// Waits for a visible window of exactly that name and gives it the focus.
std::string FocusWindow(const std::string& name) {
  const std::string id =
      Capture("timeout 10 xdotool search --sync --onlyvisible --name '^" + name + "$' | head -1");
  if (!id.empty()) Capture("xdotool windowfocus --sync " + id);
  return id;
}

// The answer of an asynchronous dialog, or the fallback after 10 seconds.
template <class T>
T AnswerOf(std::future<T>& answer, T fallback) {
  if (answer.wait_for(std::chrono::seconds(10)) != std::future_status::ready) return fallback;
  return answer.get();
}

TEST(WindowedDialogs, OptionDialogProgressWindowAndBoxesUnderAVirtualServer) {
  const char* outer = std::getenv("DISPLAY");
  const std::string outer_display = outer != nullptr ? outer : "";
  // The server lives as long as the dialogs' connection: until the process ends.
  VirtualServer server;
  if (!ToolsPresent() || !server.Start()) {
    if (RunningUnderCi())
      FAIL() << "no X server: Xvfb and xdotool are needed (scripts/deps.sh installs them)";
    GTEST_SKIP() << "no X server for the windowed dialogs: install xvfb and xdotool "
                    "(scripts/deps.sh) to run this test";
  }
  setenv("DISPLAY", server.display.c_str(), 1);
  // The one connection, handed to the back-end: every window is made on it.
  Display* dpy = OpenWindowedDisplay();
  ASSERT_NE(dpy, nullptr);
  const XID own_ids = dpy->resource_base;
  const XID id_mask = dpy->resource_mask;
  auto made_on_the_connection = [&](const std::string& window) {
    return (std::stoul(window) & ~id_mask) == own_ids;
  };
  std::string why;
  ASSERT_TRUE(StartWindowedDialogs(dpy, why)) << why;
  EXPECT_FALSE(StartWindowedDialogs(nullptr, why));
  EXPECT_EQ(why, "there is no connection to the X display");
  std::ostringstream transcript;
  SetDialogLayer(WindowedDialogLayer(&transcript));

  int32_t w = 0, h = 0;
  DesktopSize(w, h);
  EXPECT_EQ(w, 1920);
  EXPECT_EQ(h, 1080);

  // The progress window of a 1920 by 1080 screen, with two status lines.
  ProgressOpen("Run Progress, PBM_1", 154, 86, 480, 184);
  ProgressText(35, 15, "  Initializing...      ");
  ProgressRedraw();
  ProgressText(35, 15, "Run #1/44, Step #0/100           ");
  ProgressText(35, 35, "Gamma=0, Np/Nd=2, Nd=2        ");
  ProgressRedraw();
  const std::string progress = FocusWindow("Run Progress, PBM_1");
  ASSERT_FALSE(progress.empty());
  EXPECT_TRUE(made_on_the_connection(progress)) << progress;
  EXPECT_EQ(Capture("xdotool getwindowgeometry " + progress + " | tail -2 | tr -s ' '"),
            " Position: 154,86 (screen: 0)\n Geometry: 480x184");
  // The longest status line fits right of x 35; the 6-pixel fonts would
  // need 515 pixels for it, so the largest that fits is 5x8.
  EXPECT_LE(35 + ProgressTextWidth(LongestStatusLine), 480);
  EXPECT_EQ(ProgressTextWidth("0123456789"), 50);

  // A click on "PBM #3", a screenshot, then Return presses OK.
  const std::vector<DialogOption> options = FunctionOptions();
  std::future<int> chosen = std::async(
      std::launch::async, [&] { return OptionDialog("TELLURIX TEST FUNCTIONS", options); });
  const std::string dialog = FocusWindow("TELLURIX TEST FUNCTIONS");
  ASSERT_FALSE(dialog.empty());
  EXPECT_TRUE(made_on_the_connection(dialog)) << dialog;
  EXPECT_EQ(Capture("xdotool getwindowgeometry " + dialog + " | tail -1 | tr -s ' '"),
            " Geometry: 414x488");
  const PixelRect pbm3 = OptionDialogRect(options, 153);
  Capture("xdotool mousemove --window " + dialog + " " + std::to_string(pbm3.x + 8) + " " +
          std::to_string(pbm3.y + pbm3.h / 2) + " click 1");
  mkdir(kArtifacts, 0755);
  // Taken under a name of this process, kept under the artifact's name.
  const std::string kept = std::string(kArtifacts) + "/x11_option_dialog.png";
  const std::string shot = kept + "." + std::to_string(getpid()) + ".png";
  Capture("sleep 0.3; import -window root " + shot);
  Capture("xdotool key Return");
  EXPECT_EQ(AnswerOf(chosen, -1), 153);

  // The screenshot shows dark text inside the progress window's white area.
  struct stat st {};
  ASSERT_EQ(::stat(shot.c_str(), &st), 0);
  EXPECT_GT(st.st_size, 1000);
  const std::string mean =
      Capture("convert " + shot + " -crop 480x184+154+86 -format '%[fx:mean]' info:");
  EXPECT_LT(std::atof(mean.c_str()), 0.999) << mean;
  EXPECT_GT(std::atof(mean.c_str()), 0.8) << mean;
  std::rename(shot.c_str(), kept.c_str());

  // Keys alone: seven steps down from "Parrott F4" reach "PBM #1"; then OK
  // by its mnemonic.
  chosen = std::async(std::launch::async,
                      [&] { return OptionDialog("TELLURIX TEST FUNCTIONS", options); });
  ASSERT_FALSE(FocusWindow("TELLURIX TEST FUNCTIONS").empty());
  Capture("xdotool key Down Down Down Down Down Down Down alt+o");
  EXPECT_EQ(AnswerOf(chosen, -1), 151);

  // Question boxes: N answers No, Return the default Yes.
  struct QuestionCase {
    const char* keys;
    bool yes;
  };
  for (const QuestionCase& q :
       {QuestionCase{"n", false}, QuestionCase{"Return", true}, QuestionCase{"Escape", false}}) {
    SCOPED_TRACE(q.keys);
    std::future<bool> answer = std::async(
        std::launch::async, [] { return QuestionBox("Adaptively Shrink DS?", "ADAPTIVE DS?"); });
    ASSERT_FALSE(FocusWindow("ADAPTIVE DS[?]").empty());
    Capture(std::string("xdotool key ") + q.keys);
    EXPECT_EQ(AnswerOf(answer, !q.yes), q.yes);
  }

  // Input boxes: typing replaces the default, Escape cancels.
  struct InputCase {
    const char* keys;
    const char* text;
  };
  for (const InputCase& c : {InputCase{"type 25", "25"}, InputCase{"key Return", "100"},
                             InputCase{"key BackSpace", ""}, InputCase{"key Escape", ""}}) {
    SCOPED_TRACE(c.keys);
    std::future<std::string> answer = std::async(std::launch::async, [] {
      return InputBox("Change # Steps\r(now 100)", "Change # Steps (PBM_1)", "100");
    });
    ASSERT_FALSE(FocusWindow("Change # Steps [(]PBM_1[)]").empty());
    Capture(std::string("xdotool ") + c.keys);
    if (std::string(c.keys).rfind("key Return", 0) != 0 && std::string(c.keys) != "key Escape")
      Capture("xdotool key Return");
    EXPECT_EQ(AnswerOf(answer, std::string("<none>")), c.text);
  }

  // An information box is acknowledged by Return; its text, and a notice,
  // also reach standard error.
  testing::internal::CaptureStderr();
  std::future<void> info = std::async(std::launch::async, [] { InfoBox("Tot Runs= 44"); });
  ASSERT_FALSE(FocusWindow("probebench").empty());
  Capture("xdotool key Return");
  EXPECT_EQ(info.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  Notice("An engine run failed:\rits fitness is taken as 1.");
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Tot Runs= 44\nAn engine run failed:\nits fitness is taken as 1.\n");
  SetDialogLayer(DialogLayer{});
  // Every dialog was recorded as the other back-ends record it.
  const std::string t = transcript.str();
  for (const char* line :
       {"OPTION title=\"TELLURIX TEST FUNCTIONS\" text=\"\" default=\"Parrott F4\" answer=\"PBM #3\" "
        "[window]\n",
        "QUESTION title=\"ADAPTIVE DS?\" text=\"Adaptively Shrink DS?\" default=\"NO\" answer=\"YES\" "
        "[window]\n",
        "INPUT title=\"Change # Steps (PBM_1)\" text=\"Change # Steps\\r(now 100)\" default=\"100\" "
        "answer=\"25\" [window]\n",
        "INFO title=\"\" text=\"Tot Runs= 44\" default=\"\" answer=\"OK\" [window]\n"})
    EXPECT_NE(t.find(line), std::string::npos) << line << t;
  if (outer_display.empty())
    unsetenv("DISPLAY");
  else
    setenv("DISPLAY", outer_display.c_str(), 1);
}

// The progress font: the first of the list in which the longest status line
// fits right of x 35, else the one in which it is narrowest, and only then a
// window wider than asked. The fixed fonts are 6, 5 or 4 pixels a character.
TEST(ProgressFont, LargestThatFitsElseSmallestWithTheWindowWidened) {
  // The longest line is as long as the widest numbers make it: a real of 15
  // digits rounded to 8 decimals (the largest exponent that rounding leaves
  // finite), the highest 16-bit probe and 32-bit step numbers.
  const std::string fitness = NoBlanks(DecimalText(Round(-1.23456789012345678E+4920L, 8), 15));
  EXPECT_EQ(fitness, "-1.23456789012346E+4920");
  const std::string widest = "Best Fitness This Run = " + fitness + " @ Probe #" +
                             NoBlanks(DecimalText16(INT16_MAX)) + ", Step #" +
                             NoBlanks(DecimalText32(INT32_MAX));
  const int n = int(std::strlen(LongestStatusLine));
  EXPECT_EQ(size_t(n), widest.size()) << widest;

  // Widths of the line in 6x13, 6x12, 6x10, 6x9, 5x8, 5x7, 4x6 and "fixed"
  // (an alias of 6x13); 0 for a font the server does not have.
  const int six = 6 * n, five = 5 * n, four = 4 * n;
  const std::vector<int> all = {six, six, six, six, five, five, four, six};
  struct Case {
    const char* what;
    std::vector<int> widths;
    int client_width;
    int font;   // index into the list, -1 for none
    int width;  // of the window's client area
  };
  const Case cases[] = {
      {"2560 by 1440 screen", all, 640, 0, 640},
      {"exactly wide enough for 6x13", all, 35 + six, 0, 35 + six},
      {"one pixel short of 6x13", all, 34 + six, 4, 34 + six},
      {"1920 by 1080 screen", all, 480, 4, 480},
      {"1600 by 900 screen", all, 400, 6, 400},
      {"1280 by 1024 screen: 4x6, widened", all, 320, 6, 35 + four},
      {"5x8 missing", {six, six, six, six, 0, five, four, six}, 480, 5, 480},
      {"only the default font, widened", {0, 0, 0, 0, 0, 0, 0, six}, 480, 7, 35 + six},
      {"a tie among the narrowest goes to the earlier", {six, 0, 0, 0, five, five, 0, six}, 320,
       4, 35 + five},
      {"no font at all", {0, 0, 0, 0, 0, 0, 0, 0}, 480, -1, 480},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int font = ChooseProgressFont(c.widths, c.client_width);
    EXPECT_EQ(font, c.font);
    const int line = font >= 0 ? c.widths[size_t(font)] : 0;
    EXPECT_EQ(ProgressClientWidth(c.client_width, line), c.width);
    EXPECT_LE(35 + line, ProgressClientWidth(c.client_width, line));
  }
}

// The environment with DISPLAY set to display (or removed when empty).
std::vector<std::string> EnvironmentWithDisplay(const std::string& display) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e)
    if (std::strncmp(*e, "DISPLAY=", 8) != 0) env.push_back(*e);
  if (!display.empty()) env.push_back("DISPLAY=" + display);
  return env;
}

// Starts probebench in the current directory on that display, without
// waiting: standard input /dev/null, standard output and error into the
// files "out" and "err". Its process id, 0 when it could not be started.
pid_t StartProbebench(const std::string& display, const std::vector<std::string>& args) {
  std::vector<std::string> words = {PROBEBENCH_PATH};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  std::vector<std::string> env = EnvironmentWithDisplay(display);
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 1, "out", O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&fa, 2, "err", O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, PROBEBENCH_PATH, &fa, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&fa);
  return rc == 0 ? pid : 0;
}

// How a program ended, for a failure message.
std::string EndOf(int status) {
  if (WIFEXITED(status)) return "exit status " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return "signal " + std::to_string(WTERMSIG(status));
  return "status " + std::to_string(status);
}

// True when the window bears exactly that name.
bool Named(Display* d, Window w, const std::string& name) {
  char* got = nullptr;
  const bool same = XFetchName(d, w, &got) != 0 && got != nullptr && name == got;
  if (got != nullptr) XFree(got);
  return same;
}

// Ignores the errors of a window that went away while it was looked at.
int IgnoreError(Display*, XErrorEvent*) { return 0; }

// Waits until a top-level window of that name is mapped (true) or the
// program has ended (false, with its status in ended).
bool WaitForWindow(Display* d, const std::string& name, pid_t program, int& ended) {
  const Window root = DefaultRootWindow(d);
  XSelectInput(d, root, SubstructureNotifyMask);
  XSync(d, False);
  // Mapped before this connection watched the root window.
  Window parent = 0, top = 0, *children = nullptr;
  unsigned count = 0;
  if (XQueryTree(d, root, &top, &parent, &children, &count) != 0) {
    bool shown = false;
    for (unsigned k = 0; k < count && !shown; ++k) {
      XWindowAttributes a;
      shown = XGetWindowAttributes(d, children[k], &a) != 0 && a.map_state == IsViewable &&
              Named(d, children[k], name);
    }
    if (children != nullptr) XFree(children);
    if (shown) return true;
  }
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  while (std::chrono::steady_clock::now() < deadline) {
    while (XPending(d) > 0) {
      XEvent ev;
      XNextEvent(d, &ev);
      if (ev.type == MapNotify && Named(d, ev.xmap.window, name)) return true;
    }
    if (waitpid(program, &ended, WNOHANG) == program) return false;
    pollfd pfd = {ConnectionNumber(d), POLLIN, 0};
    ::poll(&pfd, 1, 100);
  }
  ended = -1;
  return false;
}

// Twenty starts of the program in a row, each on a server of its own that
// nothing but the program holds up: no connection is made to it before the
// program has written its side files, which it does after opening the
// display. A program that closed its first connection and opened a second
// one would find the server gone; every start must show the function
// selection instead.
TEST(WindowedStart, TwentyStartsInARowEachShowTheFunctionSelection) {
  if (!ToolsPresent()) {
    if (RunningUnderCi()) FAIL() << "Xvfb is needed (scripts/deps.sh installs it)";
    GTEST_SKIP() << "no Xvfb for the windowed start: install xvfb (scripts/deps.sh)";
  }
  TempDir dir;
  std::filesystem::copy_file(VRX1500_PATH, "VRX1500");
  for (int start = 1; start <= 20; ++start) {
    SCOPED_TRACE("start " + std::to_string(start));
    for (const char* side : {"ENDERR.DAT", "FILE_MSG.DAT", "NHSCALE.DAT"}) std::remove(side);
    VirtualServer server;
    server.stop_at_end = true;
    ASSERT_TRUE(server.Start());
    const pid_t program = StartProbebench(server.display, {"--gnuplot", "/bin/true"});
    ASSERT_NE(program, 0);
    int ended = 0;
    bool running = true;
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (running && !std::filesystem::exists("NHSCALE.DAT") &&
           std::chrono::steady_clock::now() < deadline) {
      running = waitpid(program, &ended, WNOHANG) == 0;
      if (running) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    bool shown = false;
    Display* watch = running ? XOpenDisplay(server.display.c_str()) : nullptr;
    if (watch != nullptr) {
      const XErrorHandler previous = XSetErrorHandler(IgnoreError);
      shown = WaitForWindow(watch, "TELLURIX TEST FUNCTIONS", program, ended);
      XSetErrorHandler(previous);
    }
    if (waitpid(program, nullptr, WNOHANG) == 0) {
      kill(program, SIGKILL);
      waitpid(program, nullptr, 0);
    }
    if (watch != nullptr) XCloseDisplay(watch);
    ASSERT_TRUE(shown) << (running && watch == nullptr ? "the server ended under the program"
                           : ended == -1              ? "no window in time"
                                                      : "the program ended: " + EndOf(ended))
                       << "\n" << ReadFile("err");
  }
}

// A display that cannot be opened: the dialogs go to the terminal, and
// standard error says why they are not windows.
TEST(WindowedStart, ADisplayThatCannotBeOpenedLeavesTheDialogsToTheTerminal) {
  TempDir dir;
  std::filesystem::copy_file(VRX1500_PATH, "VRX1500");
  struct stat st {};
  ASSERT_NE(::stat("/tmp/.X11-unix/X65000", &st), 0);
  const pid_t program = StartProbebench(":65000", {"--gnuplot", "/bin/true", "--transcript", "t"});
  ASSERT_NE(program, 0);
  int status = 0;
  ASSERT_EQ(waitpid(program, &status, 0), program);
  EXPECT_EQ(EndOf(status), "exit status 0");  // at the end of its input: not confirmed
  EXPECT_EQ(ReadFile("err").rfind("probebench: cannot open the display \":65000\"; the dialogs "
                                  "are asked on the terminal\n",
                                  0),
            0u)
      << ReadFile("err");
  EXPECT_EQ(ReadFile("t").rfind("OPTION title=\"TELLURIX TEST FUNCTIONS\" text=\"\" "
                                "default=\"ParrottF4\" answer=\"ParrottF4\" [default]\n",
                                0),
            0u);
}

}  // namespace
