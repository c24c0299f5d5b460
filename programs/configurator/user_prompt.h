#pragma once
// The questions and notices of the configuration program's editors. The
// plain classes that check and apply an edit ask through this interface, so
// they run without a terminal: the window mode answers with message and
// input boxes (TBoxPrompt), the tests with scripted answers.
#include <cstdint>
#include <string>

class TUserPrompt {
 public:
  virtual ~TUserPrompt() = default;
  // Shows text with the buttons of flags (ui::TMessageBoxFlag); the command
  // of the button chosen (cmCancel for Esc).
  virtual uint16_t Ask(const std::string& text, uint16_t flags) = 0;
  // An input box; on any answer but cmCancel text holds what was typed.
  virtual uint16_t Input(const std::string& title, const std::string& label, std::string& text,
                         int limit) = 0;
};

// The window mode's boxes on the running application's desktop.
class TBoxPrompt : public TUserPrompt {
 public:
  uint16_t Ask(const std::string& text, uint16_t flags) override;
  uint16_t Input(const std::string& title, const std::string& label, std::string& text,
                 int limit) override;
};
