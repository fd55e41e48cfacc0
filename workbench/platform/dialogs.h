// The dialog layer: everything the workbench asks of a desktop user interface
// (message boxes, input boxes, the option dialog, the progress window, the
// desktop size), behind one table of functions. The program installs a
// back-end (scripted, console or windowed); tests install recording fakes.
// With no back-end installed every call does nothing and takes its default.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// One option button of the option dialog: its label, its id, the key that
// answers it in an answers file (empty for buttons that have none, which are
// answered by their label), and whether it is checked when the dialog opens.
struct DialogOption {
  std::string label;
  int id;
  std::string key = "";
  bool checked = false;
};

struct DialogLayer {
  // Information box with an OK button only.
  std::function<void(const std::string& text)> info_box;
  // Yes/No box with a title (empty for the platform's default caption); true
  // only for Yes.
  std::function<bool(const std::string& text, const std::string& title)> question_box;
  // Input box: the edited text on OK, "" on Cancel.
  std::function<std::string(const std::string& prompt, const std::string& title,
                            const std::string& default_answer)> input_box;
  // Modal option dialog: the id of the option checked when OK was pressed,
  // or 0 when the dialog was closed without OK.
  std::function<int(const std::string& title, const std::vector<DialogOption>& options)> option_dialog;
  // Progress window: open with caption and client rectangle, draw a text at a
  // pixel position, make the drawn text visible.
  std::function<void(const std::string& caption, int32_t x, int32_t y, int32_t w, int32_t h)> progress_open;
  std::function<void(int32_t x, int32_t y, const std::string& text)> progress_text;
  std::function<void()> progress_redraw;
  // One line summing up the progress (run, step, best fitness so far) for a
  // terminal that does not show the progress window; run_ends marks the last
  // step of an optimizer run.
  std::function<void(const std::string& text, bool run_ends)> progress_summary;
  // A line for the user of a run without windows about an end that shows no
  // box (a refused confirmation).
  std::function<void(const std::string& text)> notice;
  // Desktop size in pixels.
  std::function<void(int32_t& width, int32_t& height)> desktop_size;
};

// Installs a back-end (members left empty keep the default behaviour).
void SetDialogLayer(const DialogLayer& layer);
// The back-end in use.
const DialogLayer& CurrentDialogLayer();

void InfoBox(const std::string& text);
bool QuestionBox(const std::string& text);
bool QuestionBox(const std::string& text, const std::string& title);
std::string InputBox(const std::string& prompt, const std::string& title,
                     const std::string& default_answer);
int OptionDialog(const std::string& title, const std::vector<DialogOption>& options);
void ProgressOpen(const std::string& caption, int32_t x, int32_t y, int32_t w, int32_t h);
void ProgressText(int32_t x, int32_t y, const std::string& text);
void ProgressRedraw();
void ProgressSummary(const std::string& text, bool run_ends);
void Notice(const std::string& text);
void DesktopSize(int32_t& width, int32_t& height);  // 1920 x 1080 by default
