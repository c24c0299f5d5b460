/*
 * Places labelled input lines and buttons in a dialog and runs it. TDialogRows puts each control
 * at column inputX on its row, sets its help context, and adds a label from labelX up to inputX
 * that is linked to the control. The typed wrappers only choose width, length limit and validator.
 * ExecuteAndRead inserts the finished dialog into the desktop, runs it modally, calls the reader
 * while the views still exist, then removes it.
 */
#include "programs/configurator/dialog_rows.h"

#include "ui/application.h"
#include "ui/button.h"
#include "ui/label.h"
#include "ui/upper_validator.h"

void TDialogRows::AddLabel(int row, const std::string& label, ui::TView* control) {
  // An empty label adds nothing, so the control stands alone on its row.
  if (label.empty()) return;
  // Up to the control: the label draws from its second column on.
  dialog_.Add(std::make_unique<ui::TLabel>(ui::TRect(labelX_, row, inputX_, row + 1), label, control));
}

ui::TBoundInputLine* TDialogRows::Text(int row, int width, const std::string& label, std::string& field,
                                       size_t size, uint16_t help, bool upper) {
  // The line never takes more characters than the field's size.
  const int maxLen = static_cast<int>(size);
  auto line = std::make_unique<ui::TBoundInputLine>(Bounds(row, width), maxLen, field, maxLen + 1);
  if (upper) line->SetValidator(std::make_unique<ui::TUpperValidator>());
  return Add(row, label, std::move(line), help);
}

ui::TWordInputLine* TDialogRows::Word(int row, const std::string& label, uint16_t& field, uint16_t help) {
  // Seven columns wide and five characters long, enough for 65535, the largest uint16_t.
  return Add(row, label, std::make_unique<ui::TWordInputLine>(Bounds(row, 7), 5, field), help);
}

ui::TCharInputLine* TDialogRows::Char(int row, const std::string& label, char& field, uint16_t help,
                                      bool upper) {
  // Three columns wide for one character; upper-casing is on unless the caller turns it off.
  auto line = std::make_unique<ui::TCharInputLine>(Bounds(row, 3), 1, field);
  if (upper) line->SetValidator(std::make_unique<ui::TUpperValidator>());
  return Add(row, label, std::move(line), help);
}

TBaseTypeInputLine* TDialogRows::BaseType(int row, const std::string& label, StoredBaseType& field,
                                          uint16_t help) {
  auto line = std::make_unique<TBaseTypeInputLine>(Bounds(row, 3), field);
  // Unlike Char, this validator cannot be turned off.
  line->SetValidator(std::make_unique<ui::TUpperValidator>());
  return Add(row, label, std::move(line), help);
}

ui::TAddrInputLine* TDialogRows::Addr(int row, const std::string& label, TNodeAddr& field, uint16_t help) {
  return Add(row, label, std::make_unique<ui::TAddrInputLine>(Bounds(row, 26), field), help);
}

ui::TInputLine* TDialogRows::Free(int row, int width, const std::string& label, int maxLen, uint16_t help) {
  // Bound to no field, so the caller reads the text from the returned line, for example inside the
  // ExecuteAndRead reader.
  return Add(row, label, std::make_unique<ui::TInputLine>(Bounds(row, width), maxLen), help);
}

void AddButtons(ui::TDialog& dialog, int x, int row, int step, const std::vector<TDialogButton>& buttons) {
  for (const TDialogButton& b : buttons) {
    // Each button is 14 columns wide and two rows tall; with x 10 and step 16, three buttons start
    // at columns 10, 26 and 42.
    dialog.Add(std::make_unique<ui::TButton>(ui::TRect(x, row, x + 14, row + 2), b.title, b.command,
                                             b.isDefault ? ui::bfDefault : ui::bfNormal));
    x += step;
  }
}

uint16_t ExecuteAndRead(std::unique_ptr<ui::TDialog> dialog, const std::function<void()>& read) {
  ui::TApplication* app = ui::TApplication::application;
  // Without an application the dialog is never shown and is destroyed with the unique_ptr
  // parameter.
  if (!app) return ui::cmCancel;
  ui::TView* view = app->desktop->Insert(std::move(dialog));
  const uint16_t result = app->desktop->ExecView(view);
  // Runs after ExecView and before Remove, so the reader sees the views whatever command ended the
  // dialog.
  read();
  app->desktop->Remove(view);
  return result;
}
