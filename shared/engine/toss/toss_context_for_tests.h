#pragma once
// TTossContextForTests: a toss context held in memory for the toss's unit
// tests, with settings a test sets as it likes and the notices kept to look
// at (TRecordedNotices).
#include <cstdint>
#include <string>
#include <vector>

#include "shared/engine/toss/toss_context.h"
#include "shared/engine/toss/toss_notices_for_tests.h"

struct TTossContextForTests {
  std::vector<TNodeAddr> ownAkas{{2, 240, 1, 0}};
  std::string outBound, tmpOutBound;
  uint32_t processorFlags = 0;
  uint32_t imported = 0;
  uint16_t maxTime = 0;
  int32_t runStart = 0;
  int32_t minDiskSpace = 0;
  TRecordedNotices notices;
  const TTossContext context{ownAkas, outBound, tmpOutBound, processorFlags, imported,
                             maxTime, runStart, minDiskSpace, notices};
};
