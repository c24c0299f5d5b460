#pragma once
// Building the configuration program's record dialogs: one row is a label
// and the control it names, bound to a field of the record copy the dialog
// edits. Labels start at labelX, controls at inputX.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <functional>

#include "programs/configurator/base_type_input_line.h"
#include "shared/msgbase/msg_base_type.h"
#include "support/znlib/nodeaddr.h"
#include "ui/bound_input_line.h"
#include "ui/dialog.h"
#include "ui/history.h"

class TDialogRows {
 public:
  TDialogRows(ui::TDialog& dialog, int labelX, int inputX) : dialog_(dialog), labelX_(labelX), inputX_(inputX) {}

  // A control of the given width on row, with its label; returns it.
  template <class T>
  T* Add(int row, const std::string& label, std::unique_ptr<T> control, uint16_t help = 0) {
    control->helpCtx = help;
    T* raw = dialog_.Add(std::move(control));
    AddLabel(row, label, raw);
    return raw;
  }
  ui::TRect Bounds(int row, int width) const { return ui::TRect(inputX_, row, inputX_ + width, row + 1); }

  ui::TBoundInputLine* Text(int row, int width, const std::string& label, std::string& field,
                            size_t size, uint16_t help = 0, bool upper = false);
  ui::TWordInputLine* Word(int row, const std::string& label, uint16_t& field, uint16_t help = 0);
  ui::TCharInputLine* Char(int row, const std::string& label, char& field, uint16_t help = 0,
                           bool upper = true);
  // The letter of a base type, upper-cased as it is typed.
  TBaseTypeInputLine* BaseType(int row, const std::string& label, StoredBaseType& field, uint16_t help = 0);
  ui::TAddrInputLine* Addr(int row, const std::string& label, TNodeAddr& field, uint16_t help = 0);
  // A line bound to nothing; its text is read after the dialog.
  ui::TInputLine* Free(int row, int width, const std::string& label, int maxLen, uint16_t help = 0);

 private:
  void AddLabel(int row, const std::string& label, ui::TView* control);

  ui::TDialog& dialog_;
  int labelX_;
  int inputX_;
};

struct TDialogButton {
  std::string title;
  uint16_t command;
  bool isDefault = false;
};
// Buttons of width 14 on row from column x, step columns apart.
void AddButtons(ui::TDialog& dialog, int x, int row, int step, const std::vector<TDialogButton>& buttons);

// Runs the dialog modally on the desktop; read sees its views (check boxes,
// lists) before it is freed. The command that ended it (cmCancel without
// an application).
uint16_t ExecuteAndRead(std::unique_ptr<ui::TDialog> dialog, const std::function<void()>& read);

// A history list the editor fills itself (own addresses, uplinks): what the
// user types is not added to it.
class TFixedHistory : public ui::THistory {
 public:
  using ui::THistory::THistory;
  void RecordHistory(const std::string&) override {}
};
