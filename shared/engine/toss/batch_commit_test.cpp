#include "shared/engine/toss/batch_commit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>

#include "platform/file_system.h"
#include "platform/scratch_dir_for_tests.h"
#include "shared/engine/toss/toss_context_for_tests.h"

namespace {

class BatchCommitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    world.settings.OutBound = dir / "out/";
    ASSERT_EQ(platform::MakeDirectories(world.settings.OutBound), 0);
  }

  std::string Packet(const std::string& name) {
    const std::string path = dir / name;
    EXPECT_EQ(platform::WriteWholeFile(path, std::string(100, 'p')), 0);
    return path;
  }
  static bool Holds(const std::vector<std::string>& list, const std::string& item) {
    return std::find(list.begin(), list.end(), item) != list.end();
  }

  platform::ScratchDirForTests dir;
  TTossContextForTests world;
  // What happened, in order: "flush" and the syncs' paths.
  std::vector<std::string> events;
  int syncError = 0;
  TBatchCommit commit{world.context, [this] { events.push_back("flush"); },
                      [this](const std::vector<std::string>& paths) {
                        for (const std::string& p : paths) events.push_back("sync " + p);
                        return syncError;
                      }};
};

// What the batch wrote, its packets and the outbound go to the disk in one
// sync after the buffers are flushed; then the packets are erased.
TEST_F(BatchCommitTest, TossedPacketsAreErasedAfterOneSyncOfWhatTheyGave) {
  const std::string pkt = Packet("00000001.PKT");
  commit.AddTossedPacket(pkt);
  commit.NoteWrittenPath(dir / "area.sqd");
  commit.NoteWrittenPath(dir / "area.sqd");

  EXPECT_TRUE(commit.Commit(true));

  const std::vector<std::string> expected{"flush", "sync " + (dir / "area.sqd"), "sync " + pkt,
                                          "sync " + world.settings.OutBound};
  EXPECT_EQ(events, expected);
  EXPECT_FALSE(platform::PathExists(pkt));
  EXPECT_FALSE(commit.HasTossedPackets());
  EXPECT_TRUE(commit.TakeWrittenPaths().empty());
}

TEST_F(BatchCommitTest, AFailedSyncKeepsThePacketsAsideAndTellsTheSysop) {
  const std::string pkt = Packet("00000001.PKT");
  commit.AddTossedPacket(pkt);
  syncError = 5;

  EXPECT_FALSE(commit.Commit(true));

  EXPECT_FALSE(platform::PathExists(pkt));
  EXPECT_TRUE(platform::PathExists(dir / "00000001.BAD"));
  ASSERT_EQ(world.notices.reports.size(), 1u);
  EXPECT_NE(world.notices.reports[0].find("00000001.PKT beiseitegelegt (.BAD)"), std::string::npos);
}

TEST_F(BatchCommitTest, SettlingTellsWhichPacketsAFailedSyncKept) {
  const std::string one = Packet("00000001.PKT");
  const std::string two = Packet("00000002.PKT");
  commit.AddTossedPacket(one);
  commit.AddTossedPacket(two);
  syncError = 5;

  EXPECT_TRUE(commit.Commit());  // unforced: the sync runs on
  const TBatchCommit::TSettled settled = commit.Settle();

  EXPECT_FALSE(settled.onDisk);
  EXPECT_EQ(settled.keptPackets, (std::vector<std::string>{one, two}));
  EXPECT_TRUE(commit.Settle().onDisk) << "nothing is under way any more";
}

// At a packet's end a batch is full after its packets or its messages; in
// the middle of a packet only at the size it may grow to, so packets up to
// that size end their batch whole.
TEST_F(BatchCommitTest, ABatchIsFullAfterItsPacketsOrItsMessages) {
  using TAt = TBatchCommit::TAt;
  struct Case {
    TAt at;
    size_t packets;
    uint32_t messages;
    bool full;
  };
  const size_t grownPackets = TBatchCommit::kGrowWhileSyncing * TBatchCommit::kCommitPackets;
  const uint32_t grownMessages = TBatchCommit::kGrowWhileSyncing * TBatchCommit::kCommitMessages;
  for (const Case& c : {Case{TAt::PacketEnd, 0, 0, false},
                        Case{TAt::PacketEnd, TBatchCommit::kCommitPackets - 1, 0, false},
                        Case{TAt::PacketEnd, TBatchCommit::kCommitPackets, 0, true},
                        Case{TAt::PacketEnd, 0, TBatchCommit::kCommitMessages - 1, false},
                        Case{TAt::PacketEnd, 0, TBatchCommit::kCommitMessages, true},
                        Case{TAt::MidPacket, TBatchCommit::kCommitPackets, 0, false},
                        Case{TAt::MidPacket, 0, TBatchCommit::kCommitMessages, false},
                        Case{TAt::MidPacket, grownPackets - 1, grownMessages - 1, false},
                        Case{TAt::MidPacket, grownPackets, 0, true},
                        Case{TAt::MidPacket, 0, grownMessages, true}}) {
    TTossContextForTests run;
    TBatchCommit counted{run.context, [] {}, [](const std::vector<std::string>&) { return 0; }};
    run.imported = 7;
    counted.StartCounting();
    for (size_t n = 0; n < c.packets; ++n) counted.AddTossedPacket("p" + std::to_string(n));
    run.imported += c.messages;
    EXPECT_EQ(counted.BatchFull(c.at), c.full)
        << (c.at == TAt::MidPacket ? "mid-packet, " : "packet end, ") << c.packets << " packets, " << c.messages
        << " messages";
  }
}

