// Scripted and console back-ends of the dialog layer, and the transcript.
#include "platform/answer_dialogs.h"

#include <fstream>
#include <istream>
#include <memory>
#include <ostream>

namespace {

// Transcript kinds of the four dialogs.
const char* const kInfo = "INFO";
const char* const kQuestion = "QUESTION";
const char* const kInput = "INPUT";
const char* const kOption = "OPTION";

// Text without blanks and tabs at both ends.
std::string Trim(const std::string& s) {
  const size_t b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return "";
  const size_t e = s.find_last_not_of(" \t");
  return s.substr(b, e - b + 1);
}

// Text without trailing blanks.
std::string TrimRight(const std::string& s) {
  const size_t e = s.find_last_not_of(' ');
  return e == std::string::npos ? "" : s.substr(0, e + 1);
}

// A dialog text with its escapes for the transcript.
std::string Escaped(const std::string& s) {
  std::string out;
  for (char ch : s) {
    switch (ch) {
      case '\\': out += "\\\\"; break;
      case '"': out += "\\\""; break;
      case '\r': out += "\\r"; break;
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      default: out += ch;
    }
  }
  return out;
}

// What identifies an option in an answer: its key, or its label when it has
// no key.
const std::string& OptionName(const DialogOption& o) { return o.key.empty() ? o.label : o.key; }

// The id of the first option answered by that name; false when none is.
bool FindOption(const std::vector<DialogOption>& options, const std::string& name, int& id) {
  for (const DialogOption& o : options)
    if (OptionName(o) == name) {
      id = o.id;
      return true;
    }
  return false;
}

// Writes one transcript line and flushes it (a later failure keeps it).
void Record(std::ostream* transcript, const std::string& line) {
  if (transcript) *transcript << line << '\n' << std::flush;
}

// State of the scripted back-end, shared by its functions.
struct ScriptState {
  std::vector<AnswerLine> lines;
  size_t next = 0;
  std::ostream* transcript = nullptr;
  std::ostream* progress = nullptr;
  std::ostream* messages = nullptr;
  bool messages_terminal = false;
  size_t open_summary = 0;  // length of a summary line left open on the terminal
  ~ScriptState() { EndSummaryLine(); }

