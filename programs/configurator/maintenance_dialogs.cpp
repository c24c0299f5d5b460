/*
 * Turns the area and link manager's menu commands into boxes and dialogs that gather groups, file
 * names and values, then hands the work to a TMaintenance or TAreaImport built over the editor's
 * stores for that one command. MaintenanceContextOf wires the editor's group file, netmail folder,
 * cached areas and notice file into the context, and AreaImportOf wires its lists and its log.
 * Each command ends at the first Cancel or empty choice, before anything is changed. Only the area
 * window writes the area store itself, and it does so between taking and releasing the editor's
 * lock.
 */
#include "programs/configurator/maintenance_dialogs.h"

#include <memory>
#include <string>

#include "platform/file_system.h"
#include "programs/configurator/area_import.h"
#include "programs/configurator/area_lister.h"
#include "programs/configurator/cfg_editor.h"
#include "programs/configurator/dialog_rows.h"
#include "programs/configurator/group_dialog.h"
#include "programs/configurator/link_lister.h"
#include "programs/configurator/maintenance.h"
#include "shared/config/language_table.h"
#include "shared/fileio/file_paths.h"
#include "shared/fileio/message_proc.h"
#include "support/znlib/zndate.h"
#include "ui/button.h"
#include "ui/cluster.h"
#include "ui/message_box.h"
#include "ui/popup_menu.h"

namespace {

// The box labels in the order of the check-box cluster whose value is copied into
// TGlobalAreaValues::Flags, so their order has to follow the flag bits.
const std::vector<std::string> kGlobalFlagNames = {
    "loesche SeenBy", "loesche Path", "Reset Echoscan Aka", "prüfe Msg-Aka", "passiv",
    "import SeenBy",  "import Path",  "nicht in BBS export.", "Pflichtarea"};

// Asks for a file name until it names an existing file; '' after Cancel.
std::string AskExistingFile(const std::string& title, const std::string& label, std::string preset,
                            const std::string& missingPrefix) {
  // The name typed last stays in preset, which is taken by value, so after the error box the next
  // round starts from that name instead of an empty field.
  for (;;) {
    if (ui::InputBox(title, label, preset, 64) == ui::cmCancel) return "";
    if (fileutil::FileExists(preset)) return preset;
    // The error names the missing file between the caller's prefix and language text 1001, then
    // the box asks again.
    ui::MessageBox(missingPrefix + preset + LangText(1001), ui::mfError | ui::mfOKButton);
  }
}

// The commands on the editor's stores: requests and notices go to its
// netmail folder and its notice file, and it forgets a dropped area it keeps
// as the bad or duplicate area.
TMaintenanceContext MaintenanceContextOf(TCfgEditor& config) {
  // The designated initializers have to follow the member order of TMaintenanceContext. Settings
  // binds the editor itself as its TMainConfig, and every lambda captures config by reference, so
  // the context must not outlive the editor.
  return {.Settings = config,
          .Areas = config.AreaList.get(),
          .Links = config.LinkList.get(),
          .Groups =
              [&config] {
                // ReadGroupIni runs on every call, before the pointer is taken, so the caller gets
                // the list as that read left it.
                config.ReadGroupIni();
                return config.GroupList.get();
              },
          .Serials = config.MsgIdSerials,
          .NetmailFolder = [&config] { return config.NetmailFolder(); },
          .Forget = [&config](const TArea* area) { config.ForgetCachedArea(area); },
          .SayErr = [&config](const TNodeAddr& addr, int16_t code,
                              const std::string& text) { config.SayErr(addr, code, text); }};
}

// The import of area lists into the editor's stores, logged in its log.
TAreaImport AreaImportOf(TCfgEditor& config) {
  // The import gets the raw list pointers. Each log line goes to the editor's log with both middle
  // arguments left null.
  return TAreaImport(config.AreaList.get(), config.LinkList.get(), config.AkaList,
                     [&config](uint16_t kind, const std::string& text) {
                       config.WriteLog(kind, nullptr, nullptr, text);
                     });
}

}  // namespace

