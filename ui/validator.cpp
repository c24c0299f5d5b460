/*
 * Supplies validator defaults that accept everything and report nothing, a character filter, and a
 * whole-number range check built on that filter. Validate calls the virtual IsValid and, only on
 * refusal, the virtual Error, so subclasses steer both through overrides.
 */
#include "ui/validator.h"

#include "support/znlib/numconv.h"
#include "ui/message_box.h"

namespace ui {

bool TValidator::IsValidInput(std::string&, bool) { return true; }
bool TValidator::IsValid(const std::string&) { return true; }
void TValidator::Error() {}

bool TValidator::Validate(const std::string& text) {
  if (IsValid(text)) return true;
  Error();
  return false;
}

TFilterValidator::TFilterValidator(std::string validChars) : validChars_(std::move(validChars)) {}

bool TFilterValidator::IsValidInput(std::string& text, bool) {
  return text.find_first_not_of(validChars_) == std::string::npos;
}

bool TFilterValidator::IsValid(const std::string& text) {
  return text.find_first_not_of(validChars_) == std::string::npos;
}

void TFilterValidator::Error() { MessageBox("Invalid character in input", mfError | mfOKButton); }

// Only a negative minimum lets a minus sign be typed; a plus sign is always allowed.
TRangeValidator::TRangeValidator(int32_t min, int32_t max)
    : TFilterValidator(min < 0 ? "+-0123456789" : "+0123456789"), min_(min), max_(max) {}

bool TRangeValidator::IsValid(const std::string& text) {
  int32_t value = 0;
  // With range 1 to 10, "7" passes, while "12" fails the bounds and "x" fails the filter.
  if (!TFilterValidator::IsValid(text) || !znstring::STR2LONG(text, value)) return false;
  return value >= min_ && value <= max_;
}

void TRangeValidator::Error() {
  MessageBox("Value not in the range " + std::to_string(min_) + " to " + std::to_string(max_),
             mfError | mfOKButton);
}

}  // namespace ui
