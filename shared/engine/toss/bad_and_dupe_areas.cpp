#include "shared/engine/toss/bad_and_dupe_areas.h"

#include <cctype>

#include "shared/config/area_collection.h"
#include "shared/config/language_table.h"
#include "shared/config/open_file_budget.h"
#include "shared/config/processor_flags.h"
#include "shared/engine/report/status_screen.h"
#include "shared/engine/toss/pending_tosses.h"
#include "shared/engine/toss/toss_notices.h"
#include "shared/fileio/base_globals.h"
#include "shared/fileio/message_proc.h"
#include "shared/msgbase/mem_msg.h"

namespace {

constexpr TMsgAttr kClearedOnFiling =
    MsgAttr::Local | MsgAttr::Read | MsgAttr::Sent | MsgAttr::Scanned;

const char* const kOrigArea = "\x01ORIGAREA:";

std::string AreaTagOf(TMemMsg& msg) {
  std::string tag;
  msg.GetAreaTag(tag);
  return tag;
}

}  // namespace

TBadAndDupeAreas::TBadAndDupeAreas(std::unique_ptr<TAreaCollection>& areas, const uint32_t& processorFlags,
                                   const std::string& hudsonDir, const std::string& ezycomDir,
                                   uint32_t& badCount, uint32_t& dupeCount, TOpenFileBudget& openFiles,
                                   TPendingTosses& pending, TTossNotices& notices)
    : areas_(areas),
      processorFlags_(processorFlags),
      hudsonDir_(hudsonDir),
      ezycomDir_(ezycomDir),
      badCount_(badCount),
      dupeCount_(dupeCount),
      openFiles_(openFiles),
      pending_(pending),
      notices_(notices) {}

TArea* TBadAndDupeAreas::FirstOfKind(char kind, TArea*& cache) {
  if (!cache && areas_)
    for (const auto& area : areas_->Items)
      if (area->Rec.Typ == kind) {
        cache = area.get();
        break;
      }
  return cache;
}

TArea* TBadAndDupeAreas::BadArea() { return FirstOfKind(AreaKind::Bad, badArea_); }

TArea* TBadAndDupeAreas::DupeArea() { return FirstOfKind(AreaKind::Dupes, dupeArea_); }

void TBadAndDupeAreas::Forget(const TArea* area) {
  if (badArea_ == area) badArea_ = nullptr;
  if (dupeArea_ == area) dupeArea_ = nullptr;
}

void TBadAndDupeAreas::StartPacket(const std::string& sender) { sender_ = sender; }

uint32_t TBadAndDupeAreas::DupesOfSender() const {
  const auto found = dupesOfSender_.find(sender_);
  return found == dupesOfSender_.end() ? 0 : found->second;
}

bool TBadAndDupeAreas::TakeBoundPassed() {
  return DupesOfSender() > DupesKeptPerSender && boundReported_.insert(sender_).second;
}

TBadAndDupeAreas::TFiling TBadAndDupeAreas::MoveToDupe(TMemMsg& msg, int64_t packetAt, bool confirmed) {
  ++dupeCount_;
  notices_.UpdateStatus(StatusRow::Dupes, static_cast<int32_t>(dupeCount_));
  // Only a confirmed duplicate may be dropped: one that only shares a
  // checksum may be another message.
  if (++dupesOfSender_[sender_] > DupesKeptPerSender && confirmed) return TFiling::Dropped;
  if (confirmed && (processorFlags_ & ProcessorFlag::KillDupes)) {
    if (DebugMode) MessageProc(0, LangText(133), 1);
    return TFiling::Dropped;
  }
  TArea* dupes = DupeArea();
  if (!dupes) {
    notices_.AddSysopReport(LangText(30));
    return confirmed ? TFiling::Dropped : MoveToBad(msg, packetAt);
  }
  msg.SetAttr(kClearedOnFiling, false);
  const std::string tag = AreaTagOf(msg);
  if (!tag.empty()) msg.SetKludge(kOrigArea, tag);
  return File(*dupes, msg, packetAt);
}

TBadAndDupeAreas::TFiling TBadAndDupeAreas::File(TArea& area, TMemMsg& msg, int64_t packetAt) {
  // Its packet tossed again after a kill: the copy filed then stays the one.
  if (notices_.FiledBefore(area, msg)) return TFiling::Filed;
  const BoardDirs boards{hudsonDir_, ezycomDir_};
  TPendingTosses::Entry waiting;
  const bool written = packetAt >= 0 ? area.GatherMsg(msg, boards, openFiles_, waiting.ticket)
                                     : area.WriteMsg(msg, boards, openFiles_);
  if (written) {
    notices_.NoteWrittenPath(area.GetPath(boards));
  } else {
    MessageProc(-1, "Error: write to area " + area.Rec.Tag + ": " + area.WriteFailure, 4);
    notices_.NoteStoreFailure("");
  }
  // Gathered: stored only once its batch is written, which settling the
  // pending tosses checks; a lost batch keeps the packet from this message on.
  if (written && waiting.ticket >= 0) {
    waiting.area = &area;
    waiting.packetAt = packetAt;
    waiting.stored.From(msg);
    pending_.Add(std::move(waiting));
  }
  // The area stays open for the next message and closes with the others,
  // but an Ezycom board closes after each message as in any area.
  if (area.Rec.BaseTyp == MsgBaseType::Ezycom) area.CloseBase();
  return written ? TFiling::Filed : TFiling::Failed;
}

TBadAndDupeAreas::TFiling TBadAndDupeAreas::MoveToBad(TMemMsg& msg, int64_t packetAt) {
  ++badCount_;
  notices_.UpdateStatus(StatusRow::Bad, static_cast<int32_t>(badCount_));
  if (processorFlags_ & ProcessorFlag::KillBadMails) {
    if (DebugMode) MessageProc(0, "Badmsg gelöscht -> Kill Badmsg Flag", 1);
    return TFiling::Dropped;
  }
  TArea* bad = BadArea();
  if (!bad) {
    // Dropped, it would be lost with its packet: the packet is kept instead.
    const std::string cause = areas_ && !areas_->Items.empty()
                                  ? "kein Badarea angelegt"
                                  : "keine Areas (txrarea.ini fehlt oder ist nicht lesbar)";
    notices_.AddSysopReport(cause);
    notices_.NoteStoreFailure(cause);
    return TFiling::Failed;
  }
  TMemMsg copy(msg);
  if (!copy.HasBuffer()) {
    MessageProc(-1, LangText(31), 255);
    notices_.NoteStoreFailure("");
    return TFiling::Failed;
  }
  copy.SetAttr(kClearedOnFiling, false);
  const std::string tag = AreaTagOf(copy);
  if (copy.Header.MsgType == MsgType::Echomail && !tag.empty()) copy.SetKludge(kOrigArea, tag);
  const TFiling filed = File(*bad, copy, packetAt);
  // Written at once, the bad area closes after each message.
  if (packetAt < 0) bad->CloseBase();
  return filed;
}