// While the batch before is still being synced, the batch in hand is full
// only at kGrowWhileSyncing times the packets or messages; once that sync
// has ended, at the plain count again.
TEST_F(BatchCommitTest, ABatchGrowsWhileTheOneBeforeIsStillBeingSynced) {
  std::mutex mutex;
  std::condition_variable released;
  bool release = false;
  TTossContextForTests run;
  TBatchCommit counted{run.context, [] {}, [&](const std::vector<std::string>&) {
                         std::unique_lock<std::mutex> lock(mutex);
                         released.wait(lock, [&] { return release; });
                         return 0;
                       }};
  counted.StartCounting();
  counted.AddTossedPacket(Packet("00000001.PKT"));
  ASSERT_TRUE(counted.Commit());  // its sync waits until released
  struct Case {
    size_t packets;
    uint32_t messages;
    bool full;
  };
  const uint32_t grow = TBatchCommit::kGrowWhileSyncing;
  const uint32_t committedAt = run.imported;
  for (const Case& c : {Case{TBatchCommit::kCommitPackets, 0, false}, Case{0, TBatchCommit::kCommitMessages, false},
                        Case{grow * TBatchCommit::kCommitPackets - 1, grow * TBatchCommit::kCommitMessages - 1, false},
                        Case{grow * TBatchCommit::kCommitPackets, 0, true},
                        Case{0, grow * TBatchCommit::kCommitMessages, true}}) {
    run.imported = committedAt + c.messages;
    // The grown size bounds a batch in the middle of a packet as well.
    for (const TBatchCommit::TAt at : {TBatchCommit::TAt::PacketEnd, TBatchCommit::TAt::MidPacket})
      EXPECT_EQ(counted.BatchFull(at, c.packets), c.full) << c.packets << " packets, " << c.messages << " messages";
  }
  {
    std::lock_guard<std::mutex> lock(mutex);
    release = true;
  }
  released.notify_all();
  EXPECT_TRUE(counted.Settle().onDisk);
  run.imported = committedAt + TBatchCommit::kCommitMessages;
  EXPECT_TRUE(counted.BatchFull(TBatchCommit::TAt::PacketEnd))
      << "with no sync under way the plain count makes a batch";
}

// A big packet committed in the middle is recorded as done up to there once
// the batch is on the disk, so a killed run's successor tosses only the rest.
TEST_F(BatchCommitTest, APacketInHandIsRecordedAsFarAsItsBatchIsOnTheDisk) {
  const std::string big = Packet("00000003.PKT");
  commit.Progress().Load(dir / "txrtoss.pos");

  ASSERT_TRUE(commit.Commit(true, TTossProgress::MarkOf(big, 80)));

  TTossProgress reloaded;
  reloaded.Load(dir / "txrtoss.pos");
  EXPECT_EQ(reloaded.DoneUpTo(big), 80);
  EXPECT_TRUE(platform::PathExists(big));
}

// The packet in hand when its batch's sync failed is kept whole at its end.
TEST_F(BatchCommitTest, APacketInHandWhenASyncFailedIsMarkedOnce) {
  const std::string big = Packet("00000003.PKT");
  syncError = 5;

  EXPECT_FALSE(commit.Commit(true, TTossProgress::MarkOf(big, 80)));

  EXPECT_FALSE(commit.TakeSyncFailedInHand(dir / "00000004.PKT"));
  EXPECT_TRUE(commit.TakeSyncFailedInHand(big));
  EXPECT_FALSE(commit.TakeSyncFailedInHand(big));
}

TEST_F(BatchCommitTest, NothingIsCommittedWithoutPacketsUnlessForced) {
  EXPECT_TRUE(commit.Commit());
  EXPECT_TRUE(events.empty());
  EXPECT_TRUE(commit.Commit(true));
  EXPECT_TRUE(Holds(events, "flush"));
}

}  // namespace
