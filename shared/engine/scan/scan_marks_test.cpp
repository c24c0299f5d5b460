// How a batch's exports are put on the disk: what is named goes there file
// by file; only the netmail, written to files not named, takes a sync of its
// whole file system.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shared/engine/scan/scan_marks.h"

namespace {

struct Syncs {
  std::vector<std::string> paths;
  std::vector<std::vector<std::string>> fileSystems;
  std::string failing;  // the path whose sync fails

  bool Run(const TScanMarks::TExports& exports) {
    return TScanMarks::SyncExportsWith(
        exports,
        [this](const std::string& path) {
          paths.push_back(path);
          return path == failing ? 5 : 0;
        },
        [this](const std::vector<std::string>& held) {
          fileSystems.push_back(held);
          return 0;
        });
  }
};

TEST(ScanMarksSync, PacketsAndDirectoriesAreSyncedOneByOneAndOnlyNetmailSyncsItsFileSystem) {
  struct Case {
    const char* name;
    TScanMarks::TExports exports;
    std::vector<std::vector<std::string>> fileSystems;
  };
  const std::vector<Case> cases{
      {"echomail only",
       {{"/o/a.pkt", "/o/b.pkt"}, {"/o", "/t"}, {}},
       {}},
      {"with netmail",
       {{"/o/a.pkt"}, {"/o"}, {"/n/"}},
       {{"/n/"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Syncs syncs;
    EXPECT_TRUE(syncs.Run(c.exports));
    std::vector<std::string> named = c.exports.packets;
    named.insert(named.end(), c.exports.directories.begin(), c.exports.directories.end());
    EXPECT_EQ(syncs.paths, named);
    EXPECT_EQ(syncs.fileSystems, c.fileSystems);
  }
}

TEST(ScanMarksSync, AFileThatCannotBeSyncedFailsTheBatch) {
  for (const char* failing : {"/o/b.pkt", "/o"}) {
    SCOPED_TRACE(failing);
    Syncs syncs;
    syncs.failing = failing;
    EXPECT_FALSE(syncs.Run({{"/o/a.pkt", "/o/b.pkt"}, {"/o"}, {}}));
  }
}

}  // namespace
