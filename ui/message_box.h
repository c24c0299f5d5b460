#pragma once
// The small standard dialogs: a message with buttons, and a one-line input.
// Both run modally on the application's desktop and answer with the command
// of the button that closed them (cmCancel without an application).
#include <cstdint>
#include <string>

namespace ui {

enum TMessageBoxFlag : uint16_t {
  mfWarning = 0x0000,
  mfError = 0x0001,
  mfInformation = 0x0002,
  mfConfirmation = 0x0003,
  mfYesButton = 0x0100,
  mfNoButton = 0x0200,
  mfOKButton = 0x0400,
  mfCancelButton = 0x0800,
  mfYesNoCancel = mfYesButton | mfNoButton | mfCancelButton,
  mfOKCancel = mfOKButton | mfCancelButton,
};

// The text may hold carriage returns and centring marks.
uint16_t MessageBox(const std::string& text, uint16_t flags);
// On any command but cmCancel, text receives what was typed.
uint16_t InputBox(const std::string& title, const std::string& label, std::string& text, int limit);

}  // namespace ui
