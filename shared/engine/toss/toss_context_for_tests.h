#pragma once
// TTossContextForTests: a toss context held in memory for the toss's unit
// tests, with settings a test sets as it likes, the notices kept to look at
// (TRecordedNotices) and the outlet's netmails and forwards kept as well
// (TRecordedOutlet), unless the test hands it an outlet of its own.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "shared/config/area_collection.h"
#include "shared/config/group_record.h"
#include "shared/config/link_collection.h"
#include "shared/config/open_file_budget.h"
#include "shared/engine/toss/toss_context.h"
#include "shared/engine/toss/toss_notices_for_tests.h"
#include "shared/engine/toss/toss_outlet_for_tests.h"
#include "shared/msgbase/mem_msg.h"
#include "shared/msgbase/msgbase.h"
#include "shared/msgbase/msgid_serial.h"

struct TTossContextForTests {
  TTossContextForTests() : TTossContextForTests(nullptr) {}
  // ownOutlet: the outlet the toss is handed in place of the recorded one.
  explicit TTossContextForTests(TTossOutlet* ownOutlet) : outletInUse(ownOutlet ? *ownOutlet : outlet) {}

  std::unique_ptr<TAreaCollection> areas = std::make_unique<TAreaCollection>();
  std::unique_ptr<TLinkCollection> links = std::make_unique<TLinkCollection>();
  std::unique_ptr<TGroupList> groups;
  std::unique_ptr<TUplinkList> uplinks;
  std::unique_ptr<TMsgBase> netmailFolder;
  TMsgIdSerials msgIdSerials;
  std::vector<TNodeAddr> ownAkas{{2, 240, 1, 0}};
  std::string outBound, tmpOutBound, homeDir, workPath, hudsonDir, ezycomDir;
  std::string inBound, unSecInBound, localInbound, tmpInbound, importLog;
  uint32_t processorFlags = 0;
  uint16_t dupeDays = 0;
  int32_t dupeMaxSaveDays = 0, dupeMaxSaveMsgs = 0;
  uint16_t maxTime = 0;
  int32_t runStart = 0;
  int32_t minDiskSpace = 0;
  TOpenFileBudget openFiles;
  uint16_t maxFilesOpen = 50;
  int32_t msgBufSize = kDefaultMsgBufSize;
  uint32_t imported = 0, exported = 0, netmails = 0, dupes = 0, bad = 0;
  int32_t tossStart = 0;
  bool batchedLinkPackets = false;
  TWritableDirs writableDirs;
  int64_t forwardMark = -1;
  bool aborted = false;
  TRecordedNotices notices;
  TRecordedOutlet outlet;
  TTossOutlet& outletInUse;
  const TTossContext context{areas,           links,           groups,         uplinks,      netmailFolder,
                             msgIdSerials,    ownAkas,         outBound,       tmpOutBound,  homeDir,
                             workPath,        hudsonDir,       ezycomDir,      inBound,      unSecInBound,
                             localInbound,    tmpInbound,      importLog,      processorFlags, dupeDays,
                             dupeMaxSaveDays, dupeMaxSaveMsgs, maxTime,        runStart,     minDiskSpace,
                             openFiles,       maxFilesOpen,    msgBufSize,     {imported, exported, netmails, dupes, bad},
                             tossStart,       batchedLinkPackets, writableDirs, forwardMark, aborted,
                             notices,         outletInUse};
};
