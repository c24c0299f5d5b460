#include "shared/engine/scan/scan_area.h"

#include <memory>

#include "platform/file_system.h"
#include "shared/config/area.h"
#include "shared/config/area_collection.h"
#include "shared/config/area_letters.h"
#include "shared/config/language_table.h"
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
  openFiles_.Hold(kBaseHandles);
  MessageProc(20, "scanning..." + znstring::PAD(area.Rec.Tag, 40), 2);
  const uint8_t kind = MsgTypeOfAreaKind(area.Rec.Typ);
  const int64_t span = static_cast<int64_t>(last) - first + 1;

  std::unique_ptr<TScanMarks> marks = outlet_.NewMarks();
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

  CloseMsgBase(base);
  openFiles_.Release(kBaseHandles);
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
    std::unique_ptr<TScanMarks> marks = outlet_.NewMarks();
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
