/*
 * Builds the two directory dialogs on form structs, copies values between those forms and the
 * configuration, and decides after Save whether tavrix.ini is written. Each setup runs in the same
 * order: load the form, run the dialog on it, apply the form on cmOK, then run the checks and
 * SaveMainIni. A cancelled dialog leaves the configuration untouched. The tosser dialog checks the
 * netmail folder and the paths, while the in/outbound dialog checks only the paths. kInOutRows
 * pairs each label with a pointer to the member it edits, so the form vector follows the table's
 * order.
 */
#include "programs/configurator/path_dialogs.h"

#include "programs/configurator/base_type_input_line.h"
#include "programs/configurator/config_app.h"
#include "programs/configurator/config_commands.h"
#include "programs/configurator/settings_dialog.h"
#include "shared/config/processor_flags.h"
#include "shared/config/program_base.h"
#include "shared/msgbase/msgbase_factory.h"
#include "ui/bound_cluster.h"
#include "ui/bound_input_line.h"
#include "ui/message_box.h"
#include "ui/static_text.h"
#include "ui/upper_validator.h"

using namespace ui;

namespace {

// One row of the in/outbound dialog: its label, the TProgramBase member it edits and its help
// context.
struct InOutRow {
  const char* label;
  std::string TProgramBase::*field;
  uint16_t helpCtx;
};
const InOutRow kInOutRows[] = {
    {"Secure   Inbound", &TProgramBase::InBound, CfgHc::InBound},
    {"Unsecure Inbound", &TProgramBase::UnSecInBound, CfgHc::UnSecInBound},
    {"Lokales  Inbound", &TProgramBase::LocalInbound, CfgHc::LocalInbound},
    {"Outbound-Directory", &TProgramBase::OutBound, CfgHc::OutBound},
    {"TEMP Inbound  (*)", &TProgramBase::TmpInbound, CfgHc::TmpInbound},
    {"TEMP Outbound (*)", &TProgramBase::TmpOutBound, CfgHc::TmpOutBound},
};

// A field takes as many characters as the setting stores.
std::unique_ptr<TBoundInputLine> PathLine(std::string& field, int stored) {
  // For example, PathLine(x, 79) allows 79 characters in a line of 80.
  return std::make_unique<TBoundInputLine>(TRect(), stored, field, stored + 1);
}

// The path check after a change: true when tavrix.ini may be written (all
// paths found, or the user wants it written anyway). Each folder that is
// missing is named in the log window.
bool PathsAccepted(TProgramBase& config) {
  // InitStatus is reset before the check so that only problems found now count, and reset again
  // afterwards so the check leaves no error state behind.
  config.InitStatus = InitState::Ok;
  config.CheckPathSetup();
  // A path counts as missing when the check moved InitStatus away from Ok or when MissingFolders
  // lists any folder.
  const bool missing = config.InitStatus != InitState::Ok || !MissingFolders(config.Paths()).empty();
  config.InitStatus = InitState::Ok;
  // With nothing missing no box is shown. Otherwise OK writes anyway, and Cancel skips the write
  // while the applied values stay in the configuration.
  return !missing || MessageBox("ein eingestellter Pfad wurde nicht gefunden, siehe Logdatei",
                                mfWarning | mfOKCancel) == cmOK;
}

// The netmail folder is opened where it now is; a missing one is created
// when the user says so. False when the user cancelled.
bool NetmailFolderAccepted(TProgramBase& config) {
  // An empty netmail path needs no folder, so nothing is opened.
  if (config.NetmailPath.empty()) return true;
  // The open base is closed first, so the folder is tried at the path just entered.
  CloseMsgBase(config.NetmailBase);
  std::unique_ptr<TMsgBase> folder = OpenMsgBase(config.NetmailBaseTyp, config.NetmailPath, 0);
  bool accepted = true;
  // Only a folder that fails to open leads to the question, and a refusal returns false without
  // creating anything.
  if (!folder) {
    accepted = MessageBox("Netmail Folder nicht vorhanden, jetzt erstellen?", mfConfirmation | mfOKCancel) == cmOK;
    if (accepted) folder = OpenOrCreateMsgBase(config.NetmailBaseTyp, config.NetmailPath, 0);
  }
  // The folder opened here only serves the test and is closed again either way.
  CloseMsgBase(folder);
  return accepted;
}

}  // namespace

TDirectoryForm LoadDirectoryForm(const TProgramBase& c) {
  TDirectoryForm f;
  f.netmailType = c.NetmailBaseTyp;
  f.netmailPath = c.NetmailPath;
  f.defaultZone = c.DefaultZone;
  f.sentArea = c.SentArea;
  // The flag is carried as 0 or 1 for the check box bound to copySent.
  f.copySent = c.TestFlag(ProcessorFlag::CopySentNetmail) ? 1 : 0;
  f.workPath = c.WorkPath;
  f.hmbPath = c.HMBPath;
  f.ezyMsgBase = c.EzyMsgBase;
  f.jamLog = c.JamLog;
  f.echoTossLog = c.EchoTossLog;
  f.importLog = c.ImportLog;
  f.logPath = c.LogPath;
  f.loglevel = c.Loglevel;
  return f;
}

void ApplyDirectoryForm(TProgramBase& c, const TDirectoryForm& f) {
  c.NetmailBaseTyp = f.netmailType;
  c.NetmailPath = f.netmailPath;
  c.DefaultZone = f.defaultZone;
  c.SentArea = f.sentArea;
  // Any nonzero value sets the flag.
  c.SetFlag(ProcessorFlag::CopySentNetmail, f.copySent != 0);
  c.WorkPath = f.workPath;
  c.HMBPath = f.hmbPath;
  c.EzyMsgBase = f.ezyMsgBase;
  c.JamLog = f.jamLog;
  c.EchoTossLog = f.echoTossLog;
  c.ImportLog = f.importLog;
  c.LogPath = f.logPath;
  c.Loglevel = f.loglevel;
}

