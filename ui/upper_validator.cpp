/*
 * Upper-cases typed text in place on every keystroke, never refusing it.
 */
#include "ui/upper_validator.h"

#include "support/znlib/strcase.h"

namespace ui {

bool TUpperValidator::IsValidInput(std::string& text, bool) {
  text = znstring::STUPCASE(text);
  return true;
}

}  // namespace ui
