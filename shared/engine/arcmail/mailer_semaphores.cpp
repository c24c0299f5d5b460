/*
 * Looks up and writes the flag files the mail processor shares with the mailer and the
 * bulletin-board program. NodeBusy picks the lookup for the configured mailer through
 * BusySemaphore and logs what it found. MailerRescan writes the configured mailer's rescan flag
 * through guarded writes, and MailboxUserOnline looks for the RemoteAccess busy file. None keeps
 * state between calls; each reads only the settings handed in and the file system.
 */
#include "shared/engine/arcmail/mailer_semaphores.h"

#include <string>

#include "platform/dir_listing.h"
#include "platform/file_system.h"
#include "shared/config/mailer_types.h"
#include "shared/config/main_config.h"
#include "shared/config/outbound_names.h"
#include "shared/fileio/base_globals.h"
#include "shared/fileio/message_proc.h"
#include "shared/fileio/planted_file.h"
#include "support/znlib/znstring.h"

namespace {

// RemoteAccess 2.0x and 2.50.
constexpr uint16_t kRemoteAccess = 1;
constexpr uint16_t kRemoteAccess250 = 6;

// The first file of dir matching mask; '' when none (or without a directory).
std::string FirstMatch(const std::string& dir, const std::string& mask) {
  // An unset directory yields '' without listing anything.
  if (dir.empty()) return "";
  for (const platform::FileInfo& entry : platform::ListDirectory(dir + mask))
    if (!entry.isDirectory) return dir + entry.name;
  return "";
}

// Returns the path of the file that marks the mailer busy with addr, or '' when there is none or
// the mailer has no busy files.
std::string BusySemaphore(const TNodeAddr& addr, const TMainConfig& settings) {
  switch (settings.MailerType) {
    case MailerKind::Binkley:
    case MailerKind::McMail:
    case MailerKind::Xenia: {
      const std::string name = BusyFileName(settings.OutBound, settings.MainZone(), addr);
      // A busy file counts only when it exists and RemoveStaleBusyFile does not remove it.
      return platform::PathExists(name) && !RemoveStaleBusyFile(name) ? name : "";
    }
    case MailerKind::Frontdoor:
    case MailerKind::TMail:
    case MailerKind::TMailBinkleyMode: {
      // The mask is the hex text of STRCRC over the address text, such as "2:240/100", followed by
      // ".*", so any extension matches.
      const std::string mask =
          znstring::HEXL(znstring::STRCRC(znstring::ADDRTOADDRSTR(addr))) + ".*";
      std::string found = FirstMatch(settings.MailerPath, mask);
      // The mailer's own directory is searched first, and the semaphore directory only when that
      // finds nothing.
      if (found.empty()) found = FirstMatch(settings.SemaphorePath, mask);
      return found;
    }
    default:
      return "";
  }
}

// The semaphore folder is the mailer's too: a link or file another user
// put in a flag's place is named, not written through.
void CreateEmpty(const std::string& name) {
  if (platform::WriteWholeFileGuarded(name, "") != 0) fileutil::ReportPlantedFile(name, "geschrieben", true);
}

}  // namespace

bool NodeBusy(const TNodeAddr& addr, const TMainConfig& settings) {
  // A zone of 0 returns at once, before any file is looked up.
  if (addr.Zone == 0) return false;
  const std::string semaphore = BusySemaphore(addr, settings);
  if (semaphore.empty()) return false;
  if (DebugMode) MessageProc(0, "Mailer BUSY erkannt, Semaphore " + semaphore, 1);
  MessageProc(0, "Node " + znstring::ADDRTOADDRSTR(addr) + " ist online", 2);
  return true;
}

void MailerRescan(const TMainConfig& settings) {
  const std::string& dir = settings.SemaphorePath;
  switch (settings.MailerType) {
    case MailerKind::InterMail:
      CreateEmpty(dir + "IMRESCAN.NOW");
      break;
    case MailerKind::Frontdoor:
      CreateEmpty(dir + "FDRESCAN.NOW");
      break;
    case MailerKind::McMail:
      CreateEmpty(dir + "MCMSCAN.ALL");
      break;
    case MailerKind::Xenia:
      // Xenia's flag is touched rather than written empty, and a refused touch is reported with
      // false where CreateEmpty passes true.
      if (platform::TouchFileGuarded(dir + "xmrescan.flg") != 0)
        fileutil::ReportPlantedFile(dir + "xmrescan.flg", "geschrieben", false);
      break;
    default:
      break;
  }
}

bool MailboxUserOnline(const TMainConfig& settings) {
  // Only the two RemoteAccess types have a busy file to look for; every other type reports no
  // user.
  if (settings.MailboxType != kRemoteAccess && settings.MailboxType != kRemoteAccess250) return false;
  return !FirstMatch(settings.SemaphorePath, "rabusy.*").empty() ||
         !FirstMatch(settings.MailBoxPath, "rabusy.*").empty();
}
