// The plotter layer: terminal settings from "wgnuplot.ini", the corrected
// copy of a command file, and gnuplot started on that copy in windows or
// files mode.
#include "platform/plotter.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <vector>

#include "platform/process.h"

std::string LastPlotImage;
int LastPlotterStatus = 0;
std::string LastPlotterCopyError;
bool LastPlotInFilesMode = false;
std::function<void(const std::string&, const std::string&, bool)> PlotterStartHook;

namespace {

// Smallest and largest window or picture side accepted from the settings.
constexpr int kMinSide = 16;
constexpr int kMaxSide = 8192;

// Plots drawn in files mode so far: the running number of the PNG names.
int g_plot_number = 0;

// Plot directories made ready by this process (each is cleared once).
std::set<std::string> g_prepared;

// Name of gnuplot's output file in a plot directory.
const char kPlotLog[] = "gnuplot.log";

// True for a PNG name this layer gives: digits, "-", a command file's name
// ("cmd2d" or "cmd3d"), ".png".
bool NumberedPlotName(const std::string& name) {
  const size_t dash = name.find('-');
  if (dash == std::string::npos || dash == 0) return false;
  for (size_t k = 0; k < dash; ++k)
    if (name[k] < '0' || name[k] > '9') return false;
  const std::string rest = name.substr(dash + 1);
  return rest == "cmd2d.png" || rest == "cmd3d.png";
}

// Owns a file descriptor.
struct Descriptor {
  int fd = -1;
  explicit Descriptor(int f) : fd(f) {}
  ~Descriptor() { if (fd >= 0) ::close(fd); }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
};

// Starts gnuplot with the arguments, its standard input the file input_fd
// and its output (standard output and error) the file output_fd. Returns
// the exit status when waited for (128 + signal after a signal), 0 when
// started without waiting, -1 when it could not be started.
int SpawnPlotter(const std::string& path, const std::vector<std::string>& args, int input_fd,
                 int output_fd, bool wait) {
  return SpawnProgram(path, args, input_fd, output_fd, output_fd, wait);
}

// An unnamed temporary file holding the text, positioned at its start;
// -1, with the reason in error, when it cannot be made.
int TextAsInput(const std::string& text, std::string& error) {
  errno = 0;
  std::FILE* f = std::tmpfile();
  if (f == nullptr) {
    error = std::strerror(errno);
    return -1;
  }
  const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size() &&
                       std::fflush(f) == 0;
  if (!written) error = errno != 0 ? std::strerror(errno) : "it could not be written whole";
  const int fd = written ? ::dup(::fileno(f)) : -1;
  if (written && fd < 0) error = std::strerror(errno);
  std::fclose(f);
  if (fd >= 0 && ::lseek(fd, 0, SEEK_SET) != 0) {
    error = std::strerror(errno);
    ::close(fd);
    return -1;
  }
  return fd;
}

// The window terminal of the plotter ("qt", "wxt" or "x11"), empty when it
// has none; asked once per plotter path.
std::string WindowTerminal(const std::string& path) {
  static std::map<std::string, std::string> known;
  const auto it = known.find(path);
  if (it != known.end()) return it->second;
  std::string found;
  for (const char* terminal : {"qt", "wxt", "x11"}) {
    std::string ignored;
    Descriptor input(TextAsInput(std::string("set terminal ") + terminal + "\n", ignored));
    Descriptor output(::open("/dev/null", O_WRONLY));
    if (input.fd < 0 || output.fd < 0) break;
    if (SpawnPlotter(path, {}, input.fd, output.fd, true) == 0) {
      found = terminal;
      break;
    }
  }
  known[path] = found;
  return found;
}

// True when a desktop display is available to open windows on.
bool DisplayPresent() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') return true;
  }
  return false;
}

// The integer at the start of the text (after blanks); false when none.
bool ReadInt(std::istringstream& in, int& value) {
  long v = 0;
  if (!(in >> v)) return false;
  if (v < -1000000 || v > 1000000) return false;
  value = static_cast<int>(v);
  return true;
}

