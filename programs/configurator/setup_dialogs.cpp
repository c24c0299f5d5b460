/*
 * Runs the modal windows for the uplink list, the uplink editor and the alias names, and opens the
 * routing file in a plain editor window. The uplink list edits the configuration's UplinkList in
 * place. Its save broadcast writes the ini file, while a cancel rereads that file so in-memory
 * changes vanish. The alias window edits a local vector that is written back only on OK. Each
 * dialog is moved into ExecuteAndRead, so EditUplink builds a new dialog on every pass of its
 * loop.
 */
#include "programs/configurator/setup_dialogs.h"

#include <memory>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "programs/configurator/alias_file.h"
#include "programs/configurator/cfg_editor.h"
#include "programs/configurator/dialog_rows.h"
#include "programs/configurator/group_dialog.h"
#include "programs/configurator/link_lister.h"
#include "programs/configurator/list_dialog.h"
#include "programs/configurator/routing_file.h"
#include "programs/configurator/uplink_edit.h"
#include "programs/configurator/user_prompt.h"
#include "support/znlib/znstring.h"
#include "ui/application.h"
#include "ui/edit_window.h"
#include "ui/keys.h"
#include "ui/list_box.h"
#include "ui/message_box.h"
#include "ui/scroll_bar.h"
#include "ui/static_text.h"

namespace {

// Cuts s to n characters and then pads it to n, so each column keeps its width; n is narrowed to
// uint8_t, so it must stay below 256.
std::string Pad(const std::string& s, size_t n) { return znstring::PAD(s.substr(0, n), static_cast<uint8_t>(n)); }

// Drops the in-memory uplinks before rereading the ini, so the list holds only what the file
// holds; this is used at the start and to undo a cancelled session.
void ReloadUplinks(TCfgEditor& config) {
  config.UplinkList.reset();
  config.ReadUplinkIni();
}

class TUplinkLister : public ui::TMarkListViewer {
 public:
  TUplinkLister(const ui::TRect& bounds, ui::TScrollBar* bar, TCfgEditor& config)
      : ui::TMarkListViewer(bounds, bar, nullptr, ui::mlEdit, &config), config_(config), items_(*config.UplinkList) {
    Items = &items_;
    // The viewer hands back the context given to the base constructor, which is the configuration,
    // so the lambda reaches EditUplink without captures.
    EditProc = [](void* context, void* item) {
      return EditUplink(*static_cast<TCfgEditor*>(context), static_cast<TUplink*>(item));
    };
    UpdateRange();
    helpCtx = 152;
  }

  std::string GetText(int item, int maxLen) override {
    const TUplink* u = static_cast<const TUplink*>(items_.At(item));
    if (!u) return "";
    const UplinkRecord& r = u->Rec;
    // Each row starts with the mark prefix or a space. Then come the zone right-aligned in 5, the
    // address in 18, the group, the manager in 9 and the echo list file unpadded; a negative
    // maxLen yields an empty string.
    std::string text = IsMarked(item) ? "\xFB" : " ";
    text += znstring::LEFTPAD(std::to_string(r.Zone), 5) + " │ " + Pad(znstring::ADDRTOADDRSTR(r.Aka), 18) +
            " │ " + std::string(1, r.Group) + "      │ " + Pad(r.Mgr, 9) + " │ " + r.EchoListFile;
    return text.substr(0, static_cast<size_t>(std::max(0, maxLen)));
  }

  void HandleEvent(ui::TEvent& event) override {
    // The save button sends cmSaveList. This is the only place the uplink file is written, and the
    // dialog then closes with cmOK.
    if (event.what == ui::evBroadcast && event.command == cmSaveList) {
      config_.WriteUplinkIni();
      EndModal(ui::cmOK);
      ClearEvent(event);
      return;
    }
    if (event.what == ui::evKeyDown && event.keyCode == ui::kbIns && GetState(ui::sfSelected)) {
      auto uplink = std::make_unique<TUplink>();
      // A cancelled edit discards the new uplink. An accepted one is appended to the
      // configuration's list, the range grows and focus moves to it.
      if (EditUplink(config_, uplink.get()) != ui::cmCancel) {
        config_.UplinkList->push_back(std::move(uplink));
        Modified = true;
        UpdateRange();
        FocusItem(range - 1);
      }
      ClearEvent(event);
      return;
    }
    ui::TMarkListViewer::HandleEvent(event);
  }

