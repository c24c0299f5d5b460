#pragma once
// What the toss is handed by the run it belongs to, each member set by
// name: the settings it reads, the stores it works on, the run's counters
// it raises, and where it tells what happened (TTossNotices) and asks for
// what lies outside it (TTossOutlet). The settings and stores are the run's own, seen as they
// are at each use, so a task that changes one between tosses is followed.
#include <cstdint>
#include <memory>
#include <string>

#include "shared/config/main_config.h"
#include "shared/config/uplink.h"
#include "shared/engine/writable_dirs.h"
#include "shared/engine/written_paths.h"
#include "shared/engine/toss/toss_notices.h"
#include "shared/engine/toss/toss_outlet.h"

class TAreaCollection;
class TExportToLinks;
class TGroupList;
class TLinkCollection;
class TMsgBase;
class TMsgIdSerials;
class TOpenFileBudget;
class TExportWatcher;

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
  // The settings of tavrix.ini: the own addresses (the first is the main
  // address), the directories link packets are written to and packets come
  // in through (by trust, toss/inbound_passes.h), the work path, the
  // Hudson and Ezycom directories, the list of areas written by a toss
  // (ImportLog; none is written without a name), the processor's flags,
  // the duplicate check's days and store limits, the run's time limit
  // (MaxTime minutes from runStart, 0: none), the bytes that must stay free
  // (MinDiskSpace), the open-file cap and the buffer size of the messages
  // the toss makes. Handed whole, so no setting can be handed in the place
  // of another.
  const TMainConfig& settings;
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
  // Where the run keeps its own files.
  const std::string& homeDir;
  // When the run started, seconds since midnight.
  const int32_t& runStart;
  // The files the run holds open (an inbound packet holds one while it is
  // tossed).
  TOpenFileBudget& openFiles;
  TTossCounters counters;
  // When the last toss started, seconds since midnight.
  int32_t& tossStart;
  // Set while a toss batches the link packets: they are synced with each
  // batch rather than one by one.
  bool& batchedLinkPackets;
  // The directories the run found it cannot write, each reported once.
  TWritableDirs& writableDirs;
  // What the run wrote since it last went to the disk.
  TWrittenPaths& writtenPaths;
  // The number of the forward being written, which a link packet keeps with
  // it until it is flushed (-1: none).
  int64_t& forwardMark;
  // Told of each link's packet opened before a message goes in (null: no
  // one is); the toss sets it to its record while it tosses.
  TExportWatcher*& exportWatcher;
  // Set when the run is to end after the current packet.
  bool& aborted;
  // The export of a message to the links of its area, the one the scan
  // uses as well.
  TExportToLinks& linkExport;
  TTossNotices& notices;
  TTossOutlet& outlet;
};
