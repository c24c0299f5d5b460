/*
 * Runs the configuration program's window mode. The constructor installs the menu bar, the hint
 * status line and the log window, redirects the global MessageProc and editorDialog hooks, and
 * builds the TCfgEditor; the destructor puts both hooks back once the editor is gone. Every
 * command event passes through HandleEvent, which first broadcasts cmReportText with no text and
 * then hands the command to DoCommand, a switch onto dialogs, editors and exports. Writes to
 * stores run inside SaveUnderLock, with a message box when another task holds the lock. F1 is
 * caught in GetEvent to open the help file.
 */
#include "programs/configurator/config_app.h"

#include <vector>

#include "platform/free_memory.h"
#include "programs/configurator/config_commands.h"
#include "programs/configurator/config_menu.h"
#include "programs/configurator/aka_dialog.h"
#include "programs/configurator/editor_entries.h"
#include "programs/configurator/flag_dialogs.h"
#include "programs/configurator/help_window.h"
#include "programs/configurator/limits_dialog.h"
#include "programs/configurator/list_exports.h"
#include "programs/configurator/mailer_mailbox_dialog.h"
#include "programs/configurator/packer_dialog.h"
#include "programs/configurator/path_dialogs.h"
#include "programs/configurator/ezycom_exporter.h"
#include "programs/configurator/hint_status_line.h"
#include "programs/configurator/locked_save.h"
#include "programs/configurator/mailbox_dispatch.h"
#include "programs/configurator/memory_estimate.h"
#include "programs/configurator/routing_answer.h"
#include "shared/config/ini_store.h"
#include "shared/config/processor_flags.h"
#include "shared/config/shipped_files.h"
#include "ui/button.h"
#include "ui/dialog.h"
#include "ui/message_box.h"
#include "ui/static_text.h"

using namespace ui;

namespace {

// Reports a save that was refused because the lock was held; the text names the file concerned.
void Busy(const char* text) { MessageBox(text, mfError | mfOKButton); }

// What another program wrote to a store while the lists were open is in the
// file now, though not yet in the lists shown.
void TellTaken(const std::string& fileName, const TOthersChanges& taken) {
  // An empty set shows nothing, so a save with no outside changes stays silent.
  if (taken.Empty()) return;
  MessageBox(inistore::OthersChangesText(fileName, taken) + "\rTXRCFG2 neu starten, um es hier zu sehen",
             mfInformation | mfOKButton);
}

// Gives the first line of the start-failure box. A state with no text of its own shows its number
// instead.
std::string InitStatusText(InitState status) {
  switch (status) {
    case InitState::Fatal: return "Fehler bei Initialisierung aufgetreten";
    case InitState::Locked: return "Tavrix auf anderer Line aktiv\rspeichern von Daten kann zu Fehlern führen";
    case InitState::NoNetmailFolder: return "kein Netmail Folder";
    default: return "undefinierter Initialisierungs- Fehler, Status " + std::to_string(static_cast<int16_t>(status));
  }
}

}  // namespace

// Receivers of the broadcast get a pointer to a local copy, never to the caller's string. Without
// a running application, nothing is broadcast and only errors reach the log sink. The level is
// ignored.
void ShowMessage(int code, const std::string& text, int /*level*/) {
  if (TApplication::application) {
    std::string copy = text;
    Message(TApplication::application->desktop, evBroadcast, cmReportText, &copy);
  }
  if (code < 0) WriteToLogSink(LogReport::Error, text);
}

TConfigApp::TConfigApp(TScreen& screen, TEventSource& events) : TApplication(screen, events) {
  SetMenuBar(ConfigMenus());
  SetStatusLine(std::make_unique<THintStatusLine>(StatusLineBounds(), [this] {
    return Config ? Config->MailboxType : uint16_t{0};
  }));
  // The previous hook is kept so the destructor can restore it.
  savedMessageProc_ = MessageProc;
  MessageProc = ShowMessage;
  // A changed file in an editor window asks Yes/No/Cancel before it closes.
  savedEditorDialog_ = editorDialog;
  editorDialog = StandardEditorDialog;
  LogWindow = desktop->Add(std::make_unique<TLogWindow>(TRect(2, 15, 78, 23)));
  // The box that says the start failed names why: the errors reported on the way.
  std::vector<std::string> startErrors;
  // The lambda captures a local vector. MessageProc is therefore set back to ShowMessage right
  // after the editor is built, before startErrors goes out of scope.
  MessageProc = [&startErrors](int code, const std::string& text, int level) {
    if (code < 0) startErrors.push_back(text);
    ShowMessage(code, text, level);
  };
  Config = std::make_unique<TCfgEditor>();
  MessageProc = ShowMessage;
  if (Config->InitStatus != InitState::Ok) {
    std::string text = InitStatusText(Config->InitStatus);
    // At most three collected errors follow the status text, each after a '\r' like the other box
    // texts.
    constexpr size_t kShownErrors = 3;
    for (size_t i = 0; i < startErrors.size() && i < kShownErrors; ++i) text += "\r" + startErrors[i];
    // A non-empty UnsafeConfig text replaces the whole message, including the collected errors.
    MessageBox(Config->UnsafeConfig.empty() ? text : Config->UnsafeConfig, mfError | mfOKButton);
    // The state is cleared after it is shown, so the problem is reported only once.
    Config->InitStatus = InitState::Ok;
  }
}

