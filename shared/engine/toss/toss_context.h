#pragma once
// What the toss is handed by the run it belongs to: the settings it reads
// and where it tells what happened. The settings are the run's own, seen
// as they are at each use, so a task that changes one between tosses is
// followed.
#include <cstdint>
#include <string>
#include <vector>

#include "shared/engine/toss/toss_notices.h"
#include "support/znlib/nodeaddr.h"

struct TTossContext {
  // The own addresses; the first is the main address.
  const std::vector<TNodeAddr>& ownAkas;
  // The directories link packets are written to.
  const std::string& outBound;
  const std::string& tmpOutBound;
  // The processor's flags (ProcessorFlag).
  const uint32_t& processorFlags;
  // Inbound messages read by this run so far.
  const uint32_t& imported;
  // The run may take maxTime minutes (0: no limit) from runStart, seconds
  // since midnight.
  const uint16_t& maxTime;
  const int32_t& runStart;
  // Bytes that must stay free where the toss writes.
  const int32_t& minDiskSpace;
  TTossNotices& notices;
};
