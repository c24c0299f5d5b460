/*
 * Prepares and sends messages written on this system. LocalMsgAka picks the address to send under,
 * and CompleteLocalMsg sets the origin, the MSGID and the TID. TLocalExport::Export reports the
 * export, completes the message and dispatches by the area's kind letter: echomail goes to the
 * outlet's links, and netmail goes to ExportNetmail, which stores a readdressed copy in the
 * outlet's netmail folder. Every new MSGID draws on the run's shared TMsgIdSerials.
 */
#include "shared/engine/scan/local_export.h"

#include "shared/config/area.h"
#include "shared/config/area_letters.h"
#include "shared/config/best_aka.h"
#include "shared/config/language_table.h"
#include "shared/engine/scan/scan_outlet.h"
#include "shared/fileio/base_globals.h"
#include "shared/fileio/exit_level.h"
#include "shared/fileio/message_proc.h"
#include "shared/msgbase/mem_msg.h"
#include "shared/msgbase/msgbase.h"
#include "shared/msgbase/msgid_serial.h"
#include "support/znlib/znstring.h"

namespace {

// Kludge names include the leading 0x01 byte, as the message text carries them.
constexpr std::string_view kMsgId = "\x01MSGID:";
constexpr std::string_view kTid = "\x01TID:";

// value starts empty, so only a non-empty MSGID value counts as present.
bool HasMsgId(TMemMsg& msg) {
  std::string value;
  msg.GetKludge(kMsgId, value);
  return !value.empty();
}

}  // namespace

TNodeAddr LocalMsgAka(const TArea& area, const std::vector<TNodeAddr>& akas) {
  // A zone of 0 marks an area without its own address; with no akas at all, that zero address is
  // returned as it is.
  if (area.Rec.MainAka.Zone != 0 || akas.empty()) return area.Rec.MainAka;
  return akas.front();
}

std::string TidValue() { return ProgName + " " + ProgVersion; }

void CompleteLocalMsg(const TArea& area, const TNodeAddr& aka, TMemMsg& msg, TMsgIdSerials& serials) {
  if (area.TestFlag(AreaFlag::CorrectAka)) {
    // SetOrig comes before SetMsgId because a new MSGID starts with the origin address, as the
    // tests check.
    if (msg.Header.OrigAddr != aka) {
      msg.SetOrig(aka);
      msg.SetMsgId(serials);
      if (DebugMode) MessageProc(0, "Aka in gescannter Msg überschrieben", 1);
    } else if (!HasMsgId(msg)) {
      msg.SetMsgId(serials);
      if (DebugMode) MessageProc(0, "lokale Msg ohne MsgID, ergaenzt", 1);
    }
  } else {
    // Without CorrectAka, an existing MSGID is kept even when a zone-0 origin is replaced.
    if (msg.Header.OrigAddr.Zone == 0) msg.SetOrig(aka);
    if (!HasMsgId(msg)) msg.SetMsgId(serials);
  }
  // SetKludge replaces an existing TID instead of adding a second one.
  msg.SetKludge(kTid, TidValue());
}

bool TLocalExport::Export(TArea& area, TMemMsg& msg, bool fromList) {
  const std::string& tag = area.Rec.Tag;
  if (fromList)
    MessageProc(0, LangText(272) + tag, 4);
  else
    MessageProc(20, LangText(272) + znstring::PAD(tag, 40), 4);
  // The same aka serves both the origin update and the echomail Origin line.
  const TNodeAddr aka = LocalMsgAka(area, akas_);
  CompleteLocalMsg(area, aka, msg, serials_);

  // Upper makes the kind letter case-insensitive; the message is completed before this, even for
  // kinds that send nothing.
  switch (Upper(area.Rec.Typ)) {
    case AreaKind::Local:
    case AreaKind::Bad:
    case AreaKind::Dupes:
      return false;
    case AreaKind::Netmail:
      msg.SetType(MsgType::Netmail);
      // Only list-driven scans count netmails into netmails_.
      if (fromList) ++netmails_;
      return ExportNetmail(area, msg);
    case AreaKind::Echomail:
      msg.SetArea(tag);
      msg.AddOrigin(area.Rec.Origin, aka);
      break;
    // Any other kind gets the AREA line but no Origin line.
    default:
      msg.SetArea(tag);
      break;
  }
  const bool written = outlet_.SendToLinks(area, msg);
  MessageProc(0, "  - export Echomail " + (fromList ? tag + " " : std::string()) + "von: " +
                     msg.GetFrom(), 2);
  // A link whose packet did not take it gets a held copy when the batch
  // ends; where none can be held, the message stays unmarked and the next
  // scan sends it again, to the others a second time, rather than never to
  // that link.
  return written;
}

void TLocalExport::ExpectMessages(int64_t count) { serials_.ExpectIssues(count); }

bool TLocalExport::ExportNetmail(TArea& area, TMemMsg& msg) {
  TMsgBase* folder = outlet_.NetmailFolder();
  if (!folder) return false;
  TMemMsg copy(msg);
  // A copy without a buffer is reported with code -1 and is not stored.
  if (!copy.HasBuffer()) {
    MessageProc(-1, LangText(31), 255);
    return false;
  }
  copy.SetType(MsgType::Netmail);

  const TNodeAddr areaAka = LocalMsgAka(area, akas_);
  const TNodeAddr written = copy.Header.OrigAddr;
  TNodeAddr orig = written;
  // For example, written 0:240/100 takes the area's 2:240/100. Written 21:1/5 to 21:1/9, with the
  // area in zone 2, takes what FindBestAka picks for the destination, and a failed search or a
  // zone-0 result falls back to the area's address.
  if (written.Zone == 0 || written.Zone == areaAka.Zone) {
    orig = areaAka;
  } else if (!FindBestAka(akas_, copy.Header.DestAddr, orig) || orig.Zone == 0) {
    orig = areaAka;
  }
  // A message that leaves under another address than it was written with
  // needs a MSGID of that address.
  const bool newMsgId = orig != written;

  const std::string report = "  - export Netmail von: " + copy.GetFrom();
  MessageProc(0, report, 2);
  copy.SetOrig(orig);
  std::string msgId;
  copy.GetKludge("\x01MSGID:", msgId);
  // A missing MSGID is added even when the address stayed the same.
  if (msgId.empty() || newMsgId) copy.SetMsgId(serials_);
  copy.SetIntl();
  copy.SetKludge("\x01PID:", ProgName + " v" + ProgVersion);
  copy.SetAttr(MsgAttr::Local | MsgAttr::Private, true);
  // Read, Sent and Scanned are cleared on the copy, while KillSent follows killSentNM_.
  copy.SetAttr(MsgAttr::Read | MsgAttr::Sent | MsgAttr::Scanned, false);
  copy.SetAttr(MsgAttr::KillSent, killSentNM_);

  outlet_.CopyingNetmail(*folder, copy);
  // Status is cleared first so the check after WriteMsg reflects only this write.
  folder->ClearStatus();
  folder->WriteMsg(&copy);
  const bool stored = folder->Status == MsgBaseStatus::Ok;
  if (stored) {
    // A stored copy sets the netmail bit in the exit level and notes the folder path as written.
    ExitLevel |= ExitBit::Netmail;
    outlet_.NoteWritten(netmailPath_);
  }
  MessageProc(0, report, 2);
  return stored;
}