TConfigApp::~TConfigApp() {
  Config.reset();
  MessageProc = savedMessageProc_;
  editorDialog = savedEditorDialog_;
}

bool TConfigApp::GetEvent(TEvent& event) {
  if (!TApplication::GetEvent(event)) return false;
  // F1 is handled here, before any view gets the event. The help source is looked up among the
  // shipped files. When none is found, the index path is still derived from TXRCFG.hlp in the
  // program directory. Without Config, both directories are empty strings.
  if (event.what == evCommand && event.command == cmHelp) {
    Message(desktop, evBroadcast, cmReportText, nullptr);
    const std::string programDir = Config ? Config->ProgramDir : "";
    const std::string source = FindShippedFile(programDir, "TXRCFG.hlp");
    const std::string index = CompiledFileDir(source.empty() ? programDir + "TXRCFG.hlp" : source,
                                              Config ? Config->HomeDir : "") +
                              "TXRCFG.idx";
    ShowHelp("Tavrix Hilfe", source, index, GetHelpCtx());
    // The event is cleared so it is not handled again as an ordinary command.
    ClearEvent(event);
  }
  return true;
}

void TConfigApp::HandleEvent(TEvent& event) {
  if (event.what == evCommand) {
    // The empty broadcast goes out before the command runs, so any report the command makes comes
    // after it.
    Message(desktop, evBroadcast, cmReportText, nullptr);
    // Only commands that DoCommand knows are cleared; any other command goes on to
    // TApplication::HandleEvent.
    if (DoCommand(event.command)) ClearEvent(event);
  }
  TApplication::HandleEvent(event);
}

bool TConfigApp::Valid(uint16_t command) {
  // Only cmQuit is checked here; every other command goes straight to the base class.
  if (command == cmQuit && !QuitAccepted()) return false;
  return TApplication::Valid(command);
}

bool TConfigApp::QuitAccepted() {
  // Without the editor or without unsaved stores, there is nothing to lose.
  if (!Config || !Config->HasUnsavedStores()) return true;
  // The changed stores are saved on the way out, under the lock.
  if (Config->Lock(true)) {
    Config->Lock(false);
    return true;
  }
  // Only Yes ends the program; No, or closing the box, keeps it running.
  return MessageBox("anderer Task verwendet TXRAREA/TXRLINK.INI,\rÄnderungen verwerfen und beenden?",
                    mfWarning | mfYesButton | mfNoButton) == cmYes;
}