void LinkEdit(TCfgEditor& config) { LinkListDialog(config, llEdit, nullptr, "", 1, 0); }

void AreaEdit(TCfgEditor& config) {
  // Lock(true) fails while another task holds the area file. The window is not opened then, and
  // there is nothing to unlock.
  if (!config.Lock(true)) {
    ui::MessageBox("anderer Task verwendet TXRAREA.INI", ui::mfError | ui::mfOKButton);
    return;
  }
  AreaListWindow(config, nullptr, ui::mlEdit, 0, 1);
  if (config.AreaList && config.AreaList->IsModified()) {
    // The compiled store follows at once: written in the same second, the
    // text file would not look newer to the next program that starts. A
    // text that took what another program wrote holds more than the list:
    // its compiled store goes, so the next start compiles the text.
    if (config.AreaList->SaveIni(config.HomeDir + "txrarea.ini").Empty())
      config.SaveAreaTxr();
    else
      platform::RemoveFile(config.HomeDir + "txrarea.txr");
    // The export runs after either branch, but only when the list changed.
    config.AutoExport();
  }
  // The lock is released on every path that got past the check, whether or not the list changed.
  config.Lock(false);
}

void GlobalAreaEdit(TCfgEditor& config) {
  TGlobalAreaValues v;
  TBoxPrompt prompt;
  TMaintenance maintenance(MaintenanceContextOf(config), prompt);
  std::string newGroup, takeFlags;
  // The dialog is rebuilt in each round, while v, newGroup and takeFlags live outside the loop, so
  // a refused round reopens with the values typed last.
  for (;;) {
    auto dialog = std::make_unique<ui::TDialog>(ui::TRect(0, 0, 80, 22), "Globale Area Einstellungen");
    dialog->helpCtx = 183;
    TDialogRows rows(*dialog, 2, 20);
    TDialogRows right(*dialog, 42, 58);
    auto* groups = rows.Text(2, 40, "gilt für Gruppe", v.Groups, 255, 0, true);
    groups->SetPicker(std::make_unique<TGroupPicker>(config));
    rows.Text(4, 12, "max. Msg Anzahl", v.MaxMsgs, 10, 171);
    rows.Text(5, 12, "min. Msg Anzahl", v.MinMsgs, 10, 172);
    rows.Text(6, 12, "max. Msg-Alter", v.DaysOld, 10, 94);
    rows.Text(7, 3, "neue Gruppe", newGroup, 1, 0, true);
    rows.Text(8, 20, "eigene Aka", v.MainAka, 30, 77);
    rows.Text(9, 10, "Area-WriteLevel", v.WriteLevel, 8, 169);
    rows.Text(10, 10, "Area-ReadLevel", v.ReadLevel, 8, 170);
    rows.Text(11, 40, "Origin-Zeile", v.Origin, 255);
    right.Text(4, 20, "Link hinzufügen", v.AddLink, 255);
    right.Text(5, 20, "Link entfernen", v.RemoveLink, 255);
    right.Text(6, 20, "Uplink", v.Uplink, 255, 184);
    TDialogRows flagRow(*dialog, 9, 5);
    flagRow.Text(13, 3, "<- ~X~ eintragen wenn Flags übernommen werden sollen", takeFlags, 1, 0, true);
    auto* flags = dialog->Add(std::make_unique<ui::TCheckBoxes>(ui::TRect(4, 14, 60, 19), kGlobalFlagNames));
    flags->value = v.Flags;
    AddButtons(*dialog, 62, 15, 0, {{"O~K~", ui::cmOK, true}});
    AddButtons(*dialog, 62, 18, 0, {{"~A~bbruch", ui::cmCancel}});
    groups->Select();
    // The cluster is read inside the callback while the dialog still exists, because the dialog is
    // moved into ExecuteAndRead.
    const uint16_t result = ExecuteAndRead(std::move(dialog), [&] { v.Flags = flags->value; });
    if (result != ui::cmOK) return;
    // Only the first character of a one-character row counts, and an empty row becomes blank. For
    // NewGroup blank leaves the group unchanged, and for TakeFlags it leaves the flags alone.
    v.NewGroup = newGroup.empty() ? ' ' : newGroup[0];
    v.TakeFlags = takeFlags.empty() ? ' ' : takeFlags[0];
    // A refused value, such as an unknown link to add, reopens the dialog instead of ending the
    // command.
    if (!maintenance.CheckGlobalAreaValues(v)) continue;
    maintenance.ApplyGlobalAreaValues(v);
    return;
  }
}

