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
#include "shared/engine/links/export_to_links.h"
#include "shared/engine/toss/toss_context.h"
#include "shared/engine/toss/toss_notices_for_tests.h"
#include "shared/engine/toss/toss_outlet_for_tests.h"
#include "shared/msgbase/mem_msg.h"
#include "shared/msgbase/msgbase.h"
#include "shared/msgbase/msgid_serial.h"

struct TTossContextForTests {
  TTossContextForTests() : TTossContextForTests(nullptr) {}
  // ownOutlet: the outlet the toss is handed in place of the recorded one.
  explicit TTossContextForTests(TRecordedOutlet* ownOutlet) : outletInUse(ownOutlet ? *ownOutlet : outlet) {}

  // The settings a test sets as it likes; the main address is 2:240/1,
  // and at most 50 files are held open.
  TMainConfig settings = [] {
    TMainConfig main;
    main.AkaList = {{2, 240, 1, 0}};
    main.MaxFilesOpen = 50;
    return main;
  }();
  std::unique_ptr<TAreaCollection> areas = std::make_unique<TAreaCollection>();
  std::unique_ptr<TLinkCollection> links = std::make_unique<TLinkCollection>();
  std::unique_ptr<TGroupList> groups;
  std::unique_ptr<TUplinkList> uplinks;
  std::unique_ptr<TMsgBase> netmailFolder;
  TMsgIdSerials msgIdSerials;
  std::string homeDir;
  int32_t runStart = 0;
  TOpenFileBudget openFiles;
  uint32_t imported = 0, exported = 0, netmails = 0, dupes = 0, bad = 0;
  int32_t tossStart = 0;
  bool batchedLinkPackets = false;
  TWritableDirs writableDirs;
  TWrittenPaths writtenPaths;
  int64_t forwardMark = -1;
  TExportWatcher* exportWatcher = nullptr;
  bool aborted = false;
  TRecordedNotices notices;
  TRecordedOutlet outlet;
  TRecordedOutlet& outletInUse;
  // The export to links writes its forwards through the outlet in use.
  TExportToLinks linkExport{settings.AkaList, settings.ProcessorFlags, exported,
                            [this](TLink& link, TMemMsg& msg) { return outletInUse.WriteToLink(link, msg); }};
  const TTossContext context{.settings = settings,
                             .areas = areas,
                             .links = links,
                             .groups = groups,
                             .uplinks = uplinks,
                             .netmailFolder = netmailFolder,
                             .msgIdSerials = msgIdSerials,
                             .homeDir = homeDir,
                             .runStart = runStart,
                             .openFiles = openFiles,
                             .counters = {.imported = imported,
                                          .exported = exported,
                                          .netmails = netmails,
                                          .dupes = dupes,
                                          .bad = bad},
                             .tossStart = tossStart,
                             .batchedLinkPackets = batchedLinkPackets,
                             .writableDirs = writableDirs,
                             .writtenPaths = writtenPaths,
                             .forwardMark = forwardMark,
                             .exportWatcher = exportWatcher,
                             .aborted = aborted,
                             .linkExport = linkExport,
                             .notices = notices,
                             .outlet = outletInUse};
};