bool TConfigApp::DoCommand(uint16_t command) {
  // Without the configuration object no command runs, and every command falls through to the base
  // handler.
  if (!Config) return false;
  switch (command) {
    case CfgCmd::MemoryEstimate: ShowMemoryEstimate(); break;
    // this-> and :: keep the members apart from the free functions of the same name, as with
    // ExportToMailbox.
    case CfgCmd::TestRouting: this->TestRouting(); break;
    case CfgCmd::ResetAreaStatistics: ResetAreaCounters(); break;
    case CfgCmd::RelinkAreas: this->RelinkAreas(); break;
    case CfgCmd::SaveAll: this->SaveAll(); break;
    case CfgCmd::SaveAreas: this->SaveAreas(); break;
    case CfgCmd::SaveLinks: this->SaveLinks(); break;
    case CfgCmd::LinkDefaults: EditLinkDefaults(); break;
    case CfgCmd::ExportToMailbox: this->ExportToMailbox(); break;
    case CfgCmd::ImportSquishCfg: ImportSquish(); break;
    case CfgCmd::ImportEzycomBoards: ImportEzycomBoardNumbers(*Config, Config->AreaList.get()); break;
    // The editors.
    case CfgCmd::GroupSetup: ::GroupSetup(*this); break;
    case CfgCmd::AliasSetup: ::AliasSetup(*this); break;
    case CfgCmd::UplinkManager: ::UplinkManager(*this); break;
    case CfgCmd::LinkEdit: ::LinkEdit(*this); break;
    case CfgCmd::GlobalLinkEdit: GlobalLinkChange(*this); break;
    case CfgCmd::AreaEdit: ::AreaEdit(*this); break;
    case CfgCmd::GlobalAreaEdit: ::GlobalAreaEdit(*this, false); break;
    case CfgCmd::RoutingSetup: ::RoutingSetup(*this); break;
    case CfgCmd::DropNoTrafficAreas: ::DropNoTrafficAreas(*this); break;
    case CfgCmd::DropZeroLinkAreas: ::DropZeroLinkAreas(*this); break;
    case CfgCmd::ImportAreasBbs: ::ImportAreasBbs(*this); break;
    case CfgCmd::ImportAreaDescriptions: ::ImportAreaDescriptions(*this); break;
    case CfgCmd::ImportRuleFileList: ::ImportRuleFileList(*this); break;
    // Settings.
    case CfgCmd::AkaSetup: ::AkaSetup(*this); break;
    case CfgCmd::TosserFlags: TosserFlagsDialog(*this); break;
    case CfgCmd::DirectorySetup: ::DirectorySetup(*this); break;
    case CfgCmd::InOutboundSetup: ::InOutboundSetup(*this); break;
    case CfgCmd::PackerSetup: ::PackerSetup(*this, GenericPackers); break;
    case CfgCmd::MailerMailbox: MailerMailboxDialog(*this); break;
    case CfgCmd::Limits: LimitsDialog(*this); break;
    case CfgCmd::AreaMgrSetup: ::AreaMgrSetup(*this); break;
    // Lists.
    case CfgCmd::AutoExportSetup: AutoExportDialog(*this); break;
    case CfgCmd::ExportAreasBbs: ::ExportAreasBbs(*this); break;
    case CfgCmd::ExportAreaTagList: ::ExportAreaTagList(*this); break;
    case CfgCmd::UserAreaListExport: ::UserAreaListExport(*this); break;
    case CfgCmd::ExportOrderedAreaList: ::ExportOrderedAreaList(*this); break;
    case CfgCmd::EchoStatistics: EchoStatisticsMenu(*this); break;
    case CfgCmd::LinkStatistics: LinkStatisticsMenu(*this); break;
    case CfgCmd::ExportZeroLinkEchos: ::ExportZeroLinkEchos(*this); break;
    case CfgCmd::ExportNoTrafficEchos: ::ExportNoTrafficEchos(*this); break;
    case CfgCmd::ExportTimEdCfg: ::ExportTimEdCfg(*this); break;
    case CfgCmd::ExportGoldEdCfg: ::ExportGoldEdCfg(*this); break;
    case CfgCmd::ExportGoldEd25Cfg: ::ExportGoldEd25Cfg(*this); break;
    case CfgCmd::ExportSquishCfg: ::ExportSquishCfg(*this); break;
    case CfgCmd::ExportPasswordList: ::ExportPasswordList(*this); break;
    case CfgCmd::ExportRuleFileList: ::ExportRuleFileList(*this); break;
    // An unknown command returns false, so HandleEvent leaves the event uncleared.
    default: return false;
  }
  return true;
}

void TConfigApp::ShowMemoryEstimate() {
  const bool crc = Config->TestFlag(ProcessorFlag::CRCDupeCheck);
  // The store is loaded only under the lock, so a toss never finds its
  // file held by this program.
  TDupeStoreFigures dupes;
  SaveUnderLock(*Config, [&] { dupes = MeasureDupeStore(Config->HomeDir + "txrdupe.txr"); });
  const std::vector<std::string> lines =
      MemoryEstimateLines(*Config, platform::FreeMemoryKilobytes(), dupes, crc);
  auto dialog = std::make_unique<TDialog>(TRect(10, 5, 54, 20), "Abschätzung Speicherbedarf");
  // Each line takes one row from row 2 down. Empty lines add no text but still take their row,
  // which leaves the gaps between the groups.
  int y = 2;
  for (const std::string& line : lines) {
    if (!line.empty()) dialog->Add(std::make_unique<TStaticText>(TRect(2, y, 42, y + 1), line));
    ++y;
  }
  dialog->Add(std::make_unique<TButton>(TRect(17, 12, 27, 14), "O~K~", cmOK, bfDefault));
  ExecuteDialog(std::move(dialog));
}

