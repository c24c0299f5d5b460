#pragma once
// TTossOutlet: what the toss asks of the rest of the run beyond its notices:
// the netmail wing for the netmail and alias copies it meets, the links'
// outbound packets closed with a batch, the area bases opened within the
// open-file budget, and the group and uplink files read on demand. The
// engine is the real one; the toss's tests use a double.
#include <memory>
#include <string>

#include "shared/engine/toss/toss_codes.h"

class TArea;
class TLink;
class TMemMsg;
class TMsgBase;

class TTossOutlet {
 public:
  // An inbound netmail from the link (null: no link) of a packet of the
  // class into the netmail folder; a message not stored is noted as a store
  // failure (TTossNotices).
  virtual void ProcessNetmail(TMemMsg& msg, TLink* link, PktClass pktClass) = 0;
  // Whether the name is one of the configured alias names.
  virtual bool IsAlias(const std::string& name) = 0;
  // A copy of the area's echomail to an alias into the netmail folder.
  virtual void AliasCopy(TMemMsg& msg, TArea& area) = 0;
  // Closes the links' open outbound packets.
  virtual void CloseLinkPackets() = 0;
  // Frees file handles when the open-file budget has no room for that many
  // more: link packets first, then area bases but the one given.
  virtual void MakeRoomForFiles(int handles, const TArea* except) = 0;
  // The area's base, opened; null when it has none or it cannot be opened.
  virtual std::unique_ptr<TMsgBase> OpenAreaBase(TArea& area) = 0;
  // Reads the groups and the uplinks from their files.
  virtual void ReadGroups() = 0;
  virtual void ReadUplinks() = 0;

 protected:
  ~TTossOutlet() = default;
};
