#include "shared/engine/scan/scan_area.h"

#include <algorithm>
#include <memory>

#include "platform/file_read_ahead.h"
#include "platform/file_system.h"
#include "platform/os_error.h"
#include "shared/config/area.h"
#include "shared/config/area_collection.h"
#include "shared/config/area_letters.h"
#include "shared/config/file_budget.h"
#include "shared/config/language_table.h"
#include "shared/config/open_file_budget.h"
#include "shared/engine/scan/local_export.h"
#include "shared/engine/scan/scan_marks.h"
#include "shared/engine/scan/scan_outlet.h"
#include "shared/engine/scan/scan_selection.h"
#include "shared/fileio/base_globals.h"
#include "shared/fileio/exit_level.h"
#include "shared/fileio/message_proc.h"
#include "shared/msgbase/mem_msg.h"
#include "shared/msgbase/msgbase_factory.h"
#include "support/znlib/znstring.h"

namespace {

constexpr int kBaseHandles = 5;
constexpr int kHudsonHandles = 4;
// What a scan holds open beyond its base, the files it reads ahead and
// those kept for marks: the message file in hand, the files the marks or
// the sync open on their threads, the folder's lock, and the short opens of
// a folder listing, the MSGID serial file and a netmail written.
constexpr int kScanOwnHandles = 1 + static_cast<int>(TScanMarks::LastMarkThreads) + 1 + 3;

// The open files a scan of one area shares out.
struct ScanHandles {
  uint16_t readAhead;  // for the walk's files read ahead, their folder's handle among them
  uint16_t marks;      // for files of messages waiting for their marks
};

// Of the files the run may still open (its budget, but never more than the
// process's own limit lets it), the base, the links' packets and what the
// scan holds anyway come first; the files read ahead take half of the
// rest, up to their window, and those waiting for marks half of what is
// left then, so the links' packets find room in the other half; never more
// than a scan has waiting: a batch in hand and one being synced. The marks'
// share is taken once, for all areas the batches go on through.
ScanHandles ShareHandles(const TOpenFileBudget& openFiles, uint16_t maxFilesOpen, const TArea& area) {
  const int limit = std::min<int>(maxFilesOpen, MaxFilesForLimit(platform::FileHandleLimit()));
  const int links = static_cast<int>(area.Links.size());
  const int left = std::max(0, limit - openFiles.Held() - kBaseHandles - links - kScanOwnHandles);
  const int readAhead = std::min<int>(left / 2, platform::FileReadAhead::kDefaultWindow + 1);
  const int marks = std::min<int>((left - readAhead) / 2, 2 * TScanMarks::Batch);
  return {static_cast<uint16_t>(readAhead), static_cast<uint16_t>(marks)};
}

}  // namespace

bool IsNetmailFolderArea(const TArea& area, MsgBaseType netmailBaseTyp, const std::string& netmailPath) {
  if (netmailPath.empty() || area.Rec.BaseTyp != netmailBaseTyp) return false;
  return platform::CanonicalPath(area.Rec.Path) == platform::CanonicalPath(netmailPath);
}

TAreaScan::~TAreaScan() = default;

bool TAreaScan::Scan(TArea& area, int32_t first, int32_t last) {
  const bool scanned = Walk(area, first, last, false, 0);
  return EndMarks() && scanned;
}

bool TAreaScan::ScanAreas(const std::vector<TArea*>& areas, const bool& aborted) {
  bool scanned = true;
  for (std::size_t i = 0; i < areas.size() && !aborted; ++i)
    scanned = Walk(*areas[i], 1, 65535, true, areas.size() - i - 1) && scanned;
  return HandOnMarks() && scanned;
}

bool TAreaScan::Walk(TArea& area, int32_t first, int32_t last, bool batchOn, std::size_t areasAfter) {
  if (!AreaHasReceivers(area) || IsNetmailFolderArea(area, netmailBaseTyp_, netmailPath_)) return true;
  const uint64_t shortages = platform::DescriptorShortages();
  std::unique_ptr<TMsgBase> base = outlet_.OpenAreaBase(area);
  if (!base) return !RanOutOfFiles(area, shortages);
  TMemMsg msg(msgBufSize_);
  if (!msg.HasBuffer()) {
    MessageProc(-1, LangText(31), 255);
    CloseMsgBase(base);
    return true;
  }
  // What is read is marked: no program may renumber the base in between.
  if (!base->HoldForWalk()) {
    CloseMsgBase(base);
    if (!RanOutOfFiles(area, shortages)) LeftUnscanned(area, "von einem anderen Programm belegt");
    return false;
  }
  const ScanHandles handles = ShareHandles(openFiles_, maxFilesOpen_, area);
  if (!marks_) {
    marks_ = outlet_.NewMarks(handles.marks);
    marksHandles_ = handles.marks;
    openFiles_.Hold(marksHandles_);
  }
  openFiles_.Hold(kBaseHandles + handles.readAhead);
  MessageProc(20, "scanning..." + znstring::PAD(area.Rec.Tag, 40), 2);
  const uint8_t kind = MsgTypeOfAreaKind(area.Rec.Typ);
  const int64_t span = static_cast<int64_t>(last) - first + 1;
  // Every message still to walk may need a MSGID serial, and so may those
  // of the areas after it, taken to hold as many as the areas walked so far
  // on average: their serials are then reserved in one step rather than in
  // growing blocks, each a flush. Of theirs at most two batches are counted
  // (what a scan has under way at once), so a guess far too high leaves few
  // serials unused.
  const int64_t inWalk = std::min<int64_t>(span, base->MsgCount());
  walkedMessages_ += inWalk;
  ++walkedAreas_;
  const int64_t later = std::min<int64_t>(static_cast<int64_t>(areasAfter) * walkedMessages_ / walkedAreas_,
                                          2 * static_cast<int64_t>(TScanMarks::Batch));

  bool committed = true;
  base->ExpectWalkFrom(first, handles.readAhead, readers_);
  base->SeekMsg(first);
  for (int64_t visited = 0; base->Found() && visited < span; ++visited) {
    base->ReadMsg(&msg);
    const int32_t number = base->CurrentMsgNum();
    if (base->Status == MsgBaseStatus::Ok && !msg.IsDeletedOrScanned()) {
      const TMsgHeader stored = msg.Header;
      msg.SetType(kind);
      export_.ExpectMessages(std::max<int64_t>(inWalk - visited, 0) + later);
      if (export_.Export(area, msg, false)) marks_->Add(*base, number, stored);
      if (marks_->Due()) committed = marks_->Commit(*base) && committed;
    }
    base->SeekNext();
  }
  export_.ExpectMessages(0);
  // The files read ahead are let go; the base, and with it its hold on the
  // folder, stays until its messages are marked.
  base->ExpectWalkFrom(first, 0, {});
  openFiles_.Release(handles.readAhead);
  // Marks through the base, or no room for the next area beside the bases
  // waiting for their marks, end the batch here.
  if (!batchOn || marks_->NeedsBase() || !RoomForAnotherArea(area)) committed = marks_->Finish(*base) && committed;
  // The marks may be made after this scan is gone (HandOnMarks).
  std::shared_ptr<TMsgBase> held(std::move(base));
  marks_->ReleaseWhenMarked([&openFiles = openFiles_, held] {
    held->Close();
    openFiles.Release(kBaseHandles);
  });
  return !RanOutOfFiles(area, shortages) && committed;
}

