// Dispatch of the dialog layer to the installed back-end.
#include "platform/dialogs.h"

namespace {
// Starts with every member empty; calling an empty std::function throws, so each wrapper below
// tests its own member first. No lock guards the table.
DialogLayer g_layer;
}

// Replaces the whole table by copy: a member left empty in the new layer also drops the function
// installed before.
void SetDialogLayer(const DialogLayer& layer) { g_layer = layer; }
// The reference shows later installs too, so copy the layer to restore it afterwards.
const DialogLayer& CurrentDialogLayer() { return g_layer; }

void InfoBox(const std::string& text) {
  if (g_layer.info_box) g_layer.info_box(text);
}

bool QuestionBox(const std::string& text) { return QuestionBox(text, ""); }

bool QuestionBox(const std::string& text, const std::string& title) {
  // Without a function the answer counts as No.
  return g_layer.question_box ? g_layer.question_box(text, title) : false;
}

std::string InputBox(const std::string& prompt, const std::string& title,
                     const std::string& default_answer) {
  // The unedited default comes back here, unlike the "" of a Cancel.
  return g_layer.input_box ? g_layer.input_box(prompt, title, default_answer) : default_answer;
}

int OptionDialog(const std::string& title, const std::vector<DialogOption>& options) {
  // 0 reads as closed without OK.
  return g_layer.option_dialog ? g_layer.option_dialog(title, options) : 0;
}

void ProgressOpen(const std::string& caption, int32_t x, int32_t y, int32_t w, int32_t h) {
  if (g_layer.progress_open) g_layer.progress_open(caption, x, y, w, h);
}

void ProgressText(int32_t x, int32_t y, const std::string& text) {
  if (g_layer.progress_text) g_layer.progress_text(x, y, text);
}

void ProgressRedraw() {
  if (g_layer.progress_redraw) g_layer.progress_redraw();
}

void ProgressSummary(const std::string& text, bool run_ends) {
  if (g_layer.progress_summary) g_layer.progress_summary(text, run_ends);
}

void Notice(const std::string& text) {
  if (g_layer.notice) g_layer.notice(text);
}

void DesktopSize(int32_t& width, int32_t& height) {
  // An installed function must set both sides itself.
  if (g_layer.desktop_size) {
    g_layer.desktop_size(width, height);
  } else {
    width = 1920;
    height = 1080;
  }
}
