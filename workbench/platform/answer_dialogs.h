// The two back-ends of the dialog layer that run without windows: answers
// from an answers file (one answer per non-empty line, "ANSWER" or
// "TITLE = ANSWER") or from the terminal. Both write every dialog to the
// transcript and the progress window's lines to a text stream.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "platform/dialogs.h"

// Thrown when a line of the answers file does not fit the dialog it answers.
struct DialogScriptError {
  std::string message;
};

// One non-empty line of an answers file and its line number (from 1).
struct AnswerLine {
  int number;
  std::string text;
};

// Reads the non-empty lines of an answers file (a trailing CR dropped, lines
// of blanks skipped); false when the file cannot be read.
bool ReadAnswersFile(const std::string& path, std::vector<AnswerLine>& lines);

// Back-end answering from the lines in order: question boxes take exactly
// YES or NO, the option dialog a key, the label of a button without key, or
// nothing ("TITLE =", closed without OK), input boxes their text ("TITLE ="
// is Cancel). Once the lines run out every dialog takes its default (question
// boxes No). Information boxes are acknowledged without a line. A line that
// does not fit throws DialogScriptError. The transcript may be null.
// Information boxes and notices are also written to messages (when not
// null), one line per line of their text; so is the progress summary: on a
// terminal (messages_terminal) one line rewritten in place at every step,
// elsewhere a line at the end of each optimizer run.
DialogLayer ScriptedDialogLayer(const std::vector<AnswerLine>& lines, std::ostream* transcript,
                                std::ostream& progress, std::ostream* messages = nullptr,
                                bool messages_terminal = false);

// Back-end asking on the terminal: Enter keeps the default, "<cancel>"
// cancels an input box or closes the option dialog; at the end of the input
// every dialog takes its default (question boxes No).
DialogLayer ConsoleDialogLayer(std::istream& in, std::ostream& out, std::ostream* transcript);

// The option checked when the dialog opens (0 when none is).
int CheckedOptionId(const std::vector<DialogOption>& options);

// The name that answers the option with that id in an answers file and
// stands for it in the transcript: its key, or its label when it has none
// ("" for 0 or an unknown id).
std::string OptionNameOf(const std::vector<DialogOption>& options, int id);

// The text with each CR turned into a line feed, for the terminal.
std::string TerminalText(const std::string& s);

// One transcript line: KIND title="..." text="..." default="..." answer="..."
// [source], the texts with \ " CR LF TAB written as \\ \" \r \n \t.
std::string TranscriptLine(const std::string& kind, const std::string& title,
                           const std::string& text, const std::string& default_answer,
                           const std::string& answer, const std::string& source);
