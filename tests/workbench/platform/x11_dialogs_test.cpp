// The windowed dialog back-end on a private virtual X server: the option
// dialog answered by a click and by keys, the progress window's size,
// position, drawn status text and a font in which the longest status line
// fits, question and input boxes answered by keys, the desktop size, and the
// transcript of every dialog. A screenshot is kept in artifacts/. Without an X
// server the test is skipped, except under CI=true, where it fails.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/x11_dialogs.h"

// Xlib's macros come last, after every header that could clash with them.
#include <X11/Xlib.h>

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

// A virtual X server of 1920 by 1080 pixels on a free display number. It
// ends by itself when its last client, this test process, has gone: the
// test keeps one connection open while it runs.
struct VirtualServer {
  pid_t pid = 0;
  Display* keep = nullptr;
  // The kept connection is closed with the test; the dialogs' own
  // connection keeps the server up until the process ends.
  ~VirtualServer() {
    if (keep != nullptr) XCloseDisplay(keep);
  }
  bool Start() {
    for (int n = 90 + int(getpid() % 200); n < 400; ++n) {
      struct stat st {};
      if (::stat(("/tmp/.X11-unix/X" + std::to_string(n)).c_str(), &st) == 0) continue;
      if (::stat(("/tmp/.X" + std::to_string(n) + "-lock").c_str(), &st) == 0) continue;
      const std::string display = ":" + std::to_string(n);
      std::vector<std::string> words = {kXvfb,          display,     "-screen", "0",
                                        "1920x1080x24", "-nolisten", "tcp",     "-terminate"};
      std::vector<char*> argv;
      for (std::string& w : words) argv.push_back(w.data());
      argv.push_back(nullptr);
      posix_spawn_file_actions_t fa;
      posix_spawn_file_actions_init(&fa);
      posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
      posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
      const int rc = posix_spawn(&pid, kXvfb, &fa, nullptr, argv.data(), environ);
      posix_spawn_file_actions_destroy(&fa);
      if (rc != 0) return false;
      for (int tries = 0; tries < 100 && keep == nullptr; ++tries) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) break;  // that number was taken
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        keep = XOpenDisplay(display.c_str());
      }
      // A server that lost the display number to another one has ended by now.
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      const bool running = waitpid(pid, nullptr, WNOHANG) == 0;
      if (keep != nullptr && running) {
        setenv("DISPLAY", display.c_str(), 1);
        return true;
      }
      if (keep != nullptr) XCloseDisplay(keep);
      keep = nullptr;
      if (running) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
      }
    }
    return false;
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
  const bool ci = std::getenv("CI") != nullptr && std::string(std::getenv("CI")) == "true";
  const bool tools = access(kXvfb, X_OK) == 0 && access("/usr/bin/xdotool", X_OK) == 0;
  const char* outer = std::getenv("DISPLAY");
  const std::string outer_display = outer != nullptr ? outer : "";
  VirtualServer server;
  if (!tools || !server.Start()) {
    if (ci) FAIL() << "no X server: Xvfb and xdotool are needed (scripts/deps.sh installs them)";
    GTEST_SKIP() << "no X server for the windowed dialogs: install xvfb and xdotool "
                    "(scripts/deps.sh) to run this test";
  }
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
  EXPECT_EQ(Capture("xdotool getwindowgeometry " + progress + " | tail -2 | tr -s ' '"),
            " Position: 154,86 (screen: 0)\n Geometry: 480x184");
  // The longest status line fits right of x 35, in a font not below 6 pixels a character.
  EXPECT_LE(35 + ProgressTextWidth("Best Fitness This Run = -1234567.12345678 @ Probe #4000, "
                                   "Step #1000"),
            480);
  EXPECT_GE(ProgressTextWidth("0123456789"), 60);

  // A click on "PBM #3", a screenshot, then Return presses OK.
  const std::vector<DialogOption> options = FunctionOptions();
  std::future<int> chosen = std::async(
      std::launch::async, [&] { return OptionDialog("TELLURIX TEST FUNCTIONS", options); });
  const std::string dialog = FocusWindow("TELLURIX TEST FUNCTIONS");
  ASSERT_FALSE(dialog.empty());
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

  // An information box is acknowledged by Return.
  std::future<void> info = std::async(std::launch::async, [] { InfoBox("Tot Runs= 44"); });
  ASSERT_FALSE(FocusWindow("probebench").empty());
  Capture("xdotool key Return");
  EXPECT_EQ(info.wait_for(std::chrono::seconds(10)), std::future_status::ready);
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

}  // namespace
