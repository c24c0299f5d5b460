#pragma once
// What the netmail wing (routing, inbound netmail, receipts, bounces, alias
// copies, the conversion for the mailer) is handed by the run it belongs
// to, each member set by name: the stores it reads and writes, the
// settings it reads, and where it asks for what lies outside it
// (TNetmailOutlet). All are the run's own, seen as they are at each use.
#include <memory>
#include <string>

#include "shared/config/main_config.h"
#include "shared/engine/netmail/netmail_outlet.h"

class TAliasList;
class TAreaCollection;
class TLinkCollection;
class TMsgBase;
class TMsgIdSerials;
class TOpenFileBudget;
class TRouteTable;

struct TNetmailContext {
  // The settings of tavrix.ini: the own addresses (the first is the main
  // address), where the netmail packets and flow files for the mailer are
  // written (OutBound), the inbound directories by trust whose files an
  // inbound netmail attaches (toss/inbound_passes.h), the Hudson and Ezycom
  // directories where an alias's area may lie, the processor's flags and
  // the zone of a destination that gives none (DefaultZone, 0: the
  // sender's). Handed whole, so no setting can be handed in the place of
  // another.
  const TMainConfig& settings;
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
  // The MSGID serials of the netmails the wing writes.
  TMsgIdSerials& msgIdSerials;
  // Where the sysop's files are (the routing file).
  const std::string& homeDir;
  // The files the run holds open; an alias's area base is held while it is
  // written.
  TOpenFileBudget& openFiles;
  TNetmailOutlet& outlet;
};
