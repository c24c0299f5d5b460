#pragma once
// Stand-ins for the stores that the program base loads, queries and saves but
// that are not built yet: the area store, the link store, the uplink and
// group lists, the packer table and the netmail folder. They hold only what
// the program base itself looks at. Every operation that would read or write
// one of these stores reports plainly that it is not built yet and fails, so
// a start that needs them ends with its error status. When a store is built,
// its own type takes the place of its stand-in here.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/byte_codec.h"
#include "support/znlib/nodeaddr.h"

namespace pending {

// Reports "<what>: not built yet" as an error through MessageProc.
void ReportNotBuilt(const std::string& what);

struct TLink {
  TNodeAddr Addr{};
  uint32_t Msgs = 0;   // messages appended for this link in this run
  uint32_t Dupes = 0;  // duplicates received from it in this run
  bool PacketOpen = false;

  // Closes the link's open outbound packet; true when one was open.
  bool ClosePacket();
};

struct TLinkCollection {
  std::vector<std::unique_ptr<TLink>> Items;
  bool Modified = false;

  TLink* Find(const TNodeAddr& addr) const;
  bool LoadIni(const std::string& fileName);
  bool LoadTxr(const std::string& fileName);
  bool SaveIni(const std::string& fileName);
  bool SaveTxr(const std::string& fileName);
};

struct TArea {
  std::string Tag;
  uint16_t AreaNr = 0;
  std::string Path;
  bool BaseOpen = false;

  std::string GetTag() const { return Tag; }
  std::string GetPath() const { return Path; }
  // Closes the area's message base; true when it was open.
  bool CloseBase();
};

struct TAreaCollection {
  std::vector<std::unique_ptr<TArea>> Items;
  bool Modified = false;

  bool LoadIni(const std::string& fileName, TLinkCollection* links);
  bool SaveIni(const std::string& fileName);
  // One area of the compiled store: its record and its links' addresses.
  std::unique_ptr<TArea> LoadArea(bytes::Reader& in, TLinkCollection* links);
  bool StoreArea(const TArea& area, bytes::Writer& out);
};

struct TUplink {
  uint16_t Zone = 0;
  TNodeAddr Aka{};
};

struct GroupRecord {
  char Letter = 0;
  std::string Desc;
};

struct PackerEntry {
  std::string Add;
  std::string Extract;
  std::string ListSign;
};

// The netmail folder as opened through the message-base factory.
struct TNetmailFolder {
  uint16_t DefaultZone = 0;
};
std::unique_ptr<TNetmailFolder> OpenNetmailFolder(char baseType, const std::string& path);

}  // namespace pending
