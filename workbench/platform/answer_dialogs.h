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
DialogLayer ScriptedDialogLayer(const std::vector<AnswerLine>& lines, std::ostream* transcript,
                                std::ostream& progress);

// Back-end asking on the terminal: Enter keeps the default, "<cancel>"
// cancels an input box or closes the option dialog; at the end of the input
// every dialog takes its default (question boxes No).
DialogLayer ConsoleDialogLayer(std::istream& in, std::ostream& out, std::ostream* transcript);

// One transcript line: KIND title="..." text="..." default="..." answer="..."
// [source], the texts with \ " CR LF TAB written as \\ \" \r \n \t.
std::string TranscriptLine(const std::string& kind, const std::string& title,
                           const std::string& text, const std::string& default_answer,
                           const std::string& answer, const std::string& source);
