#pragma once
// What the settings dialogs share. Each dialog edits a form (copies of the
// settings it shows); its views are bound to the form, never to the
// program base. Only "~S~peichern" (cmOK) applies the form to the program
// base and writes tavrix.ini under the lock; "~A~bbrechen" drops it.
#include <cstdint>
#include <memory>
#include <string>

#include "ui/dialog.h"

class TProgramBase;

// A label at (labelX, y) and the field from fieldX to fieldEnd on the same
// row; the field gets the help context. Returns the field.
template <class Field>
Field* AddField(ui::TDialog& dialog, int y, int labelX, int fieldX, int fieldEnd, const std::string& label,
                std::unique_ptr<Field> field, uint16_t helpCtx);

// The two buttons at the bottom of a settings dialog: "~S~peichern"
// (cmOK, default) at (x, y) and "~A~bbrechen" (cmCancel) gap columns on.
void AddSaveCancel(ui::TDialog& dialog, int x, int y, int gap);

// A framed dialog with the program's look; helpCtx 0 for none.
std::unique_ptr<ui::TDialog> SettingsDialog(const ui::TRect& bounds, const std::string& title,
                                            uint16_t helpCtx = 0);

// Writes tavrix.ini under the lock; a refused lock is shown in a box and
// nothing is written. True when written.
bool SaveMainIni(TProgramBase& config);

// ---- implementation of the template ----
void AddLabel(ui::TDialog& dialog, int y, int labelX, int fieldX, const std::string& label, ui::TView* field);

template <class Field>
Field* AddField(ui::TDialog& dialog, int y, int labelX, int fieldX, int fieldEnd, const std::string& label,
                std::unique_ptr<Field> field, uint16_t helpCtx) {
  field->ChangeBounds(ui::TRect(fieldX, y, fieldEnd, y + 1));
  field->helpCtx = helpCtx;
  Field* raw = dialog.Add(std::move(field));
  AddLabel(dialog, y, labelX, fieldX, label, raw);
  return raw;
}
