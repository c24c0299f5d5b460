#pragma once
// What the netmail wing (routing, inbound netmail, receipts, bounces, alias
// copies, the conversion for the mailer) is handed by the run it belongs
// to: the stores it reads and writes, the settings it reads, and where it
// asks for what lies outside it (TNetmailOutlet). All are the run's own,
// seen as they are at each use.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "shared/engine/netmail/netmail_outlet.h"
#include "support/znlib/nodeaddr.h"

class TAliasList;
class TAreaCollection;
class TLinkCollection;
class TMsgBase;
class TMsgIdSerials;
class TOpenFileBudget;
class TRouteTable;

struct TNetmailContext {
  // The netmail folder; null when it is not open.
  std::unique_ptr<TMsgBase>& folder;
  // The areas and links of the run; null before they are read.
  std::unique_ptr<TAreaCollection>& areas;
  std::unique_ptr<TLinkCollection>& links;
  // The rules of the routing file; null until a lookup finds the file.
  std::unique_ptr<TRouteTable>& routeTable;
  // The alias names with their areas; read through the outlet while there
  // are none.
  const TAliasList& aliases;
  // The own addresses; the first is the main address.
  const std::vector<TNodeAddr>& ownAkas;
  // The MSGID serials of the netmails the wing writes.
  TMsgIdSerials& msgIdSerials;
  // Where the sysop's files are (the routing file).
  const std::string& homeDir;
  // Where the netmail packets and flow files for the mailer are written.
  const std::string& outBound;
  // The inbound directories by trust (toss/inbound_passes.h); the files an
  // inbound netmail attaches lie in the one its packet came through.
  const std::string& inBound;
  const std::string& unSecInBound;
  const std::string& localInbound;
  // The directories of the Hudson and the Ezycom base, where an alias's
  // area may lie.
  const std::string& hudsonDir;
  const std::string& ezycomDir;
  // The processor's flags (ProcessorFlag).
  const uint32_t& processorFlags;
  // The zone of a destination that gives none (0: the sender's zone).
  const uint16_t& defaultZone;
  // The files the run holds open; an alias's area base is held while it is
  // written.
  TOpenFileBudget& openFiles;
  TNetmailOutlet& outlet;
};
