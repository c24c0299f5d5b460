/*
 * Drives TBatchSync in a scratch directory that holds a store file reading "old" and two packet
 * files, with a sync function each test supplies. One test records how the disk looks from inside
 * the sync and returns 0; the other returns 5.
 */
#include "shared/engine/toss/batch_sync.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/dir_listing.h"
#include "platform/file_system.h"
#include "platform/scratch_dir_for_tests.h"
#include "support/txrlib/dupe_file.h"
#include "tests/support/test_files.h"

namespace {

class BatchSyncTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(platform::WriteWholeFile(store, "old"), 0);
    for (const std::string& pkt : packets) ASSERT_EQ(platform::WriteWholeFile(pkt, "packet"), 0);
  }

  std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (const auto& info : platform::ListDirectory(dir / "*")) names.push_back(info.name);
    std::sort(names.begin(), names.end());
    return names;
  }
  TBatchSync::TBatch Batch() {
    TBatchSync::TBatch batch;
    batch.paths = {dir / "area"};
    batch.packets = packets;
    // A snapshot with no areas, so the committed store should equal EncodeDupeFile of no entries.
    batch.dupes = std::make_unique<txrcrc::DupeSnapshot>(store, std::vector<txrcrc::DupeArea>{}, nullptr, nullptr,
                                                         txrcrc::DupeFilter::kDefaultBitsPerPair);
    return batch;
  }

  platform::ScratchDirForTests dir;
  const std::string store = dir / "txrdupe.txr";
  const std::vector<std::string> packets{dir / "00000001.PKT", dir / "00000002.PKT"};
};

// At the moment of the sync the snapshot lies beside the store's file, so
// the sync covers it; the file gets it, and the packets go, only afterwards.
TEST_F(BatchSyncTest, TheSnapshotAndThePacketsWaitForTheSync) {
  std::vector<std::string> synced;
  std::string storeAtSync;
  size_t filesAtSync = 0;
  // Runs on the worker during the sync, keeping the paths it was given and how the store and the
  // directory look at that moment.
  TBatchSync sync([&](const std::vector<std::string>& paths) {
    synced = paths;
    storeAtSync = testfiles::ReadText(store);
    filesAtSync = Names().size();
    return 0;
  });
  EXPECT_FALSE(sync.Finish()) << "nothing under way";
  sync.Start(Batch());
  std::optional<TBatchSync::TOutcome> done = sync.Finish();
  ASSERT_TRUE(done);
  EXPECT_EQ(done->syncError, 0);
  EXPECT_EQ(done->dupeError, 0);
  // Start appended the store's path after the batch's own path.
  EXPECT_EQ(synced, (std::vector<std::string>{dir / "area", store}));
  EXPECT_EQ(storeAtSync, "old");
  EXPECT_EQ(filesAtSync, 4u) << "the store, its snapshot and the two packets";
  const std::vector<uint8_t> empty = txrcrc::EncodeDupeFile({});
  EXPECT_EQ(testfiles::ReadText(store), std::string(empty.begin(), empty.end()));
  // The snapshot has replaced the store and both packets are erased, so one name is left.
  EXPECT_EQ(Names(), std::vector<std::string>{"txrdupe.txr"});
  ASSERT_TRUE(done->batch.dupes);
  EXPECT_TRUE(done->batch.dupes->TakeHold()) << "the new file is held for the store";
  // Finish already handed the outcome over, so a second call has nothing to give.
  EXPECT_FALSE(sync.Finish());
}

// A failed sync leaves the store's file as it was and every packet of the batch.
TEST_F(BatchSyncTest, AFailedSyncKeepsThePacketsAndTheOldStore) {
  TBatchSync sync([](const std::vector<std::string>&) { return 5; });
  sync.Start(Batch());
  std::optional<TBatchSync::TOutcome> done = sync.Finish();
  ASSERT_TRUE(done);
  EXPECT_EQ(done->syncError, 5);
  EXPECT_EQ(done->batch.packets, packets);
  EXPECT_EQ(testfiles::ReadText(store), "old");
  // The snapshot was abandoned, so nothing new lies beside the store.
  EXPECT_EQ(Names(), (std::vector<std::string>{"00000001.PKT", "00000002.PKT", "txrdupe.txr"}));
}

}  // namespace
