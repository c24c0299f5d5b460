#pragma once
// A list viewer over a list of texts.
#include <string>
#include <vector>

#include "ui/list_viewer.h"

namespace ui {

class TListBox : public TListViewer {
 public:
  TListBox(const TRect& bounds, TScrollBar* vScrollBar);

  void NewList(std::vector<std::string> list);
  const std::vector<std::string>& List() const { return list_; }
  std::string GetText(int item, int maxLen) override;

 private:
  std::vector<std::string> list_;
};

}  // namespace ui
