#pragma once
// A prompt for the editors' tests: answers come from a script in order, and
// every question and input box is recorded. A question beyond the script is
// answered with cmCancel and noted as unexpected.
#include <deque>
#include <string>
#include <vector>

#include "programs/configurator/user_prompt.h"
#include "ui/commands.h"

class TScriptedPrompt : public TUserPrompt {
 public:
  struct Answer {
    uint16_t command;
    std::string text;  // typed into an input box
  };

  TScriptedPrompt& Then(uint16_t command, std::string text = {}) {
    script.push_back({command, std::move(text)});
    return *this;
  }
  uint16_t Ask(const std::string& text, uint16_t) override {
    asked.push_back(text);
    return Next().command;
  }
  uint16_t Input(const std::string& title, const std::string& label, std::string& text,
                 int) override {
    asked.push_back(title + "|" + label + "|" + text);
    Answer a = Next();
    if (a.command != ui::cmCancel) text = a.text;
    return a.command;
  }
  bool WasAsked(const std::string& part) const {
    for (const std::string& a : asked)
      if (a.find(part) != std::string::npos) return true;
    return false;
  }

  std::deque<Answer> script;
  std::vector<std::string> asked;
  int unexpected = 0;

 private:
  Answer Next() {
    if (script.empty()) {
      ++unexpected;
      return {ui::cmCancel, {}};
    }
    Answer a = script.front();
    script.pop_front();
    return a;
  }
};
