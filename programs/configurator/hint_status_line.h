#pragma once
// THintStatusLine: the configuration program's bottom row. Its keys come
// from ConfigStatusDefs (chosen by the help context of the focused view:
// 180, 132, 149, then the menu contexts 0..148, then everything else); its
// hint text explains the focused field or menu entry.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ui/status_line.h"

class THintStatusLine : public ui::TStatusLine {
 public:
  // mailboxType: the configured bulletin-board program, asked when the
  // mailbox export is focused.
  THintStatusLine(const ui::TRect& bounds, std::function<uint16_t()> mailboxType);

  std::string Hint(uint16_t helpCtx) override;

 private:
  std::function<uint16_t()> mailboxType_;
};

std::vector<ui::TStatusDef> ConfigStatusDefs();
