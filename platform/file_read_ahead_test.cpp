#include "platform/file_read_ahead.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/os_error.h"
#include "platform/scratch_dir_for_tests.h"

namespace platform {
namespace {

TEST(FileReadAhead, GivesTheFilesInTheWalksOrderAndDropsWhatItPassesOver) {
  ScratchDirForTests dir;
  std::vector<std::string> paths;
  for (int n = 1; n <= 6; ++n) {
    paths.push_back(dir / (std::to_string(n) + ".msg"));
    if (n == 5) continue;  // missing
    ASSERT_EQ(WriteWholeFile(paths.back(), "message " + std::to_string(n)), 0);
  }
  FileReadAhead ahead(paths, OpenMode::kReadKeepAccessTime, 9, 3);
  auto bytes = [&](int n) {
    FileReadAhead::Content content;
    return ahead.Take(paths[n - 1], content) && content.error == kOsOk ? content.bytes : std::string("none");
  };
  FileReadAhead::Content content;
  EXPECT_EQ(bytes(1), "message 1");
  EXPECT_EQ(bytes(3), "message 3") << "2 is passed over";
  EXPECT_EQ(bytes(2), "none") << "behind the walk";
  EXPECT_FALSE(ahead.Take(dir / "7.msg", content)) << "not in the walk";
  EXPECT_EQ(bytes(4), "message 4");
  ASSERT_TRUE(ahead.Take(paths[4], content));
  EXPECT_EQ(content.error, kOsFileNotFound);
  EXPECT_EQ(bytes(6), "message 6");
}

TEST(FileReadAhead, ReadsNoMoreOfAFileThanAskedAndLooksOnlyAsFarAsItsWindow) {
  ScratchDirForTests dir;
  std::vector<std::string> paths;
  for (int n = 1; n <= 4; ++n) {
    paths.push_back(dir / (std::to_string(n) + ".msg"));
    ASSERT_EQ(WriteWholeFile(paths.back(), "a longer message " + std::to_string(n)), 0);
  }
  FileReadAhead ahead(paths, OpenMode::kRead, 8, 2);
  FileReadAhead::Content content;
  ASSERT_TRUE(ahead.Take(paths[0], content));
  EXPECT_EQ(content.bytes, "a longer");
  EXPECT_FALSE(ahead.Take(paths[3], content)) << "beyond the window of two";
  ASSERT_TRUE(ahead.Take(paths[1], content));
  EXPECT_EQ(content.bytes, "a longer");
}

TEST(FileReadAhead, AWalkOverMoreFilesThanItWaitsForAtOnceGetsEveryOne) {
  ScratchDirForTests dir;
  std::vector<std::string> paths;
  for (int n = 1; n <= 75; ++n) {
    paths.push_back(dir / (std::to_string(n) + ".msg"));
    ASSERT_EQ(WriteWholeFile(paths.back(), "message " + std::to_string(n)), 0);
  }
  for (size_t window : {1, 5, 64}) {
    FileReadAhead ahead(paths, OpenMode::kRead, 64, window);
    for (size_t n = 0; n < paths.size(); ++n) {
      FileReadAhead::Content content;
      ASSERT_TRUE(ahead.Take(paths[n], content)) << n << " of window " << window;
      EXPECT_EQ(content.bytes, "message " + std::to_string(n + 1));
    }
  }
}

}  // namespace
}  // namespace platform
