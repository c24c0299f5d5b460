/*
 * Input lines tied to a variable through two functions: toVariable parses the text into the
 * variable and reports whether that worked, and toText formats the variable for display. The base
 * constructor fills the line from the variable and sets ofValidate; Valid writes back on cmOK or
 * cmClose, and the destructor writes back in any case. The word, long, char and address lines only
 * supply these two functions plus a SetData that sets the variable and then refreshes the text.
 */
#include "ui/bound_input_line.h"

#include <algorithm>

#include "support/znlib/numconv.h"
#include "ui/keys.h"

namespace ui {

TBoundInputLine::TBoundInputLine(const TRect& bounds, int maxLen, std::string& data_, int dataSize_)
    : TBoundInputLine(
          bounds, maxLen, dataSize_,
          [field = &data_, dataSize_](const std::string& text) {
            *field = text.substr(0, static_cast<size_t>(std::max(0, dataSize_ - 1)));
            return true;
          },
          [field = &data_] { return *field; }) {}

TBoundInputLine::TBoundInputLine(const TRect& bounds, int maxLen, int dataSize_,
                                 ToVariable toVariable, ToText toText)
    : TInputLine(bounds, maxLen),
      dataSize(dataSize_),
      toVariable_(std::move(toVariable)),
      toText_(std::move(toText)) {
  Transfer(TTransferDirection::ToText);
  options |= ofValidate;
}

TBoundInputLine::~TBoundInputLine() { Transfer(TTransferDirection::ToVariable); }

bool TBoundInputLine::Transfer(TTransferDirection direction) {
  // Gives toVariable's result; an unknown direction gives false.
  if (direction == TTransferDirection::ToVariable) return toVariable_(data);
  if (direction == TTransferDirection::ToText) {
    SetText(toText_());  // cut to the line's maximum length
    return true;
  }
  return false;
}

void TBoundInputLine::SetData(const std::string& value) {
  toVariable_(value);
  RefreshFromVariable();
}

void TBoundInputLine::SetPicker(std::unique_ptr<TPicker> picker) { picker_ = std::move(picker); }

bool TBoundInputLine::Valid(uint16_t command) {
  bool ok = TInputLine::Valid(command);
  // Writes back whatever the base check said, and returns only the base result, not whether
  // toVariable parsed the text.
  if (command == cmOK || command == cmClose) Transfer(TTransferDirection::ToVariable);
  return ok;
}

void TBoundInputLine::HandleEvent(TEvent& event) {
  if (picker_) {
    // F2, Down, a right click or a double click opens the picker.
    bool runPicker =
        (event.what == evKeyDown && (event.keyCode == kbF2 || event.keyCode == kbDown)) ||
        (event.what == evMouseDown && ((event.buttons & mbRightButton) || event.doubleClick));
    if (runPicker) {
      if (event.what == evMouseDown) TView::HandleEvent(event);  // a click focuses first
      picker_->TakeText(data);
      if (picker_->Run() == cmOK) {
        std::string chosen = picker_->ChosenText();
        // The choice is cut to maxLen and goes into the text only; the variable gets it at the
        // next write-back. A cancel or an empty choice leaves the line as it was.
        if (!chosen.empty()) SetText(chosen.substr(0, static_cast<size_t>(maxLen)));
      }
      ClearEvent(event);
      return;
    }
  }
  TInputLine::HandleEvent(event);
}

TWordInputLine::TWordInputLine(const TRect& bounds, int maxLen, uint16_t& w)
    : TBoundInputLine(
          bounds, maxLen, 2,
          [field = &w](const std::string& text) {
            int32_t value = 0;
            // When parsing fails the word keeps its old value; other values keep their low 16
            // bits, so 70000 becomes 4464 and -1 becomes 65535.
            if (!znstring::STR2LONG(text, value)) return false;
            *field = static_cast<uint16_t>(value & 0xFFFF);
            return true;
          },
          [field = &w] { return std::to_string(*field); }),
      w_(w) {}

void TWordInputLine::SetData(uint16_t value) {
  w_ = value;
  RefreshFromVariable();
}

TLongInputLine::TLongInputLine(const TRect& bounds, int maxLen, int32_t& l)
    : TBoundInputLine(
          bounds, maxLen, 4,
          [field = &l](const std::string& text) {
            int32_t value = 0;
            // When parsing fails the variable keeps its old value.
            if (!znstring::STR2LONG(text, value)) return false;
            *field = value;
            return true;
          },
          [field = &l] { return std::to_string(*field); }),
      l_(l) {}

void TLongInputLine::SetData(int32_t value) {
  l_ = value;
  RefreshFromVariable();
}

TCharInputLine::TCharInputLine(const TRect& bounds, int maxLen, char& c)
    : TBoundInputLine(
          bounds, maxLen, 1,
          [field = &c](const std::string& text) {
            // An empty line leaves the character as it was.
            if (!text.empty()) *field = text[0];
            return true;
          },
          [field = &c] { return std::string(1, *field); }),
      c_(c) {
  // Overwrite mode lets a typed character replace the single character instead of being added
  // after it.
  SetOverwrite(true);
}

void TCharInputLine::SetData(char value) {
  c_ = value;
  RefreshFromVariable();
}

TAddrInputLine::TAddrInputLine(const TRect& bounds, TNodeAddr& a)
    : TBoundInputLine(
          bounds, 24, 8,
          [field = &a](const std::string& text) {
            *field = TNodeAddr{};
            return znstring::ADDRSTRTOADDR(text, *field);
          },
          [field = &a] { return znstring::ADDRTOADDRSTR(*field); }),
      a_(a) {}

void TAddrInputLine::SetData(const TNodeAddr& value) {
  a_ = value;
  RefreshFromVariable();
}

}  // namespace ui