std::unique_ptr<TDialog> MakeDirectoryDialog(TDirectoryForm& f) {
  auto dialog = SettingsDialog(TRect(3, 1, 77, 22), "Tosser Directory Setup", CfgHc::DirectorySetup);
  TDialog& d = *dialog;
  // These are the label column, the field column and the right end of the wide fields.
  constexpr int kLabel = 2, kField = 25, kEnd = 71;
  auto type = std::make_unique<TBaseTypeInputLine>(TRect(), f.netmailType);
  type->SetValidator(std::make_unique<TUpperValidator>());
  AddField(d, 2, kLabel, kField, kField + 3, "Netmail-Folder-Typ", std::move(type), CfgHc::NetmailFolder)->Select();
  AddField(d, 3, kLabel, kField, kEnd, "Netmail-Folder-Path", PathLine(f.netmailPath, 255), CfgHc::NetmailFolder);
  AddField(d, 4, kLabel, kField, kField + 8, "Netmail-Default-Zone",
           std::make_unique<TWordInputLine>(TRect(), 6, f.defaultZone), CfgHc::DefaultZone);
  AddField(d, 5, kLabel, kField, kEnd, "Copy Sent Netmail to", PathLine(f.sentArea, 60), CfgHc::SentArea);
  d.Add(std::make_unique<TBoundCheckBoxes>(TRect(kField - 1, 6, kEnd, 7),
                                           std::vector<std::string>{"Copy sent Netmail to .... Area above"},
                                           f.copySent))
      ->helpCtx = CfgHc::CopySentNetmail;
  AddField(d, 8, kLabel, kField, kEnd, "Work-Directory", PathLine(f.workPath, 79), CfgHc::WorkPath);
  AddField(d, 9, kLabel, kField, kEnd, "Hudson-Msg-Base", PathLine(f.hmbPath, 79), CfgHc::HMBPath);
  AddField(d, 10, kLabel, kField, kEnd, "Ezycom Messagebase", PathLine(f.ezyMsgBase, 79), CfgHc::EzyMsgBase);
  AddField(d, 11, kLabel, kField, kEnd, "JAM Echomail.JAM", PathLine(f.jamLog, 79), CfgHc::JamLog);
  AddField(d, 12, kLabel, kField, kEnd, "Echotoss.log Pfad+Name", PathLine(f.echoTossLog, 255), CfgHc::EchoTossLog);
  AddField(d, 13, kLabel, kField, kEnd, "Import.log Pfad+Name", PathLine(f.importLog, 255), CfgHc::ImportLog);
  AddField(d, 15, kLabel, kField, kEnd, "Logdatei-Directory", PathLine(f.logPath, 79), CfgHc::LogPath);
  AddField(d, 16, kLabel, kField, kField + 8, "Loglevel", std::make_unique<TWordInputLine>(TRect(), 6, f.loglevel),
           CfgHc::Loglevel);
  AddSaveCancel(d, 10, d.size.y - 3, 20);
  return dialog;
}

std::vector<std::string> LoadInOutboundForm(const TProgramBase& config) {
  std::vector<std::string> form;
  for (const InOutRow& row : kInOutRows) form.push_back(config.*row.field);
  return form;
}

void ApplyInOutboundForm(TProgramBase& config, const std::vector<std::string>& form) {
  // Only as many rows are copied as both the table and the form have, so a short form leaves the
  // remaining settings as they were.
  for (size_t i = 0; i < std::size(kInOutRows) && i < form.size(); ++i) config.*kInOutRows[i].field = form[i];
}

std::unique_ptr<TDialog> MakeInOutboundDialog(std::vector<std::string>& form) {
  // The form is sized to the table before fields bind to its elements, because a resize after
  // binding could move them.
  form.resize(std::size(kInOutRows));
  auto dialog = SettingsDialog(TRect(3, 2, 75, 15), "Inbound/Outbound Directory Setup", CfgHc::DirectorySetup);
  TDialog& d = *dialog;
  int y = 2;
  for (size_t i = 0; i < std::size(kInOutRows); ++i, ++y) {
    auto* line = AddField(d, y, 2, 22, 67, kInOutRows[i].label, PathLine(form[i], 79), kInOutRows[i].helpCtx);
    // The first field gets the focus.
    if (i == 0) line->Select();
  }
  AddSaveCancel(d, 8, d.size.y - 3, 18);
  d.Add(std::make_unique<TStaticText>(TRect(46, d.size.y - 3, 60, d.size.y - 2), "(*) optional"));
  return dialog;
}

void DirectorySetup(TConfigApp& app) {
  TCfgEditor& config = app.Editor();
  TDirectoryForm form = LoadDirectoryForm(config);
  if (app.ExecuteDialog(MakeDirectoryDialog(form)) != cmOK) return;
  ApplyDirectoryForm(config, form);
  // Both checks run even when the first one fails, and the file is written only when both accept.
  const bool folder = NetmailFolderAccepted(config);
  const bool paths = PathsAccepted(config);
  if (folder && paths) SaveMainIni(config);
}

void InOutboundSetup(TConfigApp& app) {
  TCfgEditor& config = app.Editor();
  std::vector<std::string> form = LoadInOutboundForm(config);
  if (app.ExecuteDialog(MakeInOutboundDialog(form)) != cmOK) return;
  ApplyInOutboundForm(config, form);
  // Only the paths are checked here; there is no netmail folder check.
  if (PathsAccepted(config)) SaveMainIni(config);
}
