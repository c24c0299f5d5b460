/*
 * Turns a mailbox type into a concrete exporter, runs it, and reports each step through
 * MessageProc. ExportToMailbox checks the type range, shows the header, then builds the exporter
 * through CreateMailboxExporter. That function takes the directory from the main configuration or
 * from the mailbox program's environment variable. It rejects an exporter whose constructor
 * already set a bad Status. Export then runs over the areas, a bad Status afterwards is reported,
 * and the exporter is destroyed before the closing message. Each switch sends an unknown type to
 * nullptr or an early return.
 */
#include "programs/configurator/mailbox_dispatch.h"

#include "platform/environment.h"
#include "programs/configurator/concord_exporter.h"
#include "programs/configurator/ezycom_exporter.h"
#include "programs/configurator/maximus_exporter.h"
#include "programs/configurator/proboard_exporter.h"
#include "programs/configurator/remote_access_exporter.h"
#include "programs/configurator/telegade_exporter.h"
#include "shared/config/area_collection.h"
#include "shared/config/main_config.h"
#include "shared/fileio/message_proc.h"

namespace {

// Types 1 to 12 pass ExportToMailbox's range check. Type 12 has no case in NewExporter, so it ends
// in the no-exporter report; 13 and above return with nothing shown.
constexpr uint16_t kHighestType = 12;

// MailboxType::Telegade and unknown types get nullptr here. Without MailBoxPath they therefore get
// an empty directory.
const char* EnvironmentVariable(uint16_t type) {
  switch (type) {
    case MailboxType::Maximus: return "MAX";
    case MailboxType::Proboard200:
    case MailboxType::Proboard212:
    case MailboxType::Proboard215: return "PB";
    case MailboxType::RemoteAccess200:
    case MailboxType::RemoteAccess250: return "RA";
    case MailboxType::Ezycom110:
    case MailboxType::Ezycom120:
    case MailboxType::Ezycom148: return "EZY";
    case MailboxType::Concord: return "CONCORD";
    default: return nullptr;
  }
}

// The configured mailbox path, else the directory of the program the
// mailbox's environment variable names.
std::string MailboxDirFor(uint16_t type, const TMainConfig* settings) {
  if (settings && !settings->MailBoxPath.empty()) return settings->MailBoxPath;
  const char* variable = EnvironmentVariable(type);
  if (!variable) return "";
  const std::string value = platform::GetEnvironmentVariable(variable);
  // The directory is the text up to and including the last '/', '\' or ':', with '/' appended. A
  // value such as /bbs/max/max.prm gives /bbs/max/, and a value with no separator gives the empty
  // string.
  const size_t cut = value.find_last_of("/\\:");
  if (cut == std::string::npos) return "";
  return value.substr(0, cut) + "/";
}

std::unique_ptr<TMailboxExporter> NewExporter(uint16_t type, const std::string& dir,
                                              const std::string& hudsonDir) {
  // Proboard212 and Proboard215 share one exporter class. Only TConcordExporter also receives the
  // Hudson directory.
  switch (type) {
    case MailboxType::Maximus: return std::make_unique<TMaximusExporter>(dir);
    case MailboxType::Proboard200: return std::make_unique<TProboard200Exporter>(dir);
    case MailboxType::Proboard212:
    case MailboxType::Proboard215: return std::make_unique<TProboard212Exporter>(dir);
    case MailboxType::RemoteAccess200: return std::make_unique<TRemoteAccess200Exporter>(dir);
    case MailboxType::RemoteAccess250: return std::make_unique<TRemoteAccess250Exporter>(dir);
    case MailboxType::Ezycom110: return std::make_unique<TEzycom110Exporter>(dir);
    case MailboxType::Ezycom120: return std::make_unique<TEzycom120Exporter>(dir);
    case MailboxType::Ezycom148: return std::make_unique<TEzycom148Exporter>(dir);
    case MailboxType::Concord: return std::make_unique<TConcordExporter>(dir, hudsonDir);
    case MailboxType::Telegade: return std::make_unique<TTelegadeExporter>(dir);
    default: return nullptr;
  }
}

}  // namespace