 private:
  TCfgEditor& config_;
  ui::TOwnedItems<TUplink> items_;
};

// The alias names: Enter edits, Ins adds, Del removes an entry.
class TAliasListBox : public ui::TListBox {
 public:
  TAliasListBox(const ui::TRect& bounds, ui::TScrollBar* bar, std::vector<std::string>& entries)
      : ui::TListBox(bounds, bar), entries_(entries) {
    Refresh();
    helpCtx = 153;
  }

  void HandleEvent(ui::TEvent& event) override {
    if (event.what == ui::evKeyDown && GetState(ui::sfSelected)) {
      const uint16_t k = event.keyCode;
      if (k == ui::kbEnter || k == ui::kbIns) {
        // Enter on an existing row edits it; Ins, or Enter on an empty list, starts a blank name.
        const bool edit = k == ui::kbEnter && focused < range;
        std::string text = edit ? entries_[static_cast<size_t>(focused)] : "";
        if (ui::InputBox("AliasName", "Name", text, 64) != ui::cmCancel) {
          // An edit removes the old name first, so the new text goes in through InsertAliasEntry
          // just like an added one.
          if (edit) entries_.erase(entries_.begin() + focused);
          InsertAliasEntry(entries_, znstring::TRIM(text));
          Refresh();
        }
        ClearEvent(event);
        return;
      }
      if (k == ui::kbDel && focused < range) {
        entries_.erase(entries_.begin() + focused);
        Refresh();
        ClearEvent(event);
        return;
      }
    }
    ui::TListBox::HandleEvent(event);
  }

 private:
  // Rebuilds the list from entries_ and keeps focus in range: with 3 names and the last one
  // deleted, range is 2 and focus drops from 2 to 1.
  void Refresh() {
    NewList(entries_);
    FocusItem(std::min(focused, range - 1));
  }
  // Refers to the caller's vector, which must outlive the list box; AliasSetup keeps it on its
  // stack while the dialog runs.
  std::vector<std::string>& entries_;
};

}  // namespace

void UplinkManager(TCfgEditor& config) {
  ReloadUplinks(config);
  if (!config.UplinkList) return;
  auto dialog = std::make_unique<TListDialog>(ui::TRect(4, 2, 75, 23), "Tosser Uplink-Setup");
  dialog->helpCtx = 152;
  dialog->Add(std::make_unique<ui::TStaticText>(
      ui::TRect(1, 1, 69, 2), " ZoneNr │ Uplink-Nodenummer  │ Gruppe │ MgrName   │ Arealiste"));
  auto* bar = dialog->Add(std::make_unique<ui::TScrollBar>(ui::TRect(69, 2, 70, 17)));
  auto* list = dialog->Add(std::make_unique<TUplinkLister>(ui::TRect(1, 2, 69, 17), bar, config));
  dialog->list = list;
  AddButtons(*dialog, 10, 18, 20, {{"~S~peichern", cmSaveList, true}, {"~A~bbrechen", ui::cmCancel}});
  list->Select();
  // A cancel rereads the file, which undoes additions and edits that went straight into the
  // in-memory uplinks.
  if (ExecuteAndRead(std::move(dialog), [] {}) == ui::cmCancel) ReloadUplinks(config);
}

