#pragma once
// Check boxes and radio buttons tied to a field of the form a dialog edits,
// like the bound input lines: the field fills the cluster when it is
// built, and the marks go back into the field when the dialog is left with
// OK and, in any case, when the cluster is destroyed.
#include <cstdint>
#include <string>
#include <vector>

#include "ui/cluster.h"

namespace ui {

// One check box per bit of data from firstBit on; the other bits of data
// are left as they are.
class TBoundCheckBoxes : public TCheckBoxes {
 public:
  TBoundCheckBoxes(const TRect& bounds, std::vector<std::string> items, uint32_t& data, int firstBit = 0);
  ~TBoundCheckBoxes() override;
  bool Valid(uint16_t command) override;

 private:
  void Transfer();
  uint32_t& data_;
  int firstBit_;
  uint32_t mask_;
};

// The radio button whose index is in data.
class TBoundRadioButtons : public TRadioButtons {
 public:
  TBoundRadioButtons(const TRect& bounds, std::vector<std::string> items, int& data);
  ~TBoundRadioButtons() override;
  bool Valid(uint16_t command) override;

 private:
  int& data_;
};

}  // namespace ui
