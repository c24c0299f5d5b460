#pragma once
// What the toss is handed by the run it belongs to: the settings it reads
// and where it tells what happened. The settings are the run's own, seen
// as they are at each use, so a task that changes one between tosses is
// followed.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "shared/engine/toss/toss_notices.h"
#include "support/znlib/nodeaddr.h"

class TAreaCollection;
class TOpenFileBudget;

struct TTossContext {
  // The areas of the run; null before they are read.
  const std::unique_ptr<TAreaCollection>& areas;
  // The own addresses; the first is the main address.
  const std::vector<TNodeAddr>& ownAkas;
  // The directories link packets are written to.
  const std::string& outBound;
  const std::string& tmpOutBound;
  // Where the run keeps its own files: the home directory, and the work
  // path when one is set.
  const std::string& homeDir;
  const std::string& workPath;
  // The list of areas written by a toss; none is written without a name.
  const std::string& importLog;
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
  // The files the run holds open (an inbound packet holds one while it is
  // tossed) and the buffer size of the messages it makes.
  TOpenFileBudget& openFiles;
  const int32_t& msgBufSize;
  TTossNotices& notices;
};
