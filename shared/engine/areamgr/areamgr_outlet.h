#pragma once
// TAreaMgrOutlet: what the area manager asks of the run it answers for: the
// netmail folder its replies go into, the links and areas a request names,
// the manager's flags, the log, areas ordered from an uplink, the area bases
// and link packets of a rescan, and the group and uplink files read on
// demand. The engine is the real one.
#include <cstdint>
#include <memory>
#include <string>

#include "shared/config/link_outbound.h"
#include "support/znlib/nodeaddr.h"

class TArea;
class TLink;
class TMsgBase;

class TAreaMgrOutlet {
 public:
  // The netmail folder, opened first; null when it cannot be opened.
  virtual TMsgBase* NetmailFolder() = 0;
  // The configured link at the address; null when there is none.
  virtual TLink* LinkOfAddr(const TNodeAddr& addr) = 0;
  // The area of the tag; null when there is none.
  virtual TArea* AreaOfTag(const std::string& tag) = 0;
  // Whether the area manager's flag (AreaMgrFlag) is set.
  virtual bool TestMgrFlag(uint32_t mask) = 0;
  // A line of the log of the kind (LogKind), about the link and the area
  // when given.
  virtual void WriteLog(uint16_t kind, const TLink* link, const TArea* area, const std::string& text) = 0;
  // Orders the area from an uplink whose echo list has the tag, for the
  // link's request; false when none was ordered.
  virtual bool OrderFromUplink(TLink& link, const std::string& tag) = 0;
  // The area's base, opened; null when it has none or it cannot be opened.
  virtual std::unique_ptr<TMsgBase> OpenAreaBase(TArea& area) = 0;
  // Where the links' outbound packets are written.
  virtual LinkPacketOut PacketOut() = 0;
  // Reads the groups and the uplinks from their files.
  virtual void ReadGroups() = 0;
  virtual void ReadUplinks() = 0;

 protected:
  ~TAreaMgrOutlet() = default;
};
