#pragma once
// TTossContextForTests: a toss context held in memory for the toss's unit
// tests, with settings a test sets as it likes and the notices kept to look
// at (TRecordedNotices).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "shared/config/area_collection.h"
#include "shared/config/open_file_budget.h"
#include "shared/engine/toss/toss_context.h"
#include "shared/engine/toss/toss_notices_for_tests.h"
#include "shared/msgbase/mem_msg.h"

struct TTossContextForTests {
  std::unique_ptr<TAreaCollection> areas = std::make_unique<TAreaCollection>();
  std::vector<TNodeAddr> ownAkas{{2, 240, 1, 0}};
  std::string outBound, tmpOutBound, homeDir, workPath, importLog;
  uint32_t processorFlags = 0;
  uint32_t imported = 0;
  uint16_t maxTime = 0;
  int32_t runStart = 0;
  int32_t minDiskSpace = 0;
  TOpenFileBudget openFiles;
  int32_t msgBufSize = kDefaultMsgBufSize;
  TRecordedNotices notices;
  const TTossContext context{areas,          ownAkas,  outBound, tmpOutBound, homeDir,      workPath,
                             importLog,      processorFlags, imported, maxTime, runStart, minDiskSpace,
                             openFiles,      msgBufSize,     notices};
};
