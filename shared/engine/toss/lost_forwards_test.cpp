/*
 * Drives TLostForwards with a toss context held in memory and a work path in a scratch folder,
 * then reads the held packets back to check which forwards each link's packet got, what the sysop
 * was told and which paths went into the batch's record. A file put where the work path's folder
 * belongs makes its held folder impossible to make, so holding there fails.
 */
#include "shared/engine/toss/lost_forwards.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "platform/dir_listing.h"
#include "platform/file_system.h"
#include "platform/scratch_dir_for_tests.h"
#include "shared/config/link.h"
#include "shared/engine/toss/toss_context_for_tests.h"
#include "shared/msgbase/mem_msg.h"
#include "shared/msgbase/msgbase.h"
#include "shared/msgbase/pkt_base.h"

namespace {

class LostForwardsTest : public ::testing::Test {
 protected:
  void SetUp() override { world.settings.WorkPath = dir / "work/"; }

  static std::unique_ptr<TLink> MakeLink(uint16_t node) {
    auto link = std::make_unique<TLink>();
    link->Rec.Address = {2, 240, node, 0};
    link->Rec.UseAka = {2, 240, 1, 0};
    return link;
  }
  std::vector<TPendingTosses::Entry> Entries(int count) {
    std::vector<TPendingTosses::Entry> entries(count);
    for (int n = 0; n < count; ++n) {
      entries[n].forward = true;
      entries[n].forwarded.header.Subject = "forward " + std::to_string(n);
      entries[n].forwarded.text = "AREA:TEST.ECHO\rtext " + std::to_string(n) + "\r";
    }
    return entries;
  }
  // The subjects in the held packets, packet by packet in name order.
  std::vector<std::vector<std::string>> Held() {
    std::vector<std::vector<std::string>> found;
    for (const auto& info : platform::ListDirectory(world.settings.WorkPath + "held/*.PKT")) {
      TPktBase pkt;
      pkt.SetPath(world.settings.WorkPath + "held/" + info.name);
      EXPECT_EQ(pkt.Open(), MsgBaseStatus::Ok);
      TMemMsg msg;
      found.emplace_back();
      while (pkt.ReadMsgInto(msg) == 0) found.back().push_back(msg.GetSubject());
      pkt.Close();
    }
    return found;
  }

  platform::ScratchDirForTests dir;
  TTossContextForTests world;
  // The commit's callbacks do nothing; only its record of written paths is checked.
  TBatchCommit commit{world.context, [] {}, [](const std::vector<std::string>&) { return 0; }};
  TLostForwards toss{world.context, commit};
};

// Each link's lost forwards wait in a packet of their own, once each and in
// the order tossed; the packets are written with the batch in hand.
TEST_F(LostForwardsTest, TheForwardsALinkLostWaitInAPacketOfItsOwn) {
  const std::unique_ptr<TLink> one = MakeLink(10), two = MakeLink(11);
  const std::vector<TPendingTosses::Entry> entries = Entries(3);

  // Link one's {2, 0, 2} come out sorted and once each as forwards 0 and 2; link two's 7 is past
  // the three entries and dropped, leaving forward 1. All are held, so the result is
  // entries.size(), 3.
  EXPECT_EQ(toss.HoldLostForwards(entries, {{one.get(), {2, 0, 2}}, {two.get(), {1, 7}}}), 3u);

  std::vector<std::vector<std::string>> held = Held();
  // Sorted because the packet names give no fixed order between the two links.
  std::sort(held.begin(), held.end());
  EXPECT_EQ(held, (std::vector<std::vector<std::string>>{{"forward 0", "forward 2"}, {"forward 1"}}));
  EXPECT_EQ(world.notices.reports.size(), 2u);
  EXPECT_EQ(commit.TakeWrittenPaths().size(), 2u);
}

TEST_F(LostForwardsTest, AForwardThatCannotBeHeldStopsAtItsEntry) {
  ASSERT_EQ(platform::WriteWholeFile(dir / "work", "a file where the work path should be"), 0);
  const std::unique_ptr<TLink> one = MakeLink(10);

  // {2, 1} sorts to 1, 2; with no held folder that can be made, the first entry not held is 1, and
  // no report or path is noted.
  EXPECT_EQ(toss.HoldLostForwards(Entries(3), {{one.get(), {2, 1}}}), 1u);

  EXPECT_TRUE(world.notices.reports.empty());
  EXPECT_TRUE(commit.TakeWrittenPaths().empty());
}

// A work path that takes nothing (its file system full) leaves the forwards
// in the home's held folder; the next toss moves them out of both.
TEST_F(LostForwardsTest, ForwardsTheWorkPathCannotTakeAreHeldInTheHome) {
  ASSERT_EQ(platform::WriteWholeFile(dir / "work", "a file where the work path should be"), 0);
  world.homeDir = dir / "home/";
  const std::unique_ptr<TLink> one = MakeLink(10);

  // The work path's folder fails, the home's held folder takes the packet, so all three count as
  // held.
  EXPECT_EQ(toss.HoldLostForwards(Entries(3), {{one.get(), {2, 1}}}), 3u);

  EXPECT_EQ(platform::ListDirectory(dir / "home/held/*.PKT").size(), 1u);
  EXPECT_EQ(commit.TakeWrittenPaths().size(), 1u);
  ASSERT_EQ(platform::MakeDirectories(dir / "out"), 0);
  // MoveTo reads every folder, so the packet in the home's folder reaches the outbound.
  EXPECT_EQ(toss.HeldForwards().MoveTo(dir / "out/"), 1);
  EXPECT_EQ(platform::ListDirectory(dir / "out/*.PKT").size(), 1u);
}

TEST_F(LostForwardsTest, ForwardsAreHeldInTheHomeWithoutAWorkPath) {
  world.settings.WorkPath.clear();
  world.homeDir = dir / "home/";
  // Without a work path both folders are the home's, and Dirs names it once.
  EXPECT_EQ(toss.HeldForwards().Dirs(), dir / "home/held/");
}

}  // namespace
