/*
 * Builds the two standard dialogs in code and runs them modally. MessageBox makes a 40-column
 * dialog high enough for the wrapped text and adds a button for each button flag set, in the fixed
 * order Ja, Nein, OK, Abbrechen. ExecuteDialog then runs it. InputBox lays out a label, an input
 * line and OK/Abbrechen buttons. It runs them on the desktop with ExecView and copies the typed
 * text back before removing the dialog.
 */
#include "ui/message_box.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "ui/application.h"
#include "ui/button.h"
#include "ui/dialog.h"
#include "ui/input_line.h"
#include "ui/label.h"
#include "ui/static_text.h"

namespace ui {
namespace {

constexpr int kBoxWidth = 40;
// This leaves three columns of margin on each side of the text.
constexpr int kTextWidth = kBoxWidth - 6;

const char* Title(uint16_t flags) {
  // Only the two low bits choose the title. mfWarning, which is 0, lands in the default.
  switch (flags & 0x3) {
    case mfError: return "Fehler";
    case mfInformation: return "Information";
    case mfConfirmation: return "Bestätigung";
    default: return "Warnung";
  }
}

}  // namespace

uint16_t MessageBox(const std::string& text, uint16_t flags) {
  TApplication* app = TApplication::application;
  if (!app) return cmCancel;
  // The text gets at least three rows and starts on row 2; the buttons take rows height-3 and
  // height-2. A one-line text gives height 9, text rows 2 to 4 and buttons on rows 6 and 7.
  const int textRows = std::max(3, static_cast<int>(WrapText(text, kTextWidth).size()));
  const int height = textRows + 6;
  auto dialog = std::make_unique<TDialog>(TRect(0, 0, kBoxWidth, height), Title(flags));
  dialog->options |= ofCentered;
  dialog->Add(std::make_unique<TStaticText>(TRect(3, 2, 3 + kTextWidth, 2 + textRows), text));

  struct Choice {
    uint16_t flag;
    const char* title;
    uint16_t command;
  };
  const Choice choices[] = {{mfYesButton, "~J~a", cmYes},
                            {mfNoButton, "~N~ein", cmNo},
                            {mfOKButton, "O~K~", cmOK},
                            {mfCancelButton, "~A~bbrechen", cmCancel}};
  std::vector<const Choice*> shown;
  for (const Choice& c : choices)
    if (flags & c.flag) shown.push_back(&c);
  const int buttonWidth = 10, gap = 2;
  // The buttons are centred as one block. Two buttons give 2*12-2 = 22, so x = (40-22)/2 = 9. With
  // no button flags the loop adds nothing.
  const int total = static_cast<int>(shown.size()) * (buttonWidth + gap) - gap;
  int x = (kBoxWidth - total) / 2;
  bool first = true;
  std::vector<TView*> buttons;
  for (const Choice* c : shown) {
    buttons.push_back(dialog->Add(std::make_unique<TButton>(
        TRect(x, height - 3, x + buttonWidth, height - 1), c->title, c->command,
        first ? bfDefault : bfNormal)));
    first = false;
    x += buttonWidth + gap;
  }
  if (!buttons.empty()) buttons.front()->Select();
  return app->ExecuteDialog(std::move(dialog));
}

uint16_t InputBox(const std::string& title, const std::string& label, std::string& text, int limit) {
  TApplication* app = TApplication::application;
  if (!app) return cmCancel;
  // The dialog is at least 60 wide, or wider when the label needs it. The input runs from just
  // after the label to three columns before the right edge.
  const int labelWidth = HotTextLength(label) + 2;
  const int width = std::max(60, labelWidth + 16);
  auto dialog = std::make_unique<TDialog>(TRect(0, 0, width, 8), title);
  dialog->options |= ofCentered;
  auto* input = dialog->Add(std::make_unique<TInputLine>(
      TRect(2 + labelWidth, 2, width - 3, 3), limit));
  // The input starts out holding the caller's text, so accepting without typing returns it
  // unchanged.
  input->SetText(text);
  dialog->Add(std::make_unique<TLabel>(TRect(2, 2, 2 + labelWidth, 3), label, input));
  // The two 10-column buttons sit on either side of the middle with a 4-column gap. With width 60,
  // mid 30 puts them at 18–28 and 32–42.
  const int mid = width / 2;
  dialog->Add(std::make_unique<TButton>(TRect(mid - 12, 5, mid - 2, 7), "O~K~", cmOK, bfDefault));
  dialog->Add(std::make_unique<TButton>(TRect(mid + 2, 5, mid + 12, 7), "~A~bbrechen", cmCancel, bfNormal));
  input->Select();
  TView* shown = app->desktop->Insert(std::move(dialog));
  uint16_t result = app->desktop->ExecView(shown);
  // The text is read while the dialog is still inserted; it is removed only afterwards.
  if (result != cmCancel) text = input->Text();
  app->desktop->Remove(shown);
  return result;
}

}  // namespace ui
