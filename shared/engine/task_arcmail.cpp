// The ARCmail tasks of the task driver: UNZIP unpacks the bundles that
// arrived (arcmail/bundle_unpack.h), ZIP packs the packets waiting in the
// outbound into their links' bundles (arcmail/bundle_pack.h), CLEAN
// removes the empty bundles the mailer left from earlier days.
#include "platform/clock.h"
#include "platform/dir_listing.h"
#include "shared/config/arcmail_name.h"
#include "shared/config/language_table.h"
#include "shared/config/mailer_types.h"
#include "shared/engine/arcmail/bundle_pack.h"
#include "shared/engine/arcmail/bundle_unpack.h"
#include "shared/engine/task_driver.h"
#include "shared/fileio/base_globals.h"
#include "shared/fileio/file_paths.h"
#include "shared/fileio/file_transfer.h"
#include "shared/fileio/message_proc.h"
#include "support/znlib/datecache.h"
#include "support/znlib/znstring.h"

namespace {

// Only prints anything in debug mode.
void DebugLine(const std::string& text, int level) {
  if (DebugMode) MessageProc(0, text, level);
}

// False when the time cannot be converted, so a file of unknown date is kept. Whole calendar days
// are compared, so a file from late yesterday passes and one from early today does not.
bool BeforeToday(int64_t fileTime) {
  platform::LocalTime local;
  if (!platform::ToLocalTime(fileTime, local)) return false;
  return zndate::DMYTODATE(local.Day, local.Month, local.Year) < zndate::TODAY();
}

}  // namespace

void TTaskDriver::Unpack() {
  // Open link packets and area bases are closed before any bundle is unpacked.
  CloseLinkPackets(nullptr, 0);
  CloseAreaBases(nullptr, 0);
  MessageProc(0, "Unpack incoming ARCmail", 0);
  TBundleUnpack(arcmailContext_).UnpackInbound();
}

void TTaskDriver::Zip() {
  CloseLinkPackets(nullptr, 0);
  CloseAreaBases(nullptr, 0);
  // An outbound that is not set or not writable stops the task here, reported through
  // WritableDirs.
  if (!OutboundWritable()) return;
  auto packets = FindPackets(OutBound, nullptr);
  // FindPackets is handed the list found in OutBound and adds the temporary outbound's packets to
  // it.
  if (!TmpOutBound.empty()) packets = FindPackets(TmpOutBound, std::move(packets));
  // A null list is only mentioned in debug mode, while an empty one is always reported.
  if (!packets) {
    DebugLine("  Nothing to pack", 4);
    return;
  }
  if (packets->empty()) {
    MessageProc(0, "  Nothing found to pack", 4);
    return;
  }
  DebugLine("Start packing pkt file(s) (" + std::to_string(packets->size()) + ")", 4);
  TBundlePack(arcmailContext_).Pack(*packets);
}

void TTaskDriver::Clean() {
  MessageProc(0, LangText(201), 4);
  std::vector<std::string> dirs = {OutBound};
  // In BinkleyStyle, the directory of each AKA's outbound name is cleaned as well as OutBound.
  if (MailerStyle() == BinkleyStyle)
    for (const TNodeAddr& aka : AkaList)
      dirs.push_back(fileutil::AddBackslash(znstring::JUSTPATHNAME(OutboundName(aka, "", false))));
  for (const std::string& dir : dirs) {
    if (dir.empty()) continue;
    DebugLine(LangText(201) + " " + dir, 1);
    for (const char* code : ArcmailWeekdayCodes) {
      // Names whose extension is a weekday code plus one more character match. Only empty regular
      // files dated before today are erased.
      for (const auto& entry : platform::ListDirectory(dir + "*." + code + "?")) {
        if (!entry.isRegular || entry.size != 0 || !BeforeToday(entry.modifyTime)) continue;
        fileutil::EraseFile(dir + entry.name);
      }
    }
  }
}