void GlobalLinkChange(TCfgEditor& config) {
  struct Choice {
    TGlobalLinkChoice kind;
    const char* title;
    const char* label;
    int limit;
  };
  // Indexed by command - 10000, so the rows must stay in the order of the menu's commands 10000 to
  // 10004. limit is the length of the input field.
  static const Choice choices[] = {
      {TGlobalLinkChoice::Level, "Link-Level global setzen", "neuer Level", 5},
      {TGlobalLinkChoice::UseAka, "AbsenderAka global setzen", "neu Aka", 25},
      {TGlobalLinkChoice::AddGroups, "global Gruppe hinzufügen", "neue Gruppen", 5},
      {TGlobalLinkChoice::RemoveGroup, "global Gruppe löschen", "zu löschende Gruppe", 1},
      {TGlobalLinkChoice::AddEcho, "global Echo hinzufügen", "Echo-Area", 80},
  };
  const uint16_t command = ui::PopupMenu(
      20, 2,
      {ui::MenuItem("~L~evel", 10000, 0, 82), ui::MenuItem("~A~bsenderAka", 10001, 0, 82),
       ui::MenuItem("~N~eue Gruppe", 10002, 0, 82), ui::MenuItem("~L~ösche Gruppe", 10003, 0, 82),
       ui::MenuItem("~E~cho hinzufügen", 10004, 0, 82)});
  // Any result outside the five menu commands ends the command.
  if (command < 10000 || command > 10004) return;
  const Choice& c = choices[command - 10000];
  std::string groups = "*";
  if (ui::InputBox("globales Link-Setup", "gilt für Links mit Gruppe", groups, 10) == ui::cmCancel) return;
  std::string value;
  if (ui::InputBox(c.title, c.label, value, c.limit) == ui::cmCancel) return;
  TBoxPrompt prompt;
  // The false result for a refused value is dropped; the command ends either way.
  TMaintenance(MaintenanceContextOf(config), prompt).ApplyGlobalLinkChange(c.kind, groups, value);
}

void DropNoTrafficAreas(TCfgEditor& config) {
  std::string groups = "*";
  // An empty group list ends the command just as Cancel does.
  if (ui::InputBox("abklemmen/löschen von Echos ohne Mailaufkommen", "für Gruppen ", groups, 64) ==
          ui::cmCancel ||
      groups.empty())
    return;
  TBoxPrompt prompt;
  TMaintenance(MaintenanceContextOf(config), prompt).DropNoTrafficAreas(groups, zndate::TODAY());
}

void DropZeroLinkAreas(TCfgEditor& config) {
  // GroupDialog returns an empty string when nothing is chosen.
  const std::string groups = GroupDialog(config, "*", 0, 2, 2);
  if (groups.empty()) return;
  TBoxPrompt prompt;
  TMaintenance(MaintenanceContextOf(config), prompt).DropZeroLinkAreas(groups);
}

