#pragma once
// A column-wise group of items with a marker each: check boxes (one bit per
// item), radio buttons (one item of many) and multi-state check boxes (a few
// bits per item, shown as one character of a state list).
#include <cstdint>
#include <string>
#include <vector>

#include "ui/view.h"

namespace ui {

class TCluster : public TView {
 public:
  TCluster(const TRect& bounds, std::vector<std::string> items);

  void Draw(TCanvas& canvas) override;
  void HandleEvent(TEvent& event) override;

  uint32_t value = 0;
  int sel = 0;  // the focused item
  const std::vector<std::string>& Items() const { return items_; }

 protected:
  // The marker around the item's mark, e.g. " [ ] ", and the mark itself.
  virtual const char* Icon() const = 0;
  virtual uint8_t MarkChar(int item) const = 0;
  virtual void Press(int item) = 0;
  // Called when the focus moves onto an item (radio buttons take it).
  virtual void MovedTo(int) {}

 private:
  int ColumnWidth() const;
  TPoint ItemPos(int item) const;
  void MoveSel(int item);

  std::vector<std::string> items_;
};

class TCheckBoxes : public TCluster {
 public:
  using TCluster::TCluster;
  bool Mark(int item) const { return (value >> item) & 1; }

 protected:
  const char* Icon() const override { return " [ ] "; }
  uint8_t MarkChar(int item) const override { return Mark(item) ? 'X' : ' '; }
  void Press(int item) override { value ^= 1u << item; }
};

class TRadioButtons : public TCluster {
 public:
  using TCluster::TCluster;

 protected:
  const char* Icon() const override { return " ( ) "; }
  uint8_t MarkChar(int item) const override {
    return value == static_cast<uint32_t>(item) ? 0x07 : ' ';
  }
  void Press(int item) override { value = static_cast<uint32_t>(item); }
  void MovedTo(int item) override { Press(item); }
};

class TMultiCheckBoxes : public TCluster {
 public:
  // states: one character per state ("-+*"); bitsPerItem: 1, 2, 4 or 8.
  TMultiCheckBoxes(const TRect& bounds, std::vector<std::string> items, int stateCount,
                   int bitsPerItem, std::string states);
  int State(int item) const;
  void SetState(int item, int state);

 protected:
  const char* Icon() const override { return " [ ] "; }
  uint8_t MarkChar(int item) const override;
  void Press(int item) override;

 private:
  int stateCount_;
  int bits_;
  std::string states_;
};

}  // namespace ui
