#include "programs/configurator/settings_dialog.h"

#include "programs/configurator/locked_save.h"
#include "shared/config/program_base.h"
#include "ui/button.h"
#include "ui/label.h"
#include "ui/message_box.h"

using namespace ui;

void AddLabel(TDialog& dialog, int y, int labelX, int fieldX, const std::string& label, TView* field) {
  // The label draws from its second column on; it reaches up to the field so
  // that a label as long as the gap is shown whole.
  dialog.Add(std::make_unique<TLabel>(TRect(labelX, y, fieldX, y + 1), label, field));
}

void AddSaveCancel(TDialog& dialog, int x, int y, int gap) {
  dialog.Add(std::make_unique<TButton>(TRect(x, y, x + 14, y + 2), "~S~peichern", cmOK, bfDefault));
  dialog.Add(std::make_unique<TButton>(TRect(x + gap, y, x + gap + 14, y + 2), "~A~bbrechen", cmCancel, bfNormal));
}

std::unique_ptr<TDialog> SettingsDialog(const TRect& bounds, const std::string& title, uint16_t helpCtx) {
  auto dialog = std::make_unique<TDialog>(bounds, title);
  dialog->helpCtx = helpCtx;
  return dialog;
}

bool SaveMainIni(TProgramBase& config) {
  if (SaveUnderLock(config, [&] { config.WriteIni(); })) return true;
  MessageBox("anderer Task verwendet TAVRIX.INI", mfError | mfOKButton);
  return false;
}
