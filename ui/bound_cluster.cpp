/*
 * Copies a field into a cluster's value when the cluster is built, and back into the field on cmOK
 * and again when the cluster is destroyed.
 */
#include "ui/bound_cluster.h"

namespace ui {

TBoundCheckBoxes::TBoundCheckBoxes(const TRect& bounds, std::vector<std::string> items, uint32_t& data,
                                   int firstBit)
    : TCheckBoxes(bounds, std::move(items)), data_(data), firstBit_(firstBit) {
  const size_t count = Items().size();
  // Three items give mask 7; at 32 or more items every bit is taken, since shifting by 32 is not
  // defined.
  mask_ = count >= 32 ? 0xFFFFFFFFu : (1u << count) - 1;
  value = (data_ >> firstBit_) & mask_;
}

TBoundCheckBoxes::~TBoundCheckBoxes() { Transfer(); }

bool TBoundCheckBoxes::Valid(uint16_t command) {
  if (command == cmOK) Transfer();
  return TCheckBoxes::Valid(command);
}

void TBoundCheckBoxes::Transfer() {
  // Only the cluster's bits change: data 0xF0000005, value 2, mask 7, firstBit 0 give 0xF0000002.
  data_ = (data_ & ~(mask_ << firstBit_)) | ((value & mask_) << firstBit_);
}

TBoundRadioButtons::TBoundRadioButtons(const TRect& bounds, std::vector<std::string> items, int& data)
    : TRadioButtons(bounds, std::move(items)), data_(data) {
  // A negative index starts on the first button.
  value = static_cast<uint32_t>(data_ < 0 ? 0 : data_);
}

TBoundRadioButtons::~TBoundRadioButtons() { data_ = static_cast<int>(value); }

bool TBoundRadioButtons::Valid(uint16_t command) {
  if (command == cmOK) data_ = static_cast<int>(value);
  return TRadioButtons::Valid(command);
}

}  // namespace ui
