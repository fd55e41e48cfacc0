// A recording dialog layer for the front-end tests: input boxes answer by
// title prefix (else their default), question boxes and the option dialog
// answer from fixed values, and every call is kept in order.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/dialogs.h"

struct FakeDialogs {
  std::map<std::string, std::string> input_answers;  // title prefix -> answer
  std::vector<std::string> input_queue;              // answered first, in order
  size_t next_input = 0;
  std::vector<bool> question_answers;                 // in order, then No
  int option_answer = 121;
  std::vector<std::string> calls;                     // "KIND|title|text|default"
  size_t next_question = 0;

  // Installs this fake as the dialog layer.
  void Install() {
    DialogLayer layer;
    layer.info_box = [this](const std::string& text) { calls.push_back("INFO||" + text + "|"); };
    layer.question_box = [this](const std::string& text, const std::string& title) {
      calls.push_back("QUESTION|" + title + "|" + text + "|");
      return next_question < question_answers.size() && question_answers[next_question++];
    };
    layer.input_box = [this](const std::string& prompt, const std::string& title,
                             const std::string& default_answer) {
      calls.push_back("INPUT|" + title + "|" + prompt + "|" + default_answer);
      if (next_input < input_queue.size()) return input_queue[next_input++];
      for (const auto& [prefix, answer] : input_answers)
        if (title.rfind(prefix, 0) == 0) return answer;
      return default_answer;
    };
    layer.option_dialog = [this](const std::string& title, const std::vector<DialogOption>&) {
      calls.push_back("OPTION|" + title + "||");
      return option_answer;
    };
    layer.progress_open = [this](const std::string& caption, int32_t x, int32_t y, int32_t w, int32_t h) {
      calls.push_back("OPEN|" + caption + "|" + std::to_string(x) + "," + std::to_string(y) + "," +
                      std::to_string(w) + "," + std::to_string(h) + "|");
    };
    layer.progress_text = [this](int32_t x, int32_t y, const std::string& text) {
      calls.push_back("TEXT|" + std::to_string(x) + "," + std::to_string(y) + "|" + text + "|");
    };
    layer.progress_redraw = [this]() { calls.push_back("REDRAW|||"); };
    SetDialogLayer(layer);
  }
  ~FakeDialogs() { SetDialogLayer(DialogLayer{}); }
};
