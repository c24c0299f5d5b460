// Scanning one area's base for new local messages and sending them out.
#include "platform/file_system.h"
#include "shared/config/area.h"
#include "shared/config/area_letters.h"
#include "shared/config/language_table.h"
#include "shared/config/processor_flags.h"
#include "shared/fileio/exit_level.h"
#include "shared/engine/local_export.h"
#include "shared/engine/mail_engine.h"
#include "shared/engine/scan_marks.h"
#include "shared/engine/scan_selection.h"
#include "shared/fileio/base_globals.h"
#include "shared/fileio/message_proc.h"
#include "shared/msgbase/mem_msg.h"
#include "shared/msgbase/msgbase_factory.h"
#include "support/znlib/znstring.h"

namespace {

// The number of files counted against the run's open-file budget while one area's base is open;
// ScanArea holds them after opening the base and releases them after closing it.
constexpr int kBaseHandles = 5;

}  // namespace

bool TMailEngine::IsNetmailFolderArea(const TArea& area) const {
  // An empty netmail path matches no area; otherwise the base letters are compared in any case and
  // the paths canonicalised, so "netmail" and "netmail/" name the same folder.
  if (NetmailPath.empty() || Upper(area.Rec.BaseTyp) != Upper(NetmailBaseTyp)) return false;
  return platform::CanonicalPath(area.Rec.Path) == platform::CanonicalPath(NetmailPath);
}

bool TMailEngine::ScanArea(TArea* area, int32_t first, int32_t last) {
  // Nothing to scan counts as success: a null area, one without receivers, or the netmail folder
  // itself, whose messages would otherwise be copied into the same folder.
  if (!area || !AreaHasReceivers(*area) || IsNetmailFolderArea(*area)) return true;
  std::unique_ptr<TMsgBase> base = OpenAreaBase(area);
  if (!base) return true;
  TMemMsg msg(MsgBufSize);
  if (!msg.HasBuffer()) {
    MessageProc(-1, LangText(31), 255);
    CloseMsgBase(base);
    return true;
  }
  OpenFiles.Hold(kBaseHandles);
  MessageProc(20, "scanning..." + znstring::PAD(area->Rec.Tag, 40), 2);
  const uint8_t kind = MsgTypeOfAreaKind(area->Rec.Typ);
  // Computed in 64 bits so that last - first + 1 cannot overflow an int32_t; a scan of 2..4 gives
  // 3, and the loop stops after reading that many messages.
  const int64_t span = static_cast<int64_t>(last) - first + 1;

  TScanMarks marks(*this);
  bool committed = true;
  base->SeekMsg(first);
  for (int64_t visited = 0; base->Found() && visited < span; ++visited) {
    base->ReadMsg(&msg);
    const int32_t number = base->CurrentMsgNum();
    // Messages that could not be read, and those already deleted or scanned, are passed over but
    // still count toward the span.
    if (base->Status == MsgBaseStatus::Ok && !msg.IsDeletedOrScanned()) {
      // The header is copied before SetType and the export change msg, because the mark writes
      // only the attributes back onto the header as it was read.
      const TMsgHeader stored = msg.Header;
      msg.SetType(kind);
      // A message is added only when its export succeeded; otherwise it stays unmarked and goes
      // out with the next scan.
      if (ExportLocalMsg(area, &msg, false)) marks.Add(*base, number, stored);
      // Commit is called before the && so it runs even after an earlier failure; the result only
      // accumulates into committed.
      if (marks.Full()) committed = marks.Commit(*base) && committed;
    }
    base->SeekNext();
  }
  // Finish runs before the base is closed, since marks made through the base need it open.
  committed = marks.Finish(*base) && committed;

  CloseMsgBase(base);
  OpenFiles.Release(kBaseHandles);
  CloseLinkPackets(nullptr, 0);
  return committed;
}

bool TMailEngine::ExportLocalMsg(TArea* area, TMemMsg* msg, bool fromList) {
  if (!area || !msg) return false;
  const std::string& tag = area->Rec.Tag;
  if (fromList)
    MessageProc(0, LangText(272) + tag, 4);
  else
    MessageProc(20, LangText(272) + znstring::PAD(tag, 40), 4);
  const TNodeAddr aka = LocalMsgAka(*area, AkaList);
  CompleteLocalMsg(*area, aka, *msg, MsgIdSerials);

  switch (Upper(area->Rec.Typ)) {
    case AreaKind::Local:
    case AreaKind::Bad:
    case AreaKind::Dupes:
      // These kinds send nothing, so the message is never added and never marked.
      return false;
    case AreaKind::Netmail:
      msg->SetType(MsgType::Netmail);
      if (fromList) ++Netmails;
      return ExportNetmail(area, msg);
    case AreaKind::Echomail:
      msg->SetArea(tag);
      // Only echomail gets an origin line, under the area's local aka; other kinds that fall to
      // the default carry just the area tag.
      msg->AddOrigin(area->Rec.Origin, aka);
      break;
    default:
      msg->SetArea(tag);
      break;
  }
  PrepareForLinks(area, msg, nullptr);
  // The result is false when any link's write failed, so the message is not added to the marks.
  const bool written = WriteToLinks(area, msg, nullptr);
  MessageProc(0, "  - export Echomail " + (fromList ? tag + " " : std::string()) + "von: " +
                     msg->GetFrom(), 2);
  // One link's failed write (reported) leaves the message unmarked: the
  // next scan sends it again, to the others a second time, rather than
  // never to that link.
  return written;
}

bool TMailEngine::ExportNetmail(TArea* area, TMemMsg* msg) {
  TMsgBase* folder = NetmailFolder();
  if (!folder || !area || !msg) return false;
  // The folder gets a copy, so the changes below to the origin, MSGID and attributes leave the
  // message the scan read untouched.
  TMemMsg copy(*msg);
  if (!copy.HasBuffer()) {
    MessageProc(-1, LangText(31), 255);
    return false;
  }
  copy.SetType(MsgType::Netmail);

  const TNodeAddr areaAka = LocalMsgAka(*area, AkaList);
  const TNodeAddr written = copy.Header.OrigAddr;
  TNodeAddr orig = written;
  // A message written without a zone, or in the area's own zone, leaves under the area's aka. For
  // another zone, the best aka for the destination is used, falling back to the area's aka when
  // none is found or it has zone 0.
  if (written.Zone == 0 || written.Zone == areaAka.Zone) {
    orig = areaAka;
  } else if (!FindBestAka(copy.Header.DestAddr, orig) || orig.Zone == 0) {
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
  if (msgId.empty() || newMsgId) copy.SetMsgId(MsgIdSerials);
  copy.SetIntl();
  copy.SetKludge("\x01PID:", ProgName + " v" + ProgVersion);
  copy.SetAttr(MsgAttr::Local | MsgAttr::Private, true);
  // The copy is cleared of Read, Sent and Scanned, whatever the original held, so it arrives in
  // the folder as a new message to send.
  copy.SetAttr(MsgAttr::Read | MsgAttr::Sent | MsgAttr::Scanned, false);
  copy.SetAttr(MsgAttr::KillSent, TestFlag(ProcessorFlag::KillSentNM));

  // A status left over from an earlier operation would otherwise make this write look failed.
  folder->ClearStatus();
  folder->WriteMsg(&copy);
  const bool stored = folder->Status == MsgBaseStatus::Ok;
  if (stored) {
    ExitLevel |= ExitBit::Netmail;
    // The folder path is noted so it is synced before the source message is marked Scanned.
    NoteWrittenPath(NetmailPath);
  }
  MessageProc(0, report, 2);
  return stored;
}