// Keeps a window side within the accepted range.
int ClampSide(int side) {
  if (side < kMinSide) return kMinSide;
  if (side > kMaxSide) return kMaxSide;
  return side;
}

// True when the text is one number, blanks around it allowed (a grid line
// style, as opposed to further grid keywords such as "ytics ztics").
bool IsNumber(const std::string& text) {
  const char* start = text.c_str();
  char* end = nullptr;
  std::strtod(start, &end);
  if (end == start) return false;
  while (*end == ' ') ++end;
  return *end == '\0';
}

// The PNG name of a command file: running number, "-", the file's name
// with ".gp" replaced by ".png".
std::string ImageName(int number, const std::string& command_file) {
  std::string base = std::filesystem::path(command_file).filename().string();
  if (base.size() > 3 && base.compare(base.size() - 3, 3, ".gp") == 0)
    base.erase(base.size() - 3);
  char prefix[16];
  std::snprintf(prefix, sizeof prefix, "%03d-", number);
  return prefix + base + ".png";
}

}  // namespace

// Creates the directory when missing, then (once per directory and process)
// removes the numbered PNGs and the log an earlier run left there.
bool PreparePlotDirectory(const std::string& directory) {
  std::error_code ec;
  std::filesystem::create_directories(directory, ec);
  if (!std::filesystem::is_directory(directory, ec)) return false;
  if (!g_prepared.insert(directory).second) return true;
  std::vector<std::filesystem::path> stale;
  for (const auto& entry : std::filesystem::directory_iterator(directory, ec)) {
    const std::string name = entry.path().filename().string();
    if (entry.is_regular_file(ec) && (NumberedPlotName(name) || name == kPlotLog))
      stale.push_back(entry.path());
  }
  for (const std::filesystem::path& path : stale) std::filesystem::remove(path, ec);
  return true;
}

// Scans the settings lines for the graph origin and size.
PlotterWindow ReadPlotterWindow(const std::string& settings_file) {
  PlotterWindow window;
  std::ifstream in(settings_file, std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    int a = 0, b = 0;
    if (line.rfind("GraphOrigin=", 0) == 0) {
      std::istringstream values(line.substr(12));
      if (ReadInt(values, a) && ReadInt(values, b)) {
        window.x = a;
        window.y = b;
      }
    } else if (line.rfind("GraphSize=", 0) == 0) {
      std::istringstream values(line.substr(10));
      if (ReadInt(values, a) && ReadInt(values, b) && a > 0 && b > 0) {
        window.w = a;
        window.h = b;
      }
    }
  }
  window.w = ClampSide(window.w);
  window.h = ClampSide(window.h);
  return window;
}

// "set grid xtics N" -> "set grid xtics" (and for ytics): N was a grid line
// style, not a tic step, so gnuplot chooses the tics itself.
std::string CorrectedCommandLine(const std::string& line) {
  for (const char* axis : {"xtics", "ytics"}) {
    const std::string head = std::string("set grid ") + axis + " ";
    if (line.rfind(head, 0) != 0) continue;
    if (!IsNumber(line.substr(head.size()))) return line;
    return std::string("set grid ") + axis;
  }
  return line;
}