void TConfigApp::TestRouting() {
  std::string typed;
  // Cancel leaves without routing. Any text typed, even text that is no address, is passed to
  // RouteTestAnswer.
  if (InputBox("Test Netmail Routing", "Empfaenger Nodenummer", typed, 64) == cmCancel) return;
  MessageBox(RouteTestAnswer(*Config, typed), mfConfirmation | mfOKButton);
}

void TConfigApp::ResetAreaCounters() {
  // Only OK resets the counters; Cancel or closing the box leaves them as they are.
  if (MessageBox("wirklich alle Zähler auf 0 setzen ?", mfConfirmation | mfOKCancel) != cmOK) return;
  Config->ResetAreaStatistics();
}

void TConfigApp::RelinkAreas() {
  switch (MessageBox("Relink Msg an alle Links =YES\r           nur an Uplinks=NO",
                     mfConfirmation | mfYesNoCancel)) {
    // Yes means all links, so Relink gets false; No means uplinks only and passes true.
    case cmYes: Config->Relink(false); break;
    case cmNo: Config->Relink(true); break;
    default: break;
  }
}

void TConfigApp::SaveAll() {
  // The main settings, zip and group files are written under the same lock as both stores. Each
  // list is saved only if it is loaded.
  const std::string linkIni = Config->HomeDir + "txrlink.ini", areaIni = Config->HomeDir + "txrarea.ini";
  TOthersChanges linksTaken, areasTaken;
  if (!SaveUnderLock(*Config, [&] {
        Config->WriteIni();
        Config->WriteZipIni();
        Config->WriteGroupIni();
        if (Config->LinkList) linksTaken = Config->LinkList->SaveIni(linkIni);
        if (Config->AreaList) areasTaken = Config->AreaList->SaveIni(areaIni);
      }))
    Busy("anderer Task verwendet LINK/AREA.INI");
  // The outside changes are reported after the lock message, once for each store.
  TellTaken(linkIni, linksTaken);
  TellTaken(areaIni, areasTaken);
}

void TConfigApp::SaveAreas() {
  // With no area list loaded there is nothing to save, and no message is shown.
  if (!Config->AreaList) return;
  const std::string areaIni = Config->HomeDir + "txrarea.ini";
  TOthersChanges taken;
  if (!SaveUnderLock(*Config, [&] { taken = Config->AreaList->SaveIni(areaIni); }))
    Busy("anderer Task verwendet TXRAREA.INI");
  TellTaken(areaIni, taken);
}

void TConfigApp::SaveLinks() {
  if (!Config->LinkList) return;
  const std::string linkIni = Config->HomeDir + "txrlink.ini";
  TOthersChanges taken;
  if (!SaveUnderLock(*Config, [&] { taken = Config->LinkList->SaveIni(linkIni); }))
    Busy("anderer Task verwendet TXRLINK.INI");
  TellTaken(linkIni, taken);
}

void TConfigApp::EditLinkDefaults() {
  // The defaults are reloaded before editing; when none exist, an empty TLink is edited instead.
  Config->LoadLinkDefaults();
  if (!Config->LinkDefaults) Config->LinkDefaults = std::make_unique<TLink>();
  // Anything other than OK leaves without saving.
  if (EditLink(*this, *Config->LinkDefaults) != cmOK) return;
  if (!SaveUnderLock(*Config, [&] { Config->WriteLinkDefaults(); })) Busy("anderer Task verwendet TXRLNK00.INI");
}

void TConfigApp::ExportToMailbox() {
  // With no mailbox type set, the export is refused with a notice.
  if (Config->MailboxType == MailboxType::None) {
    MessageBox("Es ist keine Mailbox konfiguriert", mfInformation | mfOKButton);
    return;
  }
  ::ExportToMailbox(Config->MailboxType, Config.get(), Config->AreaList.get());
}

void TConfigApp::ImportSquish() {
  // squish.cfg is offered as the default; whatever the user types replaces it.
  std::string fileName = "squish.cfg";
  if (InputBox("Squish Area Cfg importieren", "Pfad+Dateiname", fileName, 64) == cmCancel) return;
  ImportSquishCfg(*this, fileName);
}
