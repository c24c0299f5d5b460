/*
 * Menu actions that write area and link lists from the configuration to files. Each action asks
 * its questions one after another and returns without writing at the first Cancel. The writing
 * itself is done by the editor's export and Write methods. Areas are gathered from the area store
 * through a filter, optionally reordered by SortedAreas with the mode picked in MakeSortDialog,
 * and handed over as raw pointers into the store.
 */
#include "programs/configurator/list_exports.h"

#include <algorithm>
#include <functional>
#include <vector>

#include "platform/file.h"
#include "platform/file_system.h"
#include "programs/configurator/config_app.h"
#include "programs/configurator/config_commands.h"
#include "programs/configurator/editor_entries.h"
#include "programs/configurator/settings_dialog.h"
#include "shared/fileio/message_proc.h"
#include "support/znlib/znstring.h"
#include "ui/bound_cluster.h"
#include "ui/bound_input_line.h"
#include "ui/button.h"
#include "ui/message_box.h"
#include "ui/message_window.h"

using namespace ui;

namespace {

// Maximum length of a file name typed into the input boxes.
constexpr int kFileLimit = 64;

// Asks for a file name; false when cancelled.
bool AskFile(const std::string &title, const std::string &label,
             std::string &file) {
  return InputBox(title, label, file, kFileLimit) != cmCancel;
}

// Returns pointers to the store areas that pass take, in store order; without an area list the
// result is empty.
AreaRefs AllAreas(const TProgramBase &config,
                  const std::function<bool(const TArea &)> &take) {
  AreaRefs areas;
  if (config.AreaList)
    for (const auto &area : config.AreaList->Items)
      if (take(*area))
        areas.push_back(area.get());
  return areas;
}

// The sort dialog, then the export from the sorted areas.
void SortAndExport(TConfigApp &app, const AreaRefs &areas,
                   const std::function<void(const AreaRefs &)> &exportAreas) {
  // The radio buttons write the chosen index into mode, which is narrowed to the uint8_t sort mode
  // only after OK. Cancel skips the export.
  int mode = AreaSortMode::None;
  if (app.ExecuteDialog(MakeSortDialog(mode)) != cmOK)
    return;
  exportAreas(SortedAreas(areas, static_cast<uint8_t>(mode)));
}

// The message-reader exports: an existing file is overwritten only when
// the user agrees; a new one is created first to test the name.
bool ReaderFileAccepted(const std::string &file,
                        const std::string &invalidText) {
  // An existing file needs a Yes. A new name is tried with create-new, and failing to create the
  // file counts as an invalid name.
  if (platform::PathExists(file))
    return MessageBox("vorhandene Datei überschreiben",
                      mfConfirmation | mfYesButton | mfCancelButton) == cmYes;
  platform::File test;
  if (test.Open(file, platform::OpenMode::kCreateNew) != 0) {
    MessageBox(invalidText, mfError | mfOKButton);
    return false;
  }
  return true;
}

bool HasTag(const TArea &area) { return !area.Rec.Tag.empty(); }
// The base types the GoldED lists name.
const std::vector<MsgBaseType> kGoldEdBaseTypes = {MsgBaseType::Hudson, MsgBaseType::Ezycom, MsgBaseType::Jam,
                                                   MsgBaseType::FidoMsg, MsgBaseType::Squish};
// Reader lists take only tagged areas whose base type is listed; for example, the TimEd list omits
// Ezycom while the GoldED lists take it.
bool ReaderBase(const TArea &area, const std::vector<MsgBaseType> &types) {
  return HasTag(area) && std::find(types.begin(), types.end(), area.Rec.BaseTyp.Type()) != types.end();
}

// The order is file name, overwrite check, sort dialog, export. The exporter is a TProgramBase
// member function called on the editor.
void ReaderExport(TConfigApp &app, const std::string &title,
                  const std::string &defaultFile,
                  const std::string &invalidText, const std::vector<MsgBaseType> &types,
                  void (TProgramBase::*exporter)(const std::string &,
                                                 const AreaRefs &)) {
  TCfgEditor &config = app.Editor();
  std::string file = defaultFile;
  if (!AskFile(title, "Pfad+Name", file) ||
      !ReaderFileAccepted(file, invalidText))
    return;
  SortAndExport(
      app,
      AllAreas(config, [&](const TArea &a) { return ReaderBase(a, types); }),
      [&](const AreaRefs &areas) { (config.*exporter)(file, areas); });
}

// The group dialog in pick mode; false when no group was chosen.
bool AskGroups(TConfigApp &app, std::string &groups) {
  // Preset to "*" before the group picker; an empty choice counts as no choice.
  groups = "*";
  return PickGroups(app, groups) && !groups.empty();
}

// The group-selected lists: the groups, for the tag and rule-file lists
// whether descriptions go in, then the file. Cancel anywhere writes nothing.
void GroupList(TConfigApp &app, const std::string &title,
               const std::string &defaultFile, bool askDescriptions,
               const std::function<void(const std::string &, bool,
                                        const std::string &)> &write) {
  std::string groups;
  if (!AskGroups(app, groups))
    return;
  // Only the tag and rule lists ask about descriptions. Cancel there stops, and No writes without
  // them.
  bool withDesc = false;
  if (askDescriptions) {
    const uint16_t answer =
        MessageBox("mit Areabeschreibungen ?", mfConfirmation | mfYesNoCancel);
    if (answer == cmCancel)
      return;
    withDesc = answer == cmYes;
  }
  std::string file = defaultFile;
  if (!AskFile(title, "für Gruppe " + groups, file))
    return;
  write(groups, withDesc, file);
}

} // namespace