namespace {

// Where a label with text goes: right of the graph, its first line a
// character below the top and two characters right of the border.
const char kLabelRightOfGraph[] = " at graph 1,1 left offset 2,-1";

// Characters of the right margin beyond the label's longest line: gnuplot
// measures the margin in average character widths, which wide letters and
// digits exceed.
const size_t kLabelMarginSlack = 4;

// Where the z label of a three-dimensional plot goes: up by three quarters
// of the z axis from its middle, a quarter of the axis above the top end.
const char kZLabelAboveAxis[] = " offset graph 0,0,0.75";

// True when the line is head, a double quote, a text without double quotes
// and a closing double quote, nothing else; the text goes to text.
bool OnlyQuotedText(const std::string& line, const std::string& head, std::string& text) {
  const size_t open = head.size();
  if (line.size() < open + 2 || line.compare(0, open, head) != 0 || line[open] != '"' ||
      line.back() != '"')
    return false;
  text = line.substr(open + 1, line.size() - open - 2);
  return text.find('"') == std::string::npos;
}

// The text of a two-dimensional label line 'set label "TEXT" at graph X,Y'
// (X and Y without blanks); false for any other line.
bool GraphLabelText(const std::string& line, std::string& text) {
  const std::string head = "set label \"", at = "\" at graph ";
  if (line.rfind(head, 0) != 0) return false;
  const size_t end = line.rfind(at);
  if (end == std::string::npos || end < head.size()) return false;
  const std::string where = line.substr(end + at.size());
  if (where.find(' ') != std::string::npos || std::count(where.begin(), where.end(), ',') != 1)
    return false;
  text = line.substr(head.size(), end - head.size());
  return text.find('"') == std::string::npos;
}

// The lines of a label text, split at the two characters backslash n.
std::vector<std::string> LabelLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (;;) {
    const size_t end = text.find("\\n", start);
    lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) return lines;
    start = end + 2;
  }
}

// Characters of the longest line of a label text.
size_t LongestLabelLine(const std::string& text) {
  size_t longest = 0;
  for (const std::string& line : LabelLines(text)) longest = std::max(longest, line.size());
  return longest;
}

// The y label line moved back into the room gnuplot keeps for it: gnuplot
// reserves a line height for each line of a rotated label but draws the
// lines (n - 1)/2 line heights further right, over the first characters of
// the tic labels; a line height is about two character widths, so the
// label moves n - 1 characters left. A one-line label stays.
std::string YLabelInItsRoom(const std::string& line, const std::string& text) {
  const size_t extra_lines = LabelLines(text).size() - 1;
  if (extra_lines == 0) return line;
  return line + " offset -" + std::to_string(extra_lines) + ",0";
}

// True when an entry of the plot line has a key title: the line's entries
// (split at commas outside quotes and parentheses) are not all "notitle".
bool PlotLineHasKey(const std::string& line) {
  std::vector<std::string> entries(1);
  char quote = 0;
  int depth = 0;
  for (size_t k = std::string("plot ").size(); k < line.size(); ++k) {
    const char ch = line[k];
    if (quote != 0) {
      if (ch == quote) quote = 0;
    } else if (ch == '"' || ch == '\'') {
      quote = ch;
    } else if (ch == '(') {
      ++depth;
    } else if (ch == ')') {
      --depth;
    } else if (ch == ',' && depth == 0) {
      entries.emplace_back();
      continue;
    }
    entries.back() += ch;
  }
  for (const std::string& entry : entries) {
    std::istringstream words(entry);
    std::string word;
    bool notitle = false;
    while (words >> word) notitle = notitle || word == "notitle";
    if (!notitle) return true;
  }
  return false;
}

}  // namespace

// Grid corrections on every line, then the placements of a two- or
// three-dimensional plot.
std::vector<std::string> CorrectedCommandLines(const std::vector<std::string>& lines) {
  bool three_d = false;
  for (const std::string& line : lines) three_d = three_d || line.rfind("splot ", 0) == 0;
  std::vector<std::string> corrected;
  bool label_right = false;
  for (const std::string& original : lines) {
    const std::string line = CorrectedCommandLine(original);
    std::string text;
    if (three_d) {
      corrected.push_back(OnlyQuotedText(line, "set zlabel ", text) ? line + kZLabelAboveAxis
                                                                     : line);
    } else if (GraphLabelText(line, text) && !text.empty()) {
      corrected.push_back("set label \"" + text + "\"" + kLabelRightOfGraph);
      corrected.push_back("set rmargin " +
                          std::to_string(LongestLabelLine(text) + kLabelMarginSlack));
      label_right = true;
    } else if (OnlyQuotedText(line, "set ylabel ", text)) {
      corrected.push_back(YLabelInItsRoom(line, text));
    } else if (line.rfind("plot ", 0) == 0 && PlotLineHasKey(line)) {
      corrected.push_back(label_right ? "set key outside right bottom" : "set key outside right");
      corrected.push_back(line);
    } else {
      corrected.push_back(line);
    }
  }
  return corrected;
}

