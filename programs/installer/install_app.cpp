/*
 * A text-mode installer application whose menu offers the system install and the imports of other
 * programs' data. A menu command reaches DoCommand, which asks for a directory or file and runs
 * the matching step. Each step goes through OnTarget, which builds a fresh import target over the
 * installer's configuration object. After every step a box reminds the user to complete the packer
 * settings. While the application lives, MessageProc and ConsoleLine are redirected into
 * broadcasts to the desktop, and the destructor restores the previous hooks.
 */
#include "programs/installer/install_app.h"

#include "programs/installer/fastecho_importer.h"
#include "programs/installer/fmail_importer.h"
#include "programs/installer/frontdoor_importer.h"
#include "programs/installer/gecho_importer.h"
#include "programs/installer/imail_importer.h"
#include "programs/installer/import_target.h"
#include "programs/installer/install_commands.h"
#include "programs/installer/install_step.h"
#include "programs/installer/keyword_mailer_import.h"
#include "programs/installer/mailbox_import.h"
#include "programs/installer/tmail_importer.h"
#include "shared/config/program_base.h"
#include "shared/fileio/file_paths.h"
#include "ui/keys.h"
#include "ui/message_box.h"

using namespace ui;

namespace {

// Each command here must lie between InstallCommand::First and Last to reach DoCommand.
std::vector<TMenuItem> InstallerMenus() {
  using namespace InstallCommand;
  return {
      SubMenu(" ~I~nstall", {MenuItem("~C~reate Verzeichnis & Copy", Install),
                             MenuItem("~E~nde", cmQuit, kbAltX, 0, "ALT-X")}),
      SubMenu(" Mail~b~ox-Daten-Import", {MenuItem("~R~A 2.0x importieren", RemoteAccess200),
                                         MenuItem("~R~A 2.50 importieren", RemoteAccess250),
                                         MenuItem("~E~zycom 1.10 importieren", Ezycom110),
                                         MenuItem("Ezycom 1.~2~0 importieren", Ezycom120),
                                         MenuItem("Ezycom 1.~4~8 importieren", Ezycom148),
                                         MenuItem("~P~roboard 2.12-2.16importieren", Proboard)}),
      SubMenu(" ~T~osser-Daten-Import", {MenuItem("~F~mail 1.00 importieren", FMail100),
                                        MenuItem("~F~mail 1.22 importieren", FMail122),
                                        MenuItem("FastEcho 1.4~1~ importieren", FastEcho141),
                                        MenuItem("FastEcho 1.4~5~ importieren", FastEcho145),
                                        MenuItem("FastEcho 1.4~6~ importieren", FastEcho146),
                                        MenuItem("~I~mail 1.60 importieren", Imail),
                                        MenuItem("~G~Echo 1.10 importieren", GEcho)}),
      SubMenu(" ~M~ailer-Daten-Import", {MenuItem("~F~rontdoor impotieren", Frontdoor),
                                        MenuItem("~B~inkley importieren", Binkley),
                                        MenuItem("~T~mail importieren", TMail),
                                        MenuItem("~X~enia importieren", Xenia)}),
  };
}

}  // namespace

// Code and level are ignored. Reports made while no application exists are dropped, and the text
// is copied into a local whose address travels with the broadcast.
void BroadcastStatus(int /*code*/, const std::string& text, int /*level*/) {
  if (!TApplication::application) return;
  std::string line = text;
  Message(TApplication::application->desktop, evBroadcast, cmReportText, &line);
}

TInstallApp::TInstallApp(TScreen& screen, TEventSource& events) : TApplication(screen, events) {
  SetMenuBar(InstallerMenus());
  // Both hooks are saved so the destructor can put them back.
  savedMessageProc_ = MessageProc;
  savedConsoleLine_ = ConsoleLine;
  MessageProc = BroadcastStatus;
  // The importers' lines for the user would garble the window screen on
  // standard output; they join the reports.
  ConsoleLine = [](const std::string& line) { BroadcastStatus(0, line, 0); };
  // The log window takes rows 10 to 23, the full 80 columns.
  LogWindow = desktop->Add(std::make_unique<TLogWindow>(TRect(0, 10, 80, 23)));
  // Installer mode: a new system has no lock, paths or stores yet.
  Config = std::make_unique<TProgramBase>(InstallerMode);
}

TInstallApp::~TInstallApp() {
  // The configuration is released while the broadcast hooks are still in place, so anything it
  // reports on the way out goes through them.
  Config.reset();
  ConsoleLine = savedConsoleLine_;
  MessageProc = savedMessageProc_;
}

void TInstallApp::HandleEvent(TEvent& event) {
  // Installer commands are handled and cleared first; the base handler still sees the event
  // afterwards.
  if (event.what == evCommand && event.command >= InstallCommand::First &&
      event.command <= InstallCommand::Last) {
    DoCommand(event.command);
    ClearEvent(event);
  }
  TApplication::HandleEvent(event);
}

void TInstallApp::DoCommand(uint16_t command) {
  // Without a configuration object no step can run.
  if (!Config) return;
  const InstallCommandRow* row = FindInstallCommand(command);
  if (!row) return;
  std::string input = DefaultInput(*row);
  if (InputBox(row->Title, row->Label, input, row->Limit) == cmCancel) return;
  // A row without a file name asks for a directory, which gets its trailing separator here because
  // the importers append file names to it directly.
  if (!row->FileName) input = fileutil::AddBackslash(input);
  RunStep(command, input);
  // Shown after every step, including one that reported failure.
  MessageBox("bitte txrcfg2 aufrufen und die Packereinstellungen ergänzen",
             mfConfirmation | mfOKButton);
}