// Takes its own copy of the vector. A TAreaCollection serves only to make keys, and stable_sort
// keeps store order among areas with equal keys.
AreaRefs SortedAreas(AreaRefs areas, uint8_t sortMode) {
  TAreaCollection order;
  order.SortMode = sortMode;
  std::stable_sort(areas.begin(), areas.end(),
                   [&](const TArea *a, const TArea *b) {
                     return order.KeyOf(*a) < order.KeyOf(*b);
                   });
  return areas;
}

// mode is bound to the radio buttons by reference, so it must stay alive until the dialog has run.
std::unique_ptr<TDialog> MakeSortDialog(int &mode) {
  auto dialog =
      std::make_unique<TDialog>(TRect(10, 5, 40, 16), "Area-Sortierung");
  dialog
      ->Add(std::make_unique<TBoundRadioButtons>(
          TRect(3, 2, 27, 8),
          std::vector<std::string>{"unsortiert", "Area Name", "Area Gruppe",
                                   "Msg-Base-Typ", "Area Level", "AreaNummer"},
          mode))
      ->Select();
  dialog->Add(
      std::make_unique<TButton>(TRect(3, 8, 13, 10), "O~K~", cmOK, bfDefault));
  dialog->Add(std::make_unique<TButton>(TRect(15, 8, 28, 10), "~A~bbrechen",
                                        cmCancel, bfNormal));
  return dialog;
}

// The fields are bound to form's strings. The buttons sit three rows above the dialog's bottom
// edge, which is row 7 in this 10-row dialog.
std::unique_ptr<TDialog> MakeUserAreaListDialog(TUserListForm &form) {
  auto dialog = SettingsDialog(TRect(2, 5, 78, 15), "User Area Export List",
                               CfgHc::UserAreaListExport);
  TDialog &d = *dialog;
  AddField(d, 2, 2, 12, 74, "Name",
           std::make_unique<TBoundInputLine>(TRect(), 255, form.name, 256),
           CfgHc::UserAreaListName)
      ->Select();
  AddField(d, 3, 2, 12, 74, "File Name",
           std::make_unique<TBoundInputLine>(TRect(), 255, form.fileName, 256),
           CfgHc::UserAreaListFile);
  AddField(d, 4, 2, 12, 74, "Template",
           std::make_unique<TBoundInputLine>(TRect(), 255, form.templ, 256),
           CfgHc::UserAreaListTemplate);
  const int y = d.size.y - 3;
  d.Add(std::make_unique<TButton>(TRect(10, y, 24, y + 2), "~E~xport", cmOK,
                                  bfDefault));
  d.Add(std::make_unique<TButton>(TRect(30, y, 44, y + 2), "~A~bbrechen",
                                  cmCancel, bfNormal));
  return dialog;
}

void ExportAreasBbs(TConfigApp &app) {
  TCfgEditor &config = app.Editor();
  // The configured path is the default. An empty store writes nothing, even after the name has
  // been asked.
  std::string file = config.AreasBbs.empty() ? "AREAS.BBS" : config.AreasBbs;
  if (!AskFile("export Areas.bbs", "Pfad+Name", file))
    return;
  const AreaRefs areas = AllAreas(config, [](const TArea &) { return true; });
  if (areas.empty())
    return;
  SortAndExport(app, areas, [&](const AreaRefs &sorted) {
    // A message window stays on the desktop while the export runs, and Redraw shows it before the
    // write starts.
    auto *note = app.desktop->Add(
        std::make_unique<TMessageWindow>("schreibe AREAS.BBS", 5));
    app.Redraw();
    config.ExportAreasBbs(file, sorted);
    app.desktop->Remove(note);
  });
}

void ExportTimEdCfg(TConfigApp &app) {
  ReaderExport(app, "export TimeED Echo-Area Configuration", "TimEDTXR.CFG",
               "ungueltiger Dateiname",
               {MsgBaseType::Hudson, MsgBaseType::Jam, MsgBaseType::FidoMsg, MsgBaseType::Squish},
               &TProgramBase::ExportTimEd);
}

void ExportGoldEdCfg(TConfigApp &app) {
  ReaderExport(app, "export GoldED Echo-Area Configuration", "Gold-TXR.CFG",
               "ungültiger Dateiname", kGoldEdBaseTypes, &TProgramBase::ExportGoldEd);
}

