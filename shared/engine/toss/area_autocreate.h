#pragma once
// TAreaAutoCreate: areas created while mail flows. Echomail of an unknown
// tag from a link that may create areas gets a new area, set up from the
// uplink the link is and connected to the links of its group that connect
// themselves; a link's request to the area manager for an area an uplink's
// echo list names orders it from that uplink.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "support/znlib/nodeaddr.h"

class TArea;
class TAreaCollection;
class TAreaWriter;
class TGroupsAndUplinks;
class TLink;
class TLinkCollection;
class TMsgBase;
class TMsgIdSerials;
class TTossNotices;

class TAreaAutoCreate {
 public:
  // The references are the owner's own, read at each call: the area and
  // link lists, the own addresses (the first the main one), the home
  // directory (ends in '/') and the netmail folder (null while not open).
  // New areas get their base through areaWriter; the netmails it writes
  // take buffers of msgBufSize and MSGIDs from msgIdSerials.
  TAreaAutoCreate(std::unique_ptr<TAreaCollection>& areas, std::unique_ptr<TLinkCollection>& links,
                  const std::vector<TNodeAddr>& ownAkas, const std::string& homeDir,
                  std::unique_ptr<TMsgBase>& netmailFolder, TGroupsAndUplinks& groups,
                  TAreaWriter& areaWriter, const int32_t& msgBufSize, TMsgIdSerials& msgIdSerials,
                  TTossNotices& notices);

  // A new echomail area of the tag for echomail from the link; null when the
  // tag is known or unfit, or the link may not create areas (it is told).
  TArea* AutoCreateArea(const std::string& tag, TLink* link);
  // Orders the area from the first uplink of the link's zone whose echo list
  // names it and whose group and level the link has: a passive ordered area
  // connected to the uplink and the link, and a request to the uplink's area
  // manager in the netmail folder. Null when no uplink carries it.
  TArea* ForwardToUplink(TLink* link, const std::string& tag);
  // Whether the echo list names the tag (true also without a list, or when
  // the list cannot be read); desc gets the description found.
  bool FindInAreaList(const std::string& listFile, const std::string& tag, std::string& desc);
  // Connects the links that connect themselves (AutoConnect) of the area's
  // group and level.
  void ConnectAutoLinks(TArea& area);

 private:
  std::unique_ptr<TAreaCollection>& areas_;
  std::unique_ptr<TLinkCollection>& links_;
  const std::vector<TNodeAddr>& ownAkas_;
  const std::string& homeDir_;
  std::unique_ptr<TMsgBase>& netmailFolder_;
  TGroupsAndUplinks& groups_;
  TAreaWriter& areaWriter_;
  const int32_t& msgBufSize_;
  TMsgIdSerials& msgIdSerials_;
  TTossNotices& notices_;
};
