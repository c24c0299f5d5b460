/*
 * Lets the user edit the own addresses as text in a memo dialog and store them again. AkaSetup
 * turns the address list into text with AkaText and runs the dialog built by MakeAkaDialog. It
 * repeats until the text parses to at least one address or the user cancels, then replaces the
 * list and saves tavrix.ini. The text string is shared: TAkaMemo holds a reference to it and
 * writes the memo's contents back from its destructor. So the edited text reaches ParseAkaText
 * only once the dialog object is gone.
 */
#include "programs/configurator/aka_dialog.h"

#include "programs/configurator/config_app.h"
#include "programs/configurator/config_commands.h"
#include "programs/configurator/settings_dialog.h"
#include "shared/config/program_base.h"
#include "shared/config/text_lines.h"
#include "support/znlib/padtrim.h"
#include "support/znlib/znstring.h"
#include "ui/editor.h"
#include "ui/message_box.h"
#include "ui/scroll_bar.h"

using namespace ui;

namespace {

constexpr int kMemoSize = 4096;

// The memo's text goes back into the form when the dialog closes.
class TAkaMemo : public TMemo {
 public:
  TAkaMemo(const TRect& bounds, TScrollBar* bar, std::string& text) : TMemo(bounds, bar, kMemoSize), text_(text) {
    SetText(text_);
  }
  // The text is taken with "\r" breaks, the same break AkaText writes, so a dialog opened again on
  // this string shows it as the user left it.
  ~TAkaMemo() override { text_ = Text("\r"); }

 private:
  // A reference to AkaSetup's local string, so the memo must not outlive that string.
  std::string& text_;
};

}  // namespace

std::string AkaText(const TProgramBase& config) {
  std::string text;
  for (const TNodeAddr& aka : config.AkaList) text += znstring::ADDRTOADDRSTR(aka) + "\r";
  return text;
}

std::vector<TNodeAddr> ParseAkaText(const std::string& text) {
  std::vector<TNodeAddr> akas;
  for (const std::string& raw : LinesAtAnyBreak(text)) {
    const std::string line = znstring::TRIM(raw);
    if (line.empty()) continue;
    TNodeAddr addr{};
    znstring::PARSEADDR(line, NullAddr, addr);
    // Any line whose parse leaves the zone at 0 is skipped, so only full addresses reach the list.
    if (addr.Zone != 0) akas.push_back(addr);
  }
  return akas;
}

std::unique_ptr<TDialog> MakeAkaDialog(std::string& text) {
  auto dialog = SettingsDialog(TRect(9, 0, 50, 23), "Aka-Setup");
  auto* bar = dialog->Add(std::make_unique<TScrollBar>(TRect(35, 1, 36, 19)));
  auto* memo = dialog->Add(std::make_unique<TAkaMemo>(TRect(4, 1, 35, 19), bar, text));
  memo->helpCtx = CfgHc::AkaMemo;
  AddSaveCancel(*dialog, 3, dialog->size.y - 3, 18);
  memo->Select();
  return dialog;
}

void AkaSetup(TConfigApp& app) {
  TCfgEditor& config = app.Editor();
  std::string text = AkaText(config);
  std::vector<TNodeAddr> akas;
  for (;;) {
    // Cancel leaves the configuration untouched. Each new dialog starts from the edited text, so a
    // refused entry is shown again for correction.
    if (app.ExecuteDialog(MakeAkaDialog(text)) != cmOK) return;
    akas = ParseAkaText(text);
    if (!akas.empty()) break;
    MessageBox("keine gültige Nodenummer (Zone:Netz/Node) eingegeben", mfError | mfOKButton);
  }
  // The list is replaced only after a non-empty parse, so the configuration never ends up without
  // an own address.
  config.AkaList.clear();
  for (const TNodeAddr& aka : akas) config.AddAka(aka);
  SaveMainIni(config);
}