void TInstallApp::RunStep(uint16_t command, const std::string& input) {
  // Commands without a step fall through and do nothing.
  switch (command) {
    case InstallCommand::Install: Install(input); break;
    case InstallCommand::RemoteAccess200: ImportRemoteAccess200(input); break;
    case InstallCommand::RemoteAccess250: ImportRemoteAccess250(input); break;
    case InstallCommand::Proboard: ImportProboard(input); break;
    case InstallCommand::Ezycom110: ImportEzycom110(input); break;
    case InstallCommand::Ezycom120: ImportEzycom120(input); break;
    case InstallCommand::Ezycom148: ImportEzycom148(input); break;
    case InstallCommand::Frontdoor: ImportFrontdoor(input); break;
    case InstallCommand::Binkley: ImportBinkley(input); break;
    case InstallCommand::Xenia: ImportXenia(input); break;
    case InstallCommand::FMail100: ImportFMail100(input); break;
    case InstallCommand::FMail122: ImportFMail122(input); break;
    case InstallCommand::FastEcho141: ImportFastEcho141(input); break;
    case InstallCommand::FastEcho145: ImportFastEcho145(input); break;
    case InstallCommand::FastEcho146: ImportFastEcho146(input); break;
    case InstallCommand::Imail: ImportImail(input); break;
    case InstallCommand::GEcho: ImportGEcho(input); break;
    case InstallCommand::TMail: ImportTMail(input); break;
    default: break;
  }
}

void TInstallApp::OnTarget(const std::function<void(TImportTarget&)>& step) {
  if (!Config) return;
  // A new target for each step; it refers into Config, and the lists it creates stay there for
  // later steps.
  TImportTarget target = ImportTargetOf(*Config);
  step(target);
}

void TInstallApp::ImportMailboxKind(uint16_t kind, const std::string& dir) {
  std::string error;
  OnTarget([&](TImportTarget& target) { error = ImportMailbox(target, kind, dir); });
  // An empty error string means the import succeeded; anything else is shown as an error.
  if (!error.empty()) MessageBox(error, mfError | mfOKButton);
}

void TInstallApp::ImportRemoteAccess200(const std::string& dir) {
  ImportMailboxKind(MailboxKind::RemoteAccess200, dir);
}
void TInstallApp::ImportRemoteAccess250(const std::string& dir) {
  ImportMailboxKind(MailboxKind::RemoteAccess250, dir);
}
void TInstallApp::ImportProboard(const std::string& dir) { ImportMailboxKind(MailboxKind::Proboard, dir); }
void TInstallApp::ImportEzycom110(const std::string& dir) { ImportMailboxKind(MailboxKind::Ezycom110, dir); }
void TInstallApp::ImportEzycom120(const std::string& dir) { ImportMailboxKind(MailboxKind::Ezycom120, dir); }
void TInstallApp::ImportEzycom148(const std::string& dir) { ImportMailboxKind(MailboxKind::Ezycom148, dir); }

void TInstallApp::ImportFrontdoor(const std::string& dir) {
  OnTarget([&](TImportTarget& target) { TFrontdoorImporter(target, dir).Run(); });
}
void TInstallApp::ImportBinkley(const std::string& fileName) {
  // The :: prefix calls the free ImportBinkley rather than this member of the same name.
  OnTarget([&](TImportTarget& target) { ::ImportBinkley(target, fileName); });
}
void TInstallApp::ImportXenia(const std::string& fileName) {
  OnTarget([&](TImportTarget& target) { ::ImportXenia(target, fileName); });
}
void TInstallApp::ImportFMail100(const std::string& dir) {
  OnTarget([&](TImportTarget& target) { ImportFMail(target, dir, FMailVersion::V100g); });
}
void TInstallApp::ImportFMail122(const std::string& dir) {
  OnTarget([&](TImportTarget& target) { ImportFMail(target, dir, FMailVersion::V122); });
}
void TInstallApp::ImportFastEcho141(const std::string& dir) {
  OnTarget([&](TImportTarget& target) { ImportFastEcho(target, dir, FastEchoVersion::V141); });
}
void TInstallApp::ImportFastEcho145(const std::string& dir) {
  OnTarget([&](TImportTarget& target) { ImportFastEcho(target, dir, FastEchoVersion::V145); });
}
void TInstallApp::ImportFastEcho146(const std::string& dir) {
  OnTarget([&](TImportTarget& target) { ImportFastEcho(target, dir, FastEchoVersion::V146); });
}
void TInstallApp::ImportImail(const std::string& dir) {
  OnTarget([&](TImportTarget& target) { TImailImporter(target, dir).Run(); });
}
void TInstallApp::ImportGEcho(const std::string& dir) {
  OnTarget([&](TImportTarget& target) { TGEchoImporter(dir, target).Run(); });
}
void TInstallApp::ImportTMail(const std::string& fileName) {
  OnTarget([&](TImportTarget& target) { TTMailImporter(fileName, target).Run(); });
}
bool TInstallApp::Install(const std::string& dir) {
  bool installed = false;
  // The result of InstallSystem comes back only when OnTarget actually ran the step; without
  // Config it stays false.
  OnTarget([&](TImportTarget& target) { installed = InstallSystem(target, dir); });
  return installed;
}
