#include "platform/cut_in_place.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/dir_listing.h"
#include "platform/file_system.h"
#include "platform/os_error.h"
#include "platform/scratch_dir_for_tests.h"
#include "tests/support/test_files.h"

namespace platform {
namespace {

std::vector<std::string> NamesIn(const ScratchDirForTests& dir) {
  std::vector<std::string> names = ListRegularFileNames(dir.Path() + "/*");
  std::sort(names.begin(), names.end());
  return names;
}

TEST(CutInPlace, MovesTheTailOverTheRangeAndLeavesNoMarker) {
  ScratchDirForTests dir;
  // A tail shorter than the range moves in one step, a longer one in several.
  for (const std::string& tail : {std::string("rest"), std::string("the rest that is longer than the range")}) {
    SCOPED_TRACE(tail);
    ASSERT_EQ(WriteWholeFile(dir / "0000C001.PKT", "HEADERdone messages" + tail), 0);
    ASSERT_EQ(CutInPlace(dir / "0000C001.PKT", 6, 19), kOsOk);
    EXPECT_EQ(testfiles::FileText(dir / "0000C001.PKT"), "HEADER" + tail);
    EXPECT_FALSE(CutUnfinished(dir / "0000C001.PKT"));
    EXPECT_EQ(NamesIn(dir), std::vector<std::string>{"0000C001.PKT"});
  }
}

TEST(CutInPlace, RefusesARangeOutsideTheFileAndLeavesIt) {
  ScratchDirForTests dir;
  ASSERT_EQ(WriteWholeFile(dir / "short.pkt", "short"), 0);
  EXPECT_EQ(CutInPlace(dir / "short.pkt", 2, 9), kOsInvalidParameter);
  EXPECT_EQ(testfiles::FileText(dir / "short.pkt"), "short");
  EXPECT_EQ(CutInPlace(dir / "missing.pkt", 0, 1), kOsFileNotFound);
}

// The states a kill can leave, made by hand: the marker names how much of
// the tail moved; the step after it may have written any part of its bytes;
// or all moved and the file is cut already. FinishCuts makes the cut file of
// each, and removes the marker.
TEST(CutInPlace, FinishCutsCompletesTheCutFromAnyMomentOfAKill) {
  ScratchDirForTests dir;
  const std::string head = "HEAD", done = "done!", tail = "0123456789abcdefghijklm";
  const std::string whole = head + done + tail, cut = head + tail;
  const int64_t from = 4, to = 9, gap = to - from;
  const auto marker = [&](int64_t moved) {
    char name[96];
    std::snprintf(name, sizeof name, "x.pkt.cut-%x-%x-%x-%x", unsigned(from), unsigned(to),
                  unsigned(tail.size()), unsigned(moved));
    return dir / name;
  };
  int states = 0;
  for (int64_t moved = 0; moved < static_cast<int64_t>(tail.size()); moved += gap) {
    const int64_t step = std::min<int64_t>(gap, static_cast<int64_t>(tail.size()) - moved);
    for (int64_t written = 0; written <= step; ++written) {
      SCOPED_TRACE(std::to_string(moved) + " moved, " + std::to_string(written) + " of the next step written");
      std::string file = whole;
      // The steps done, then part of the next, each a copy forward.
      for (int64_t at = 0; at < moved + written; ++at) file[from + at] = file[to + at];
      ASSERT_EQ(WriteWholeFile(dir / "x.pkt", file), 0);
      ASSERT_EQ(WriteWholeFile(marker(moved), ""), 0);
      EXPECT_TRUE(CutUnfinished(dir / "x.pkt"));
      const FinishedCuts finished = FinishCuts(dir.Path() + "/");
      EXPECT_EQ(finished.done.size(), 1u);
      EXPECT_EQ(testfiles::FileText(dir / "x.pkt"), cut);
      EXPECT_EQ(NamesIn(dir), std::vector<std::string>{"x.pkt"});
      ++states;
    }
  }
  // Killed after the file was cut, before the marker went.
  ASSERT_EQ(WriteWholeFile(dir / "x.pkt", cut), 0);
  ASSERT_EQ(WriteWholeFile(marker(static_cast<int64_t>(tail.size())), ""), 0);
  EXPECT_EQ(FinishCuts(dir.Path() + "/").done.size(), 1u);
  EXPECT_EQ(testfiles::FileText(dir / "x.pkt"), cut);
  EXPECT_EQ(NamesIn(dir), std::vector<std::string>{"x.pkt"});
  EXPECT_GT(states, 20);
}

// A marker whose file is gone, or was replaced by one of another size, goes
// and the file is left as it is.
TEST(CutInPlace, FinishCutsDropsAMarkerThatNoLongerFitsItsFile) {
  ScratchDirForTests dir;
  ASSERT_EQ(WriteWholeFile(dir / "gone.pkt.cut-4-9-17-0", ""), 0);
  ASSERT_EQ(WriteWholeFile(dir / "new.pkt", "another packet of this name"), 0);
  ASSERT_EQ(WriteWholeFile(dir / "new.pkt.cut-4-9-17-0", ""), 0);
  const FinishedCuts finished = FinishCuts(dir.Path() + "/");
  EXPECT_TRUE(finished.done.empty() && finished.failed.empty());
  EXPECT_EQ(testfiles::FileText(dir / "new.pkt"), "another packet of this name");
  EXPECT_EQ(NamesIn(dir), std::vector<std::string>{"new.pkt"});
}

}  // namespace
}  // namespace platform