void ImportAreaDescriptions(TCfgEditor& config) {
  const std::string groups = GroupDialog(config, "*", 0, 2, 2);
  if (groups.empty()) {
    MessageProc(0, "keine Area Gruppe ausgewählt", 4);
    return;
  }
  std::string preset;
  // Only a single concrete group can give a preset: the uplink list is reloaded, and the first
  // uplink of that group with an echo list file names it. "*" or several groups leave the field
  // empty.
  if (groups.size() == 1 && groups != "*") {
    config.UplinkList.reset();
    config.ReadUplinkIni();
    if (config.UplinkList)
      for (const auto& u : *config.UplinkList)
        if (u->Rec.Group == groups[0] && !u->Rec.EchoListFile.empty()) {
          preset = u->Rec.EchoListFile;
          break;
        }
  }
  const std::string file = AskExistingFile("Import Areabeschreibung", "Arealist-File", preset, "Datei ");
  if (file.empty()) return;
  // Any answer but Yes keeps the existing descriptions.
  const bool overwrite = ui::MessageBox("Bestehende Beschreibungen ueberschreiben ?",
                                        ui::mfConfirmation | ui::mfYesButton | ui::mfNoButton) == ui::cmYes;
  TBoxPrompt prompt;
  TMaintenance(MaintenanceContextOf(config), prompt).ImportAreaDescriptions(groups, file, overwrite);
}

void ImportRuleFileList(TCfgEditor& config) {
  const std::string groups = GroupDialog(config, "*", 0, 2, 2);
  if (groups.empty()) {
    MessageProc(0, "keine Gruppe ausgewählt", 4);
    return;
  }
  // The rule directory and the rule list preset come from the first selected group. For "*" that
  // is a lookup of '*' itself, and when no group matches both start empty.
  config.ReadGroupIni();
  const GroupRecord* group = config.GroupList->Find(groups[0]);
  std::string ruleDir = group ? group->RulePath : "";
  const std::string file =
      AskExistingFile("Import AreaRuleFilenamen", "Rulelist-File", group ? group->RuleListFile : "", "Rule-Liste: ");
  if (file.empty()) return;
  if (ui::InputBox("Import AreaRuleFiles", "Ruleverzeichnis", ruleDir, 64) == ui::cmCancel) return;
  // Yes selects tag before file name, and No selects file name before tag.
  const uint16_t format = ui::MessageBox("    Rulelistformat\rYES=: AREATAG FILENAME\r NO=: FILENAME AREATAG",
                                         ui::mfConfirmation | ui::mfYesNoCancel);
  // Cancel, or closing the box, ends the command without importing.
  if (format != ui::cmYes && format != ui::cmNo) return;
  TBoxPrompt prompt;
  TMaintenance(MaintenanceContextOf(config), prompt).ImportRuleFileList(groups, file, ruleDir, format == ui::cmYes);
}

void ImportAreasBbs(TCfgEditor& config) {
  MessageProc(0, "Import Areas.BBS", 0);
  MessageProc(0, " liest Areas.BBS mit Downlinks in den Tosser ein", 0);
  MessageProc(0, " !! alle bestehenden Area-Daten werden ueberschrieben", 0);
  std::string file = config.AreasBbs.empty() ? "AREAS.BBS" : config.AreasBbs;
  if (ui::InputBox("Areas.bbs einlesen", "Pfad+Name", file, 64) == ui::cmCancel) return;
  if (!platform::PathExists(file)) {
    MessageProc(0, "Datei nicht gefunden :" + file, 4);
    return;
  }
  // Only OK goes on. The import overwrites the existing area data.
  if (ui::MessageBox("liest Areas.BBS mit Downlinks in den Tosser ein !! bestehenden Area-Daten werden "
                     "ueberschrieben.\rBestehende Config verändern ? ",
                     ui::mfConfirmation | ui::mfOKButton | ui::mfNoButton) != ui::cmOK)
    return;
  // The TAreaImport is a temporary that lives only for this call.
  AreaImportOf(config).ReadAreasBbs(file);
  MessageProc(0, "Import AREAS.BBS complete", 0);
}

void ImportSquishConfig(TCfgEditor& config, const std::string& file) {
  TBoxPrompt prompt;
  // The caller gives the file, so no box asks for it here; the import asks its own questions
  // through the box prompt.
  AreaImportOf(config).ImportSquishCfg(file, prompt);
}
