#include "shared/engine/toss/toss_progress.h"

#include <gtest/gtest.h>

#include "platform/file_system.h"
#include "platform/scratch_dir_for_tests.h"

namespace {

class TossProgressTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(platform::WriteWholeFile(packet, Packet('A', 500)), 0); }

  // A header of 58 bytes (its first byte given) and `body` bytes behind it.
  static std::string Packet(char first, size_t body) {
    return std::string(1, first) + std::string(57, 'h') + std::string(body, 'm');
  }
  // The record of the packet done up to `at`, read back as the next run does.
  TTossProgress Reloaded(int64_t at) {
    const std::optional<TTossProgress::TMark> mark = TTossProgress::MarkOf(packet, at);
    EXPECT_TRUE(mark.has_value());
    EXPECT_EQ(TTossProgress::Save(record, {*mark}), 0);
    TTossProgress progress;
    progress.Load(record);
    return progress;
  }

  platform::ScratchDirForTests dir;
  const std::string record = dir / "txrtoss.pos";
  const std::string packet = dir / "0000AB01 x.PKT";
};

TEST_F(TossProgressTest, TheNextRunFindsWhereThePacketsRestStarts) {
  EXPECT_EQ(Reloaded(300).DoneUpTo(packet), 300);
  EXPECT_EQ(Reloaded(300).DoneUpTo(dir / "0000AB02.PKT"), 0);
}

// A packet cut, replaced or of another header since is tossed whole; so is
// one whose record names no message start.
TEST_F(TossProgressTest, APacketChangedSinceOrABadRecordCountsNothingDone) {
  struct Case {
    const char* what;
    std::string packetNow;
    int64_t at;
  };
  const std::vector<Case> cases = {
      {"shorter", Packet('A', 400), 300},
      {"another header", Packet('B', 500), 300},
      {"within the header", Packet('A', 500), 20},
      {"behind the end", Packet('A', 500), 600},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(platform::WriteWholeFile(packet, Packet('A', 500)), 0);
    const std::optional<TTossProgress::TMark> mark = TTossProgress::MarkOf(packet, c.at);
    ASSERT_TRUE(mark.has_value());
    ASSERT_EQ(TTossProgress::Save(record, {*mark}), 0);
    ASSERT_EQ(platform::WriteWholeFile(packet, c.packetNow), 0);
    TTossProgress progress;
    progress.Load(record);
    EXPECT_EQ(progress.DoneUpTo(packet), 0);
  }
  ASSERT_EQ(platform::WriteWholeFile(record, "garbage\n12 x\n"), 0);
  TTossProgress progress;
  progress.Load(record);
  EXPECT_EQ(progress.DoneUpTo(packet), 0);
}

// A packet that could not be erased is done whole; its mark goes with the
// next save until the packet is gone, and no marks remove the record.
TEST_F(TossProgressTest, APacketDoneWholeStaysRecordedUntilItIsForgotten) {
  TTossProgress progress;
  progress.Load(record);
  progress.NoteDoneWhole(packet);
  ASSERT_EQ(progress.DoneWhole().size(), 1u);
  ASSERT_EQ(TTossProgress::Save(record, progress.DoneWhole()), 0);
  TTossProgress next;
  next.Load(record);
  EXPECT_EQ(next.DoneUpTo(packet), 558);
  next.Forget(packet);
  EXPECT_EQ(next.DoneUpTo(packet), 0);
  ASSERT_EQ(TTossProgress::Save(record, next.DoneWhole()), 0);
  EXPECT_FALSE(platform::PathExists(record));
}

}  // namespace
