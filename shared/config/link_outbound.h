#pragma once
// What a link needs from the node to write its outbound packets
// (LinkPacketOut) and to pack and hand over its ARCmail bundles
// (LinkArcmailOut). Both are views: the references point at the owner's
// own members, and they are built per call and never kept.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "support/znlib/nodeaddr.h"

class TLink;
class TMemMsg;
class TMsgBase;
class TMsgIdSerials;
class TOpenFileBudget;

// Gives open files back when the open-file budget is used up and a link is
// about to open its packet.
class TFileReclaimer {
 public:
  // Frees handles held elsewhere, never the opening link's own packet.
  virtual void FreeFilesFor(const TLink& opening) = 0;

 protected:
  ~TFileReclaimer() = default;
};

// Told where a scan's exports go before their bytes do: the scan records
// what its batch adds to the links' packets and the netmail folder, so the
// next run can take that back after a kill.
class TExportWatcher {
 public:
  // The link opened its packet at path to write a message at offset at
  // (behind its last complete message); created: it made the packet for it.
  virtual void Writing(const std::string& path, int64_t at, bool created) = 0;
  // The copy of a local netmail, its MSGID set, goes into the netmail folder.
  virtual void CopyingNetmail(TMsgBase& folder, TMemMsg& copy) = 0;

 protected:
  ~TExportWatcher() = default;
};

struct LinkPacketOut {
  // Where a new packet is created.
  const std::string& Dir;
  // A packet this long is closed for packing (the link's own limit goes
  // first); 0: no limit.
  int32_t MaxPktSize;
  // The open-file budget: the open packet holds its file in OpenFiles until
  // it closes; when MaxFilesOpen are held before a packet opens, the
  // reclaimer gives handles back.
  uint16_t MaxFilesOpen;
  TOpenFileBudget& OpenFiles;
  TFileReclaimer& Reclaimer;
  // Batched: the toss writes in batches, syncs the outbound itself and
  // flushes the packets at the end of a batch, so a closed packet needs no
  // fsync. Buffered: a scan buffers the packets as a batched toss does.
  bool Batched;
  bool Buffered;
  // Number of the message being forwarded in its batch (-1: none).
  int64_t ForwardMark;
  // The numbers new packets are named with.
  TMsgIdSerials& PacketNames;
  // Set when no packet could be made: the run must stop.
  bool& Aborted;
  // Told of each packet opened before a message goes in; null: no one is.
  TExportWatcher* Watcher = nullptr;
};

struct LinkArcmailOut {
  // Binkley style: bundles are listed in the node's flow file; otherwise a
  // file-attach netmail announces them.
  bool FlowFiles;
  // The outbound and the main zone the outbound names are made from.
  const std::string& OutBound;
  uint16_t MainZone;
  // A bundle this long is not extended (the link's own limit goes first);
  // 0: no limit.
  int32_t MaxZipSize;
  // Days after which a link whose bundle was not fetched goes on hold; 0:
  // never.
  uint16_t HoldDays;
  // The own addresses, the first the main one: a new bundle is announced
  // from the one that fits the link best.
  const std::vector<TNodeAddr>& Akas;
  // The netmail folder while it is open; null otherwise.
  TMsgBase* NetmailFolder;
  // The serials of the MSGIDs of the netmails a link writes.
  TMsgIdSerials& MsgIds;
  // The file that lists the packets when more than one goes into a bundle.
  std::string PackList;
  // Runs the archiver of that type (PackFiles of the program base);
  // 0 when the archive was made.
  std::function<int16_t(int16_t type, bool isList, const std::string& archive,
                        const std::string& files)>
      Pack;
  // Writes the file-attach netmail that announces a new bundle.
  std::function<bool(const std::string& archive, const std::string& toName, const TNodeAddr& dest,
                     const TNodeAddr& orig, uint8_t flavour)>
      Announce;
  // Writes the log line of a link put on hold for an old bundle.
  std::function<void(const TLink& held)> NoteHeld;
};