// Works on a copy of the record and stores it only for OK with a passing check. Every other way
// out returns cmCancel and leaves the uplink as it was.
uint16_t EditUplink(TCfgEditor& config, TUplink* uplink) {
  if (!uplink || !ui::TApplication::application) return ui::cmCancel;
  UplinkRecord copy = uplink->Rec;
  TBoxPrompt prompt;
  // Each pass builds a fresh dialog from copy, because ExecuteAndRead takes ownership of the
  // dialog it runs. A BackToDialog outcome starts the next pass.
  for (;;) {
    auto dialog = std::make_unique<ui::TDialog>(ui::TRect(2, 2, 78, 20), "Uplink-Editor");
    TDialogRows rows(*dialog, 2, 20);
    auto* first = rows.Word(2, "Zone", copy.Zone, 83);
    rows.Addr(3, "UplinkNodenr", copy.Aka, 84);
    auto* group = rows.Char(4, "Default-Gruppe", copy.Group, 86);
    group->SetPicker(std::make_unique<TGroupPicker>(config));
    rows.Text(5, 22, "MgrName", copy.Mgr, kUplinkMgrSize, 87);
    rows.Text(6, 52, "Areaslistdatei", copy.EchoListFile, kUplinkEchoListFileSize, 88);
    dialog->Add(std::make_unique<ui::TStaticText>(ui::TRect(2, 8, 60, 9), "Area-  Defaults fuer neue Areas"));
    rows.Word(9, "Read Level", copy.ReadLevel, 89);
    rows.Word(10, "Write Level", copy.WriteLevel, 90);
    rows.Word(11, "Max. Msgs", copy.AreaMaxMsgs, 91);
    rows.Word(12, "Min. Msgs", copy.AreaMinMsgs, 92);
    rows.Word(13, "Max. Msg Alter", copy.AreaDaysOld, 93);
    AddButtons(*dialog, 14, 15, 16, {{"O~K~", ui::cmOK, true}, {"~W~er List", ui::cmYes}});
    first->Select();
    const uint16_t result = ExecuteAndRead(std::move(dialog), [] {});
    if (result == ui::cmYes) {
      // 'Wer List' shows the links that may order from this uplink, for picking, before the checks
      // below run.
      std::vector<TLink*> links = LinksThatMayOrder(config, copy);
      LinkListDialog(config, llPick, &links, "Kann bei " + znstring::ADDRTOADDRSTR(copy.Aka) + " bestellen", 1, 0);
    }
    // Leaving without OK ends at once when the address already belongs to a link; otherwise the
    // check still runs and may send the user back.
    if (result != ui::cmOK && config.FindLink(copy.Aka)) return ui::cmCancel;
    const TUplinkEditCheck::Outcome outcome = TUplinkEditCheck(config, prompt).Check(copy);
    if (outcome == TUplinkEditCheck::Outcome::BackToDialog) continue;
    if (outcome == TUplinkEditCheck::Outcome::GiveUp || result != ui::cmOK) return ui::cmCancel;
    uplink->Rec = copy;
    return ui::cmOK;
  }
}

// Offers to create the alias file from a template when it is missing; declining returns without a
// window.
void AliasSetup(TCfgEditor& config) {
  const std::string fileName = config.HomeDir + "txralias.cfg";
  if (!platform::PathExists(fileName)) {
    if (ui::MessageBox("Datei txralias.cfg nicht vorhanden\r erstellen ?",
                       ui::mfError | ui::mfYesButton | ui::mfCancelButton) != ui::cmYes)
      return;
    WriteAliasTemplate(fileName);
  }
  std::vector<std::string> entries = ReadAliasEntries(fileName);
  auto dialog = std::make_unique<ui::TDialog>(ui::TRect(4, 2, 75, 22), "Tosser Alias-Setup");
  dialog->helpCtx = 153;
  dialog->Add(std::make_unique<ui::TStaticText>(ui::TRect(1, 1, 40, 2), " Alias-Name"));
  auto* bar = dialog->Add(std::make_unique<ui::TScrollBar>(ui::TRect(69, 2, 70, 17)));
  auto* list = dialog->Add(std::make_unique<TAliasListBox>(ui::TRect(1, 2, 69, 17), bar, entries));
  AddButtons(*dialog, 10, 17, 20, {{"~S~peichern", ui::cmOK, true}, {"~A~bbrechen", ui::cmCancel}});
  list->Select();
  // Only OK writes the names back; a cancel drops the edited vector and leaves the file as it was.
  if (ExecuteAndRead(std::move(dialog), [] {}) != ui::cmOK) return;
  if (!WriteAliasEntries(fileName, entries))
    ui::MessageBox("Fehler beim Schreiben von " + fileName, ui::mfError | ui::mfOKButton);
}

void RoutingSetup(TCfgEditor& config) {
  ui::TApplication* app = ui::TApplication::application;
  const std::string fileName = config.HomeDir + "txrroute.cfg";
  if (!platform::PathExists(fileName)) {
    if (ui::MessageBox("kein Route-File vorhanden\rjetzt erstellen ?",
                       ui::mfConfirmation | ui::mfYesButton | ui::mfCancelButton) != ui::cmYes)
      return;
    WriteRoutingTemplate(fileName);
  }
  // The editor window is inserted into the desktop over its whole extent rather than executed, so
  // this returns while the file may still be open. Without an application, only the template and
  // the reset happen.
  if (app) {
    auto window = std::make_unique<ui::TEditWindow>(app->desktop->GetExtent(), fileName, ui::wnNoNumber);
    window->helpCtx = 180;
    app->desktop->Insert(std::move(window));
  }
  // The next route lookup reads the edited file.
  config.RouteTable.reset();
}

void GroupSetup(TCfgEditor& config) { GroupDialog(config, "", ui::mlEdit, 1, 2); }