// Terminal lines, corrected command lines, optional closing pause.
std::string PlotterCopy(const std::string& terminal_lines, const std::string& command_text,
                        bool pause_at_end) {
  std::vector<std::string> lines;
  std::string line;
  std::istringstream in(command_text);
  while (std::getline(in, line)) {
    while (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  std::string copy = terminal_lines;
  for (const std::string& corrected : CorrectedCommandLines(lines)) copy += corrected + "\n";
  if (pause_at_end) copy += "pause mouse close\n";
  return copy;
}

// Single quotes doubled, the text enclosed in single quotes.
std::string GnuplotSingleQuoted(const std::string& text) {
  std::string quoted = "'";
  for (char ch : text) {
    quoted += ch;
    if (ch == '\'') quoted += '\'';
  }
  return quoted + "'";
}

namespace {

// Picks the mode, builds the copy and runs gnuplot on it.
int RunPlotter(const std::string& program, const std::string& command_file, bool wait) {
  if (PlotterStartHook) {
    PlotterStartHook(program, command_file, wait);
    return 0;
  }
  LastPlotImage.clear();
  LastPlotInFilesMode = false;
  const std::string path = ProgramPath(program);
  std::string command_text;
  {
    errno = 0;
    std::ifstream in(command_file, std::ios::binary);
    if (!in) {
      LastPlotterCopyError = errno != 0 ? std::strerror(errno) : "it could not be read";
      return -1;
    }
    std::ostringstream all;
    all << in.rdbuf();
    command_text = all.str();
  }
  const PlotterWindow window = ReadPlotterWindow("wgnuplot.ini");
  const std::string size = std::to_string(window.w) + "," + std::to_string(window.h);

  std::string terminal;
  if (PlotDirectory.empty() && DisplayPresent()) terminal = WindowTerminal(path);

  if (!terminal.empty()) {
    const std::string settings = "set terminal " + terminal + " size " + size + " position " +
                                 std::to_string(window.x) + "," + std::to_string(window.y) +
                                 " noenhanced\n";
    Descriptor input(TextAsInput(PlotterCopy(settings, command_text, wait), LastPlotterCopyError));
    Descriptor output(::open("/dev/null", O_WRONLY));
    if (input.fd < 0 || output.fd < 0) return -1;
    return SpawnPlotter(path, {"-persist"}, input.fd, output.fd, wait);
  }

  // Files mode: one PNG per plot, always waited for.
  LastPlotInFilesMode = true;
  const std::string directory = PlotDirectory.empty() ? std::string("plots") : PlotDirectory;
  // A line break in the directory name would end the output command early.
  if (directory.find_first_of("\r\n") != std::string::npos) return -1;
  PreparePlotDirectory(directory);
  const std::string image =
      (std::filesystem::path(directory) / ImageName(++g_plot_number, command_file)).string();
  const std::string settings = "set terminal pngcairo size " + size + " noenhanced\n" +
                               "set output " + GnuplotSingleQuoted(image) + "\n";
  const std::string log = (std::filesystem::path(directory) / kPlotLog).string();
  Descriptor input(TextAsInput(PlotterCopy(settings, command_text, false), LastPlotterCopyError));
  Descriptor output(::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644));
  if (input.fd < 0 || output.fd < 0) return -1;
  LastPlotImage = image;
  return SpawnPlotter(path, {}, input.fd, output.fd, true);
}

}  // namespace

// Runs the plotter and keeps what it returned.
int StartPlotter(const std::string& program, const std::string& command_file, bool wait) {
  LastPlotterCopyError.clear();
  LastPlotterStatus = RunPlotter(program, command_file, wait);
  return LastPlotterStatus;
}