std::string MailboxStatusText(int16_t status) {
  switch (status) {
    case MailboxStatus::NoConfigPath: return "Mailbox export: Pfad zur Mailbox nicht angegeben";
    case MailboxStatus::ConfigNotFound: return "Mailbox export: Mailbox Configurations Files nicht gefunden";
    case MailboxStatus::WrongVersion: return "Mailbox export: falsche Mailboxversion eingestellt";
    case MailboxStatus::UserOnline: return "Mailbox export: User ist online, kein export";
    case MailboxStatus::WriteError: return "Mailbox export: Datei Schreib Fehler aufgetreten";
    case MailboxStatus::BackupFailed: return "Mailbox export: Backup der Mailbox Config fehlgeschlagen";
    // Codes without a text of their own are shown by number, for example 100 becomes
    // "…Fehlernummer 100".
    default: return "Mailbox export: Fehler aufgetreten, Fehlernummer " + std::to_string(status);
  }
}

void ShowExportHeader(uint16_t type) {
  const char* target = nullptr;
  switch (type) {
    case MailboxType::Proboard200: target = "Proboard 2.00"; break;
    case MailboxType::Proboard212: target = "Proboard 2.12"; break;
    case MailboxType::Proboard215: target = "Proboard 2.15"; break;
    case MailboxType::RemoteAccess200: target = "Remote Access 2.0x"; break;
    case MailboxType::RemoteAccess250: target = "Remote Access 2.50"; break;
    case MailboxType::Ezycom110:
    case MailboxType::Ezycom120:
    case MailboxType::Ezycom148: target = "Ezycom"; break;
    case MailboxType::Concord: target = "Concord 0.01"; break;
    case MailboxType::Telegade: target = "Telegade 3.10"; break;
    case MailboxType::Maximus: target = "Maximus 3.0"; break;
    default: return;
  }
  MessageProc(0, std::string("Messageareas nach ") + target + " exportieren", 4);
  // Only MailboxType::Maximus adds the note that its areas go to a separate control file.
  if (type != MailboxType::Maximus) return;
  MessageProc(0, "Die Areaeinstellungen werden in eine extra Ctl Datei geschrieben,", 0);
  MessageProc(0, "die in Maximus eingebunden werden kann -> siehe MAX.CTL/MSGAREA.CTL", 0);
  MessageProc(0, "", 0);
  MessageProc(0, "Tavrix erstellt eine  TXRMAREA.CTL", 0);
}

std::unique_ptr<TMailboxExporter> CreateMailboxExporter(uint16_t type, const TMainConfig* settings) {
  std::unique_ptr<TMailboxExporter> exporter =
      NewExporter(type, MailboxDirFor(type, settings), settings ? settings->HMBPath : "");
  if (!exporter) {
    MessageProc(-1, "keine Exportroutinen fuer Mailboxtyp gefunden", 4);
    return nullptr;
  }
  // The constructor reports its own checks through Status. A missing file, a wrong version or a
  // user online therefore stops here, before anything is exported.
  if (exporter->Status == MailboxStatus::Ok) return exporter;
  MessageProc(-1, MailboxStatusText(exporter->Status), 4);
  return nullptr;
}

void ExportToMailbox(uint16_t type, const TMainConfig* settings, const TAreaCollection* areas) {
  if (type == MailboxType::None || type > kHighestType) return;
  ShowExportHeader(type);
  std::unique_ptr<TMailboxExporter> exporter = CreateMailboxExporter(type, settings);
  if (!exporter) return;
  exporter->Export(areas);
  // A failed write is told, not only undone.
  if (exporter->Status != MailboxStatus::Ok) MessageProc(-1, MailboxStatusText(exporter->Status), 4);
  // The exporter is destroyed before the closing report, so its teardown on the files is finished
  // by then. The closing message follows even after a reported write failure.
  exporter.reset();
  MessageProc(0, "Mailbox Export beendet", 0);
}
