#pragma once
// Upper-cases the text while it is typed; accepts everything.
#include "ui/validator.h"

namespace ui {

class TUpperValidator : public TValidator {
 public:
  bool IsValidInput(std::string& text, bool suppressFill) override;
};

}  // namespace ui