  // Ends a summary line that is being rewritten in place.
  void EndSummaryLine() {
    if (open_summary == 0 || messages == nullptr) return;
    *messages << '\n' << std::flush;
    open_summary = 0;
  }
  // A box's or notice's text on the message stream, a line per line.
  void Message(const std::string& text) {
    if (messages == nullptr) return;
    EndSummaryLine();
    *messages << TerminalText(text) << '\n' << std::flush;
  }
  // The progress summary: rewritten in place on a terminal, else once a run.
  void Summary(const std::string& text, bool run_ends) {
    if (messages == nullptr) return;
    if (!messages_terminal) {
      if (run_ends) *messages << text << '\n' << std::flush;
      return;
    }
    const size_t wipe = open_summary > text.size() ? open_summary - text.size() : 0;
    *messages << '\r' << text << std::string(wipe, ' ') << std::flush;
    open_summary = text.size() > 0 ? text.size() : 1;
  }
};

// Stops the run on a line that does not fit, after noting it in the transcript.
[[noreturn]] void Mismatch(ScriptState& s, const AnswerLine& line, const std::string& why) {
  const std::string message =
      "answers file line " + std::to_string(line.number) + " (\"" + line.text + "\"): " + why;
  Record(s.transcript, "SCRIPT ERROR " + message);
  throw DialogScriptError{message};
}

// Takes the next line for a dialog of that kind and title: false when the
// lines have run out; a "TITLE = ANSWER" line must name this dialog.
bool NextAnswer(ScriptState& s, const char* kind, const std::string& title, std::string& answer,
                std::string& source) {
  if (s.next >= s.lines.size()) return false;
  const AnswerLine& line = s.lines[s.next++];
  const size_t eq = line.text.find('=');
  if (eq == std::string::npos) {
    answer = Trim(line.text);
  } else {
    const std::string named = Trim(line.text.substr(0, eq));
    if (named != title)
      Mismatch(s, line, std::string("the dialog asking is the ") + kind + " \"" + title + "\"");
    answer = Trim(line.text.substr(eq + 1));
  }
  source = "line " + std::to_string(line.number);
  return true;
}

// The line just taken (for messages about its answer).
const AnswerLine& LastLine(const ScriptState& s) { return s.lines[s.next - 1]; }

// State of the console back-end.
struct ConsoleState {
  std::istream* in = nullptr;
  std::ostream* out = nullptr;
  std::ostream* transcript = nullptr;
  bool ended = false;
};

// Reads one answer line from the terminal; false at the end of the input.
bool ReadConsoleLine(ConsoleState& s, std::string& line) {
  if (s.ended || !std::getline(*s.in, line)) {
    s.ended = true;
    *s.out << '\n';
    return false;
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

// Token that cancels an input box or closes the option dialog on the terminal.
const char* const kCancelToken = "<cancel>";

}  // namespace

// The text with each CR turned into a line feed, for the terminal.
std::string TerminalText(const std::string& s) {
  std::string out = s;
  for (char& ch : out)
    if (ch == '\r') ch = '\n';
  return out;
}

// First option with the checked mark.
int CheckedOptionId(const std::vector<DialogOption>& options) {
  for (const DialogOption& o : options)
    if (o.checked) return o.id;
  return 0;
}

// Key or label of the option with that id.
std::string OptionNameOf(const std::vector<DialogOption>& options, int id) {
  for (const DialogOption& o : options)
    if (o.id == id) return OptionName(o);
  return "";
}

// One line per dialog, texts escaped.
std::string TranscriptLine(const std::string& kind, const std::string& title,
                           const std::string& text, const std::string& default_answer,
                           const std::string& answer, const std::string& source) {
  return kind + " title=\"" + Escaped(title) + "\" text=\"" + Escaped(text) + "\" default=\"" +
         Escaped(default_answer) + "\" answer=\"" + Escaped(answer) + "\" [" + source + "]";
}

// Non-empty lines with their numbers.
bool ReadAnswersFile(const std::string& path, std::vector<AnswerLine>& lines) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  lines.clear();
  std::string text;
  int number = 0;
  while (std::getline(in, text)) {
    ++number;
    if (!text.empty() && text.back() == '\r') text.pop_back();
    if (Trim(text).empty()) continue;
    lines.push_back({number, text});
  }
  return !in.bad();
}

// The scripted back-end over a copy of the lines.
DialogLayer ScriptedDialogLayer(const std::vector<AnswerLine>& lines, std::ostream* transcript,
                                std::ostream& progress, std::ostream* messages,
                                bool messages_terminal) {
  auto s = std::make_shared<ScriptState>();
  s->lines = lines;
  s->transcript = transcript;
  s->progress = &progress;
  s->messages = messages;
  s->messages_terminal = messages_terminal;
  DialogLayer layer;
  layer.info_box = [s](const std::string& text) {
    Record(s->transcript, TranscriptLine(kInfo, "", text, "", "OK", "auto"));
    s->Message(text);
  };
  layer.notice = [s](const std::string& text) { s->Message(text); };
  layer.progress_summary = [s](const std::string& text, bool run_ends) { s->Summary(text, run_ends); };
  layer.question_box = [s](const std::string& text, const std::string& title) {
    std::string answer = "NO", source = "default";
    if (NextAnswer(*s, kQuestion, title, answer, source) && answer != "YES" && answer != "NO")
      Mismatch(*s, LastLine(*s), "the question box \"" + title + "\" takes YES or NO");
    Record(s->transcript, TranscriptLine(kQuestion, title, text, "NO", answer, source));
    return answer == "YES";
  };
  layer.input_box = [s](const std::string& prompt, const std::string& title,
                        const std::string& default_answer) {
    std::string answer = default_answer, source = "default";
    NextAnswer(*s, kInput, title, answer, source);
    Record(s->transcript, TranscriptLine(kInput, title, prompt, default_answer, answer, source));
    return answer;
  };
  layer.option_dialog = [s](const std::string& title, const std::vector<DialogOption>& options) {
    int id = CheckedOptionId(options);
    std::string answer = OptionNameOf(options, id), source = "default";
    if (NextAnswer(*s, kOption, title, answer, source)) {
      if (answer.empty())
        id = 0;
      else if (!FindOption(options, answer, id))
        Mismatch(*s, LastLine(*s), "the option dialog \"" + title + "\" has no option \"" + answer + "\"");
    }
    Record(s->transcript, TranscriptLine(kOption, title, "", OptionNameOf(options, CheckedOptionId(options)),
                                         answer, source));
    return id;
  };
  layer.progress_open = [s](const std::string& caption, int32_t, int32_t, int32_t, int32_t) {
    *s->progress << caption << '\n';
  };
  layer.progress_text = [s](int32_t, int32_t, const std::string& text) {
    *s->progress << TrimRight(text) << '\n';
  };
  layer.progress_redraw = [s]() { s->progress->flush(); };
  return layer;
}

// The console back-end on the given streams.
DialogLayer ConsoleDialogLayer(std::istream& in, std::ostream& out, std::ostream* transcript) {
  auto s = std::make_shared<ConsoleState>();
  s->in = &in;
  s->out = &out;
  s->transcript = transcript;
  DialogLayer layer;
  layer.info_box = [s](const std::string& text) {
    *s->out << '\n' << TerminalText(text) << '\n';
    Record(s->transcript, TranscriptLine(kInfo, "", text, "", "OK", "auto"));
  };
  layer.question_box = [s](const std::string& text, const std::string& title) {
    *s->out << '\n' << (title.empty() ? "" : "[" + title + "]\n") << TerminalText(text)
            << "\nYES/NO [NO] > " << std::flush;
    std::string line, source = "default";
    bool yes = false;
    if (ReadConsoleLine(*s, line)) {
      const std::string a = Trim(line);
      yes = a == "YES" || a == "Yes" || a == "yes" || a == "Y" || a == "y";
      source = "console";
    }
    Record(s->transcript, TranscriptLine(kQuestion, title, text, "NO", yes ? "YES" : "NO", source));
    return yes;
  };
  layer.input_box = [s](const std::string& prompt, const std::string& title,
                        const std::string& default_answer) {
    *s->out << '\n' << "[" << title << "]\n" << TerminalText(prompt) << "\n[" << default_answer
            << "] > " << std::flush;
    std::string line, answer = default_answer, source = "default";
    if (ReadConsoleLine(*s, line)) {
      source = "console";
      if (line == kCancelToken)
        answer = "";
      else if (!line.empty())
        answer = line;
    }
    Record(s->transcript, TranscriptLine(kInput, title, prompt, default_answer, answer, source));
    return answer;
  };
  layer.option_dialog = [s](const std::string& title, const std::vector<DialogOption>& options) {
    const int checked = CheckedOptionId(options);
    *s->out << '\n' << "[" << title << "]\n";
    for (const DialogOption& o : options)
      *s->out << "  " << OptionName(o) << (o.key.empty() || o.key == o.label ? "" : "  (" + o.label + ")")
              << '\n';
    int id = checked;
    std::string source = "default";
    for (;;) {
      *s->out << "Choice [" << OptionNameOf(options, checked) << "] > " << std::flush;
      std::string line;
      if (!ReadConsoleLine(*s, line)) break;
      source = "console";
      const std::string a = Trim(line);
      if (a.empty()) break;
      if (a == kCancelToken) {
        id = 0;
        break;
      }
      if (FindOption(options, a, id)) break;
      *s->out << "No option \"" << a << "\".\n";
    }
    Record(s->transcript, TranscriptLine(kOption, title, "", OptionNameOf(options, checked),
                                         OptionNameOf(options, id), source));
    return id;
  };
  layer.notice = [s](const std::string& text) { *s->out << '\n' << TerminalText(text) << '\n'; };
  layer.progress_open = [s](const std::string& caption, int32_t, int32_t, int32_t, int32_t) {
    *s->out << caption << '\n';
  };
  layer.progress_text = [s](int32_t, int32_t, const std::string& text) {
    *s->out << TrimRight(text) << '\n';
  };
  layer.progress_redraw = [s]() { s->out->flush(); };
  return layer;
}
