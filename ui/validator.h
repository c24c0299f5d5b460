#pragma once
// Checks of what is typed into an input line: IsValidInput looks at every
// keystroke (and may change the text, e.g. upper-case it); IsValid at the
// whole text before the dialog may close.
#include <cstdint>
#include <string>

namespace ui {

class TValidator {
 public:
  virtual ~TValidator() = default;
  virtual bool IsValidInput(std::string& text, bool suppressFill);
  virtual bool IsValid(const std::string& text);
  // Tells the user why the text was refused.
  virtual void Error();
  // IsValid, with Error when it is not.
  bool Validate(const std::string& text);
};

// Only the given characters may be typed.
class TFilterValidator : public TValidator {
 public:
  explicit TFilterValidator(std::string validChars);
  bool IsValidInput(std::string& text, bool suppressFill) override;
  bool IsValid(const std::string& text) override;
  void Error() override;

 private:
  std::string validChars_;
};

// A whole number between min and max.
class TRangeValidator : public TFilterValidator {
 public:
  TRangeValidator(int32_t min, int32_t max);
  bool IsValid(const std::string& text) override;
  void Error() override;

 private:
  int32_t min_;
  int32_t max_;
};

}  // namespace ui
