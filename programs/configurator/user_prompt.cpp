/*
 * Answers the prompt interface with the ui message box and input box, returning the command of the
 * button chosen.
 */
#include "programs/configurator/user_prompt.h"

#include "ui/message_box.h"

uint16_t TBoxPrompt::Ask(const std::string& text, uint16_t flags) {
  return ui::MessageBox(text, flags);
}

uint16_t TBoxPrompt::Input(const std::string& title, const std::string& label, std::string& text,
                           int limit) {
  return ui::InputBox(title, label, text, limit);
}
