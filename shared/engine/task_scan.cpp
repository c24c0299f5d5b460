// The SCAN task: new local messages of every area, or of what the
// bulletin-board programs listed, are exported. The Hudson base keeps all
// boards in one set of files, so it is opened once and walked board by board.
#include <vector>

#include "shared/config/area.h"
#include "shared/config/area_letters.h"
#include "shared/fileio/base_globals.h"
#include "shared/config/language_table.h"
#include "shared/fileio/message_proc.h"
#include "shared/config/processor_flags.h"
#include "shared/fileio/program_arguments.h"
#include "shared/engine/scan/local_export.h"
#include "shared/engine/scan/scan_marks.h"
#include "shared/engine/scan/scan_selection.h"
#include "shared/engine/task_driver.h"
#include "shared/engine/toss/held_forwards.h"
#include "shared/msgbase/mem_msg.h"
#include "shared/msgbase/msgbase_factory.h"
#include "shared/fileio/command_switch.h"
#include "support/znlib/znstring.h"

namespace {

constexpr int kHudsonHandles = 4;

}  // namespace

void TTaskDriver::Scan() {
  WriteLog(LogKind::Befehl, nullptr, nullptr, "SCAN");
  MessageProc(1, LangText(271), 4);
  TMemMsg msg(MsgBufSize);
  if (!msg.HasBuffer()) {
    MessageProc(-1, LangText(31), 255);
    return;
  }
  // Copies a full outbound could not take in an earlier scan go out first,
  // where there is room now.
  THeldForwards::OfRun(WorkPath, HomeDir, MsgBufSize).SendOut(TmpOutBound.empty() ? OutBound : TmpOutBound);
  const uint16_t mask = ScanFormatMask(ProgramArguments());
  std::string value;
  if (TestFlag(ProcessorFlag::UseEchoMailBBS) && !fileutil::FindSwitch("ALL", value)) {
    ScanByLists();
    CloseLinkPackets(nullptr, 0);
    return;
  }
  if (mask & ScanFormat::Hudson && AreaList) {
    TLocalExport exporter = LocalExport();
    AreaScan(exporter).ScanHudsonBoards(*AreaList, HMBPath, Aborted);
  }
  if (!AreaList || (mask & ~ScanFormat::Hudson) == 0) return;
  std::vector<TArea*> selected;
  for (const auto& area : AreaList->Items)
    if (AreaSelectedForScan(*area, mask)) selected.push_back(area.get());
  ScanAreas(selected);
  CloseLinkPackets(nullptr, 0);
}
