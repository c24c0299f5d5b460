#include "shared/engine/scan/scan_area.h"

#include <algorithm>
#include <memory>

#include "platform/file_read_ahead.h"
#include "platform/file_system.h"
#include "shared/config/area.h"
#include "shared/config/area_collection.h"
#include "shared/config/area_letters.h"
#include "shared/config/language_table.h"
#include "shared/config/open_file_budget.h"
#include "shared/engine/scan/local_export.h"
#include "shared/engine/scan/scan_marks.h"
#include "shared/engine/scan/scan_outlet.h"
#include "shared/engine/scan/scan_selection.h"
#include "shared/fileio/base_globals.h"
#include "shared/fileio/message_proc.h"
#include "shared/msgbase/mem_msg.h"
#include "shared/msgbase/msgbase_factory.h"
#include "support/znlib/znstring.h"

namespace {

constexpr int kBaseHandles = 5;
constexpr int kHudsonHandles = 4;
// The files a base reads ahead of the scan's walk.
constexpr int kReadAheadHandles = platform::FileReadAhead::kDefaultWindow;

// The files of messages waiting for their marks may take half of what the
// budget has left, so the links' packets find room in the other half; never
// more than a scan has waiting: a batch in hand and one being synced.
uint16_t MarkHandleRoom(const TOpenFileBudget& openFiles, uint16_t maxFilesOpen) {
  const int left = std::max(0, maxFilesOpen - openFiles.Held());
  return static_cast<uint16_t>(std::min<int>(left / 2, 2 * TScanMarks::MaxWaiting));
}

}  // namespace

bool IsNetmailFolderArea(const TArea& area, MsgBaseType netmailBaseTyp, const std::string& netmailPath) {
  if (netmailPath.empty() || area.Rec.BaseTyp != netmailBaseTyp) return false;
  return platform::CanonicalPath(area.Rec.Path) == platform::CanonicalPath(netmailPath);
}

bool TAreaScan::Scan(TArea& area, int32_t first, int32_t last) {
  if (!AreaHasReceivers(area) || IsNetmailFolderArea(area, netmailBaseTyp_, netmailPath_)) return true;
  std::unique_ptr<TMsgBase> base = outlet_.OpenAreaBase(area);
  if (!base) return true;
  TMemMsg msg(msgBufSize_);
  if (!msg.HasBuffer()) {
    MessageProc(-1, LangText(31), 255);
    CloseMsgBase(base);
    return true;
  }
  openFiles_.Hold(kBaseHandles + kReadAheadHandles);
  const uint16_t markHandles = MarkHandleRoom(openFiles_, maxFilesOpen_);
  openFiles_.Hold(markHandles);
  MessageProc(20, "scanning..." + znstring::PAD(area.Rec.Tag, 40), 2);
  const uint8_t kind = MsgTypeOfAreaKind(area.Rec.Typ);
  const int64_t span = static_cast<int64_t>(last) - first + 1;

  std::unique_ptr<TScanMarks> marks = outlet_.NewMarks(markHandles);
  bool committed = true;
  base->ExpectWalkFrom(first);
  base->SeekMsg(first);
  for (int64_t visited = 0; base->Found() && visited < span; ++visited) {
    base->ReadMsg(&msg);
    const int32_t number = base->CurrentMsgNum();
    if (base->Status == MsgBaseStatus::Ok && !msg.IsDeletedOrScanned()) {
      const TMsgHeader stored = msg.Header;
      msg.SetType(kind);
      if (export_.Export(area, msg, false)) marks->Add(*base, number, stored);
      if (marks->Due()) committed = marks->Commit(*base) && committed;
    }
    base->SeekNext();
  }
  committed = marks->Finish(*base) && committed;
  marks.reset();

  CloseMsgBase(base);
  openFiles_.Release(kBaseHandles + kReadAheadHandles + markHandles);
  outlet_.CloseLinkPackets();
  return committed;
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
