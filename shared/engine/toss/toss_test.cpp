#include "shared/engine/toss/toss.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>

#include "platform/file_system.h"
#include "platform/scratch_dir_for_tests.h"
#include "shared/config/area.h"
#include "shared/config/area_collection.h"
#include "shared/config/link.h"
#include "shared/engine/toss/toss_context_for_tests.h"
#include "support/znlib/datecache.h"

namespace {

TToss MakeToss(const TTossContextForTests& world) {
  return TToss(world.context, [] {}, [](const std::vector<std::string>&) { return 0; });
}

TEST(TossLimitsTest, TheTimeLimitCountsFromTheRunsStart) {
  struct Case {
    uint16_t maxTime;
    int32_t startedAgo;
    bool reached;
  };
  for (const Case& c : {Case{0, 7200, false}, Case{30, 0, false}, Case{30, 3600, true}, Case{120, 3600, false}}) {
    TTossContextForTests world;
    world.maxTime = c.maxTime;
    world.runStart = zndate::SECOFDAY() - c.startedAgo;
    EXPECT_EQ(MakeToss(world).TimeLimitReached(), c.reached)
        << c.maxTime << " minutes, started " << c.startedAgo << " s ago";
  }
}

TEST(TossLimitsTest, TheLocalSenderMayWriteAndCreateAnyAreaFromTheMainAddress) {
  TTossContextForTests world;
  world.ownAkas = {{2, 240, 1, 0}, {21, 1, 2, 0}};
  const std::unique_ptr<TLink> local = MakeToss(world).MakeLocalSender();
  EXPECT_EQ(local->Rec.Address, (TNodeAddr{2, 240, 1, 0}));
  EXPECT_TRUE(local->TestFlag(LinkFlag::Active));
  EXPECT_TRUE(local->TestFlag(LinkFlag::AutoCreate));
  EXPECT_EQ(local->Rec.Level, 65535);
  EXPECT_EQ(local->Rec.Group, "*");

  world.ownAkas.clear();
  EXPECT_EQ(MakeToss(world).MakeLocalSender()->Rec.Address, NullAddr);
}

TEST(TossImportLogTest, TheImportLogListsTheWrittenAreasOnly) {
  platform::ScratchDirForTests dir;
  TTossContextForTests world;
  for (const auto& [tag, written] : {std::pair{"ONE", true}, std::pair{"TWO", false}, std::pair{"THREE", true}}) {
    auto area = std::make_unique<TArea>();
    area->Rec.Tag = tag;
    area->Written = written;
    world.areas->Insert(std::move(area));
  }
  world.importLog = dir / "import.lst";

  EXPECT_TRUE(MakeToss(world).WriteImportLog());

  std::string text;
  ASSERT_EQ(platform::ReadWholeFile(world.importLog, text), 0);
  EXPECT_EQ(text, "ONE\nTHREE\n");
}

}  // namespace
