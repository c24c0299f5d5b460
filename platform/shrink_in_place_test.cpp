/*
 * Tests ShrinkFileInPlace: new content replaces the file's start and the old tail is cut off.
 * Content longer than the file, or a missing file, is refused with the file left as it was.
 */
#include "platform/shrink_in_place.h"

#include <gtest/gtest.h>

#include "platform/file_system.h"
#include "platform/os_error.h"
#include "platform/scratch_dir_for_tests.h"
#include "tests/support/test_files.h"

namespace platform {
namespace {

TEST(ShrinkInPlace, WritesTheNewContentOverTheStartAndCutsBehindIt) {
  ScratchDirForTests dir;
  ASSERT_EQ(WriteWholeFile(dir / "0000C001.PKT", "HEADERdone messagesrest"), 0);
  ASSERT_EQ(ShrinkFileInPlace(dir / "0000C001.PKT", "HEADERrest"), kOsOk);
  EXPECT_EQ(testfiles::FileText(dir / "0000C001.PKT"), "HEADERrest");
}

TEST(ShrinkInPlace, RefusesToGrowAFileAndLeavesIt) {
  ScratchDirForTests dir;
  ASSERT_EQ(WriteWholeFile(dir / "short.pkt", "short"), 0);
  // The length check comes before any write, so the file still reads "short".
  EXPECT_EQ(ShrinkFileInPlace(dir / "short.pkt", "longer than it"), kOsInvalidParameter);
  EXPECT_EQ(testfiles::FileText(dir / "short.pkt"), "short");
  // Even empty data needs an existing file: the open does not create one.
  EXPECT_EQ(ShrinkFileInPlace(dir / "missing.pkt", ""), kOsFileNotFound);
}

}  // namespace
}  // namespace platform