void ExportGoldEd25Cfg(TConfigApp &app) {
  ReaderExport(app, "export GoldED Echo-Area Configuration", "Gold-TXR.CFG",
               "ungueltiger Dateiname", kGoldEdBaseTypes, &TProgramBase::ExportGoldEd25);
}

// The Squish export takes all areas in store order, with neither a sort dialog nor an overwrite
// question.
void ExportSquishCfg(TConfigApp &app) {
  TCfgEditor &config = app.Editor();
  std::string file = config.SquishCfg.empty() ? "squish.cfg" : config.SquishCfg;
  if (!AskFile("Squish CFG exportieren", "Dateiname ", file))
    return;
  config.ExportSquish(file,
                      AllAreas(config, [](const TArea &) { return true; }));
}

// The address must name a known link, otherwise the action returns silently. The writer receives
// the address text, not the parsed value.
void ExportOrderedAreaList(TConfigApp &app) {
  std::string address;
  if (!AskFile("Arealiste", "fuer Nodenummer ", address))
    return;
  TNodeAddr addr{};
  znstring::ADDRSTRTOADDR(address, addr);
  if (!app.Editor().FindLink(addr))
    return;
  std::string file = "AREAS.LST";
  if (!AskFile("export Areas.lst", "fuer Node " + address, file))
    return;
  app.Editor().WriteOrderedAreaList(address, file);
}

void EchoStatisticsMenu(TConfigApp &app) {
  std::string groups;
  if (!AskGroups(app, groups))
    return;
  std::string file = "AREASTAT.LST";
  if (!AskFile("export AreasStatistik Gruppe:" + groups, "Dateiname", file))
    return;
  app.Editor().WriteEchoStatistics(groups, file);
}

void LinkStatisticsMenu(TConfigApp &app) {
  std::string groups;
  if (!AskGroups(app, groups))
    return;
  std::string file = "LINKSTAT.LST";
  if (!AskFile("export LinkStatistik Gruppe:" + groups, "Dateiname", file))
    return;
  app.Editor().WriteLinkStatistics(groups, file);
}

void ExportAreaTagList(TConfigApp &app) {
  GroupList(app, "export AreaTag-List", "AREATAG.LST", true,
            [&](const std::string &groups, bool desc, const std::string &file) {
              app.Editor().WriteAreaTagList(groups, desc, file);
            });
}

void ExportRuleFileList(TConfigApp &app) {
  GroupList(app, "export AreaRule-Liste", "AREARULE.LST", true,
            [&](const std::string &groups, bool desc, const std::string &file) {
              app.Editor().WriteRuleFileList(groups, desc, file);
            });
}

void ExportZeroLinkEchos(TConfigApp &app) {
  GroupList(app, "Dateiname  0/1 Link Echolist", "AREALink.LST", false,
            [&](const std::string &groups, bool, const std::string &file) {
              app.Editor().WriteZeroLinkEchos(groups, file);
            });
}

void ExportNoTrafficEchos(TConfigApp &app) {
  GroupList(app, "export 0 Traffik Echolist", "AREAFlow.LST", false,
            [&](const std::string &groups, bool, const std::string &file) {
              app.Editor().WriteNoTrafficEchos(groups, file);
            });
}

// The format is free text of up to 80 characters, using the placeholders named in the prompt.
void ExportPasswordList(TConfigApp &app) {
  std::string format = "PASSWORD %PWD %AKA";
  if (InputBox("Ausgabe Format für Passwortfile",
               "Platzhalter %PKTPWD %PWD %AKA", format, 80) == cmCancel)
    return;
  std::string file = "PASSWORD.LST";
  if (!AskFile("export Passwortliste", "in Datei ", file))
    return;
  app.Editor().WritePasswordList(format, file);
}

// The form starts from the stored export settings. An empty template stops before anything is
// stored; otherwise the settings are kept in memory and saved to the ini file only after Yes.
void UserAreaListExport(TConfigApp &app) {
  TCfgEditor &config = app.Editor();
  TUserListForm form{config.AreaExportName, config.AreaExportFileName,
                     config.AreaExportTemplate};
  if (app.ExecuteDialog(MakeUserAreaListDialog(form)) != cmOK)
    return;
  if (form.templ.empty()) {
    MessageBox("No Exportdefinition", mfError | mfOKButton);
    return;
  }
  config.AreaExportName = form.name;
  config.AreaExportFileName = form.fileName;
  config.AreaExportTemplate = form.templ;
  // Without an area list nothing is exported, yet the settings are still kept.
  if (config.AreaList)
    config.AreaList->ExportAreaList(form.name, form.templ, form.fileName, config.Boards());
  if (MessageBox("Einstellungen speichern ?",
                 mfConfirmation | mfYesButton | mfNoButton) == cmYes)
    SaveMainIni(config);
}