bool TAreaScan::RoomForAnotherArea(const TArea& area) const {
  const int limit = std::min<int>(maxFilesOpen_, MaxFilesForLimit(platform::FileHandleLimit()));
  const int links = static_cast<int>(area.Links.size());
  const int left = limit - openFiles_.Held() - kBaseHandles - links - kScanOwnHandles;
  return left >= 2 * static_cast<int>(platform::FileReadAhead::kDefaultWindow + 1);
}

bool TAreaScan::EndMarks() {
  if (!marks_) return true;
  // Bases whose marks go through them ended their batch with their walk.
  const bool marked = marks_->Finish();
  marks_.reset();
  openFiles_.Release(marksHandles_);
  marksHandles_ = 0;
  outlet_.CloseLinkPackets();
  return marked;
}

bool TAreaScan::HandOnMarks() {
  if (!marks_) return true;
  const bool synced = marks_->EndWalk();
  marks_->ReleaseWhenMarked([&openFiles = openFiles_, handles = marksHandles_] { openFiles.Release(handles); });
  marksHandles_ = 0;
  outlet_.MarkOn(std::move(marks_));
  outlet_.CloseLinkPackets();
  return synced;
}

bool TAreaScan::RanOutOfFiles(const TArea& area, uint64_t shortagesBefore) {
  if (platform::DescriptorShortages() == shortagesBefore) return false;
  LeftUnscanned(area, "zu viele Dateien offen (opened=" + std::to_string(openFiles_.Held()) + ")");
  return true;
}

void TAreaScan::LeftUnscanned(const TArea& area, const std::string& cause) {
  // Whatever was not sent and marked goes out with a later scan; the run
  // must not end as one that did its work.
  const std::string text = "Fehler: Scan von " + area.Rec.Tag + " (" + area.Rec.Path + "): " + cause +
                           ", nicht Exportiertes folgt mit dem naechsten Scan";
  MessageProc(-1, text, 4);
  outlet_.Report(text);
  ExitLevel |= ExitBit::Failed;
}

void TAreaScan::ScanHudsonBoards(const TAreaCollection& areas, const std::string& hmbPath, const bool& aborted) {
  if (hmbPath.empty()) return;
  TMemMsg msg(msgBufSize_);
  if (!msg.HasBuffer()) {
    MessageProc(-1, LangText(31), 255);
    return;
  }
  std::unique_ptr<TMsgBase> base = OpenMsgBase(MsgBaseType::Hudson, hmbPath, 0);
  if (!base) return;
  openFiles_.Hold(kHudsonHandles);
  for (const auto& item : areas.Items) {
    if (aborted) break;
    TArea* area = item.get();
    if (area->Rec.BaseTyp != MsgBaseType::Hudson || area->Rec.Nr == 0 || !AreaHasReceivers(*area)) continue;
    base->SetBoard(area->Rec.Nr);
    MessageProc(0, "scanning..." + area->Rec.Tag, 2);
    const uint8_t kind = MsgTypeOfAreaKind(area->Rec.Typ);
    // Hudson marks go through the base: no file of a message to hold open.
    std::unique_ptr<TScanMarks> marks = outlet_.NewMarks(0);
    for (base->SeekMsg(1); base->Found(); base->SeekNext()) {
      base->ReadMsg(&msg);
      const int32_t number = base->CurrentMsgNum();
      if (base->Status != MsgBaseStatus::Ok || msg.IsDeletedOrScanned()) continue;
      const TMsgHeader stored = msg.Header;
      msg.SetType(kind);
      if (export_.Export(*area, msg, false)) marks->Add(*base, number, stored);
      if (marks->Due()) marks->Commit(*base);
    }
    marks->Finish(*base);
    outlet_.CloseLinkPackets();
  }
  CloseMsgBase(base);
  openFiles_.Release(kHudsonHandles);
}
