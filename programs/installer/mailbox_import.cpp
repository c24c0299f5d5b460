/*
 * Imports a bulletin-board program's configuration into an import target. ReaderFor builds the
 * reader for the configured kind, and each reader opens its files in its constructor.
 * ImportMailbox then checks the reader's Error before touching the target. After that it sets
 * MailboxType and runs TakePaths, TakeAlias, TakeAkas and TakeMultiline in that order. Only an
 * Ezycom reader goes on to import links and areas. Empty answers from a reader leave the target's
 * values as they were.
 */
#include "programs/installer/mailbox_import.h"

#include <memory>

#include "platform/file_system.h"
#include "programs/installer/console_line.h"
#include "programs/installer/ezycom_reader.h"
#include "programs/installer/import_target.h"
#include "programs/installer/proboard_reader.h"
#include "programs/installer/remote_access_reader.h"
#include "shared/config/main_config.h"
#include "shared/config/own_addresses.h"
#include "shared/config/processor_flags.h"
#include "shared/fileio/file_util.h"
#include "shared/fileio/message_proc.h"
#include "support/znlib/znstring.h"

namespace {

constexpr size_t kPathCapacity = 79;
constexpr size_t kNetmailPathCapacity = 255;

// Each kind maps to its reader class and version. An unknown kind gives no reader.
std::unique_ptr<TMailboxConfigReader> ReaderFor(uint16_t kind, const std::string& dir) {
  switch (kind) {
    case MailboxKind::RemoteAccess200:
      return std::make_unique<TRemoteAccessReader>(dir, kRa200Version);
    case MailboxKind::RemoteAccess250:
      return std::make_unique<TRemoteAccessReader>(dir, kRa250Version);
    case MailboxKind::Proboard:
      return std::make_unique<TProboardReader>(dir);
    case MailboxKind::Ezycom110:
      return std::make_unique<TEzycomReader>(dir, kEzycom110);
    case MailboxKind::Ezycom120:
      return std::make_unique<TEzycomReader>(dir, kEzycom120);
    case MailboxKind::Ezycom148:
      return std::make_unique<TEzycomReader>(dir, kEzycom148);
    default:
      return nullptr;
  }
}

}  // namespace

std::string ImportMailbox(TImportTarget& config, uint16_t kind, const std::string& dir) {
  std::unique_ptr<TMailboxConfigReader> reader = ReaderFor(kind, dir);
  // An unknown kind returns '' having changed nothing.
  if (!reader) return "";
  // Returning before MailboxType is set leaves the target untouched when the reader failed.
  if (reader->Error != MailboxReaderError::Ok) return reader->ErrorText();
  config.Settings.MailboxType = kind;
  TakePaths(config, *reader);
  TakeAlias(config, *reader);
  TakeAkas(config, *reader);
  TakeMultiline(config, *reader);
  // Only the Ezycom reader imports links and areas, so the cast picks it out.
  if (auto* ezycom = dynamic_cast<TEzycomReader*>(reader.get())) ezycom->ImportAreasLinks(config);
  return "";
}

void TakePaths(TImportTarget& config, const TMailboxConfigReader& reader) {
  const std::string mailbox = reader.MailboxPath();
  // An empty answer keeps the existing path. A longer one is cut to 79 characters.
  if (!mailbox.empty()) config.Settings.MailBoxPath = mailbox.substr(0, kPathCapacity);
  const std::string hudson = reader.HudsonPath();
  if (!hudson.empty()) config.Settings.HMBPath = hudson.substr(0, kPathCapacity);
  const std::string ezycom = reader.EzyMsgBasePath();
  if (!ezycom.empty()) config.Settings.EzyMsgBase = ezycom.substr(0, kPathCapacity);
  const std::string netmail = reader.NetmailPath();
  // A netmail directory also sets the netmail base type to Fido MSG.
  if (!netmail.empty()) {
    config.Settings.NetmailPath = netmail.substr(0, kNetmailPathCapacity);
    config.Settings.NetmailBaseTyp = MsgBaseType::FidoMsg;
  }
}

void TakeAlias(TImportTarget& config, const TMailboxConfigReader& reader) {
  const std::string sysop = reader.SysopName();
  const std::string fileName = config.HomeDir + "txralias.cfg";
  // The alias file is created only when it does not exist yet. A later import with another sysop
  // name therefore keeps the first one.
  if (sysop.empty() || fileutil::FileExists(fileName)) return;
  // A failed write is reported, and the import continues.
  if (platform::WriteWholeFile(fileName, sysop + "\n") != 0)
    MessageProc(-1, "kann " + fileName + " nicht schreiben", 4);
}

void TakeAkas(TImportTarget& config, const TMailboxConfigReader& reader) {
  MessageProc(0, "prüfe/übernehme AKAs", 4);
  TNodeAddr addr{};
  // Indices run from 1 until the reader reports no more. An address already among the own AKAs is
  // skipped, so a duplicate in the reader is added once and printed once as " +address".
  for (int i = 1; reader.GetAka(i, addr); ++i) {
    if (IsOwnAka(config.Settings.AkaList, addr)) continue;
    AddAka(config.Settings.AkaList, addr);
    ConsoleLine(" +" + znstring::ADDRTOADDRSTR(addr));
  }
}

void TakeMultiline(TImportTarget& config, const TMailboxConfigReader& reader) {
  // The flag follows the reader both ways. Only switching it on is reported.
  config.Settings.SetFlag(ProcessorFlag::Multiline, reader.IsMultiline());
  if (config.Settings.TestFlag(ProcessorFlag::Multiline))
    MessageProc(0, "setze Multiline/Multitasker-Flag", 4);
}
