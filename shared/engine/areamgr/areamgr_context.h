#pragma once
// What the area manager is handed by the run it belongs to: the stores its
// requests read and change, the settings it reads, the answers it has
// given and the replies it folds in this run, and where it asks for what
// lies outside it (TAreaMgrOutlet). All are the run's own, seen as they are
// at each use.
#include <map>
#include <memory>
#include <string>

#include "shared/config/main_config.h"
#include "shared/config/packer_table.h"
#include "shared/config/uplink.h"
#include "shared/engine/areamgr/areamgr_outlet.h"
#include "shared/engine/areamgr/mgr_folded_reply.h"
#include "shared/engine/areamgr/mgr_reply_budget.h"

class TAreaCollection;
class TGroupList;
class TLinkCollection;
class TMsgIdSerials;
class TOpenFileBudget;

struct TAreaMgrContext {
  // The settings of tavrix.ini: the buffer size of the messages the
  // manager writes (MsgBufSize) and the most commands one request may give
  // (MaxMgrCommands, 0: the default).
  const TMainConfig& settings;
  // The areas and links of the run; null before they are read.
  std::unique_ptr<TAreaCollection>& areas;
  std::unique_ptr<TLinkCollection>& links;
  // The groups and uplinks; null until they are read (TAreaMgrOutlet).
  std::unique_ptr<TGroupList>& groups;
  std::unique_ptr<TUplinkList>& uplinks;
  // The answers given to each sender in this run.
  TMgrReplyBudget& replies;
  // The replies of this run, one per sender by address.
  std::map<std::string, TMgrFoldedReply>& foldedReplies;
  // The MSGID serials of the messages the manager writes.
  TMsgIdSerials& msgIdSerials;
  // Where the sysop's files are, and the programs' own.
  const std::string& homeDir;
  const std::string& programDir;
  // The packers a link may choose.
  const PackerTables& packerTable;
  // The files the run holds open; a rescan holds an area base.
  TOpenFileBudget& openFiles;
  TAreaMgrOutlet& outlet;
};
