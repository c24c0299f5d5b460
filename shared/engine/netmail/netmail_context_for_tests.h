#pragma once
// TNetmailContextForTests: a netmail context held in memory for the netmail
// wing's unit tests, with settings a test sets as it likes and the outlet's
// calls kept to look at (TRecordedNetmailOutlet).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "shared/config/alias_list.h"
#include "shared/config/area_collection.h"
#include "shared/config/link_collection.h"
#include "shared/config/open_file_budget.h"
#include "shared/engine/netmail/netmail_context.h"
#include "shared/engine/netmail/netmail_outlet_for_tests.h"
#include "shared/engine/netmail/netmail_route.h"
#include "shared/msgbase/msgbase.h"
#include "shared/msgbase/msgid_serial.h"

struct TNetmailContextForTests {
  // The settings a test sets as it likes; the main address is 2:240/100.
  TMainConfig settings = [] {
    TMainConfig main;
    main.AkaList = {{2, 240, 100, 0}};
    return main;
  }();
  std::unique_ptr<TMsgBase> folder;
  std::unique_ptr<TAreaCollection> areas = std::make_unique<TAreaCollection>();
  std::unique_ptr<TLinkCollection> links = std::make_unique<TLinkCollection>();
  std::unique_ptr<TRouteTable> routeTable;
  TAliasList aliases;
  TMsgIdSerials msgIdSerials;
  std::string homeDir;
  TOpenFileBudget openFiles;
  TRecordedNetmailOutlet outlet{aliases};
  const TNetmailContext context{.settings = settings,
                                .folder = folder,
                                .areas = areas,
                                .links = links,
                                .routeTable = routeTable,
                                .aliases = aliases,
                                .msgIdSerials = msgIdSerials,
                                .homeDir = homeDir,
                                .openFiles = openFiles,
                                .outlet = outlet};
};
