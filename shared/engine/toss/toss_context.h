#pragma once
// What the toss is handed by the run it belongs to: the settings it reads,
// the stores it works on, the run's counters it raises, and where it tells
// what happened (TTossNotices) and asks for what lies outside it
// (TTossOutlet). The settings and stores are the run's own, seen as they
// are at each use, so a task that changes one between tosses is followed.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "shared/config/uplink.h"
#include "shared/engine/writable_dirs.h"
#include "shared/engine/toss/toss_notices.h"
#include "shared/engine/toss/toss_outlet.h"
#include "support/znlib/nodeaddr.h"

class TAreaCollection;
class TGroupList;
class TLinkCollection;
class TMsgBase;
class TMsgIdSerials;
class TOpenFileBudget;

// What the toss counts for the run: inbound messages read, forwards written,
// netmails, duplicates and bad messages.
struct TTossCounters {
  uint32_t& imported;
  uint32_t& exported;
  uint32_t& netmails;
  uint32_t& dupes;
  uint32_t& bad;
};

struct TTossContext {
  // The areas and links of the run; null before they are read.
  std::unique_ptr<TAreaCollection>& areas;
  std::unique_ptr<TLinkCollection>& links;
  // The groups and uplinks; null until they are read (TTossOutlet).
  std::unique_ptr<TGroupList>& groups;
  std::unique_ptr<TUplinkList>& uplinks;
  // The netmail folder; null when it is not open.
  std::unique_ptr<TMsgBase>& netmailFolder;
  // The MSGID serials of the messages the toss writes.
  TMsgIdSerials& msgIdSerials;
  // The own addresses; the first is the main address.
  const std::vector<TNodeAddr>& ownAkas;
  // The directories link packets are written to.
  const std::string& outBound;
  const std::string& tmpOutBound;
  // Where the run keeps its own files: the home directory, and the work
  // path when one is set.
  const std::string& homeDir;
  const std::string& workPath;
  // The directories of the Hudson and the Ezycom base.
  const std::string& hudsonDir;
  const std::string& ezycomDir;
  // The inbound directories, by trust (toss/inbound_passes.h).
  const std::string& inBound;
  const std::string& unSecInBound;
  const std::string& localInbound;
  const std::string& tmpInbound;
  // The list of areas written by a toss; none is written without a name.
  const std::string& importLog;
  // The processor's flags (ProcessorFlag).
  const uint32_t& processorFlags;
  // How many days a message may be old before it is refused (0: any age).
  const uint16_t& dupeDays;
  // What the duplicate-check store keeps: days and messages per area (0:
  // no limit).
  const int32_t& dupeMaxSaveDays;
  const int32_t& dupeMaxSaveMsgs;
  // The run may take maxTime minutes (0: no limit) from runStart, seconds
  // since midnight.
  const uint16_t& maxTime;
  const int32_t& runStart;
  // Bytes that must stay free where the toss writes.
  const int32_t& minDiskSpace;
  // The files the run holds open (an inbound packet holds one while it is
  // tossed), at most maxFilesOpen, and the buffer size of the messages it
  // makes.
  TOpenFileBudget& openFiles;
  const uint16_t& maxFilesOpen;
  const int32_t& msgBufSize;
  TTossCounters counters;
  // When the last toss started, seconds since midnight.
  int32_t& tossStart;
  // Set while a toss batches the link packets: they are synced with each
  // batch rather than one by one.
  bool& batchedLinkPackets;
  // The directories the run found it cannot write, each reported once.
  TWritableDirs& writableDirs;
  // The number of the forward being written, which a link packet keeps with
  // it until it is flushed (-1: none).
  int64_t& forwardMark;
  // Set when the run is to end after the current packet.
  bool& aborted;
  TTossNotices& notices;
  TTossOutlet& outlet;
};
