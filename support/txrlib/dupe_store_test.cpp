#include "support/txrlib/dupe_store.h"

#include <gtest/gtest.h>

#include <memory>

#include "support/txrlib/dupe_file.h"
#include "support/txrlib/dupe_file_source.h"
#include "support/txrlib/dupe_file_writer.h"
#include "support/znlib/strcrc.h"

namespace txrcrc {
namespace {

constexpr int32_t kToday = 150000;

DupeBlock FullBlock(int32_t date, int32_t first_crc) {
  DupeBlock block;
  block.Count = kCrcsPerBlock;
  block.Date = date;
  for (int32_t i = 0; i < kCrcsPerBlock; ++i) block.Crcs[i] = first_crc + i;
  return block;
}

DupeArea Area(int32_t crc, std::vector<DupeBlock> blocks, int32_t hits = 0) {
  DupeArea area;
  area.AreaCrc = crc;
  area.HitCount = hits;
  area.Blocks = std::move(blocks);
  return area;
}

std::shared_ptr<const DupeFileSource> FileOf(const std::vector<DupeArea>& areas) {
  return std::make_shared<DupeFileSource>(EncodeDupeFile(areas));
}

// A file of `keys` keys "old0", "old1", ... in each area, recorded some
// days ago.
std::shared_ptr<const DupeFileSource> History(const std::vector<std::string>& tags, int keys) {
  DupeStore writer(kToday - 10);
  for (int i = 0; i < keys; ++i)
    for (const std::string& tag : tags) writer.DupeCheck(tag, "s", "old" + std::to_string(i));
  return FileOf(writer.Areas());
}

// The file the store writes whole, its blocks left on the disk copied.
std::vector<uint8_t> Written(const DupeStore& store) {
  std::vector<uint8_t> file;
  DupeFileWriter out([&file](const uint8_t* data, size_t size) {
    file.insert(file.end(), data, data + size);
    return 0;
  });
  EXPECT_EQ(WriteDupeFile(store.Image(), store.File().get(), out), 0);
  return file;
}

const DupeArea& AreaOf(const DupeStore& store, const std::string& tag) {
  for (const DupeArea& area : store.Areas())
    if (area.AreaCrc == znstring::STRCRC(tag)) return area;
  static const DupeArea none;
  return none;
}

TEST(DupeStore, SameKeyTwiceIsADupeAndCountsAHit) {
  DupeStore store(kToday);
  EXPECT_FALSE(store.DupeCheck("ECHO", "Sender", "2:240/1 12345678"));
  EXPECT_TRUE(store.DupeCheck("ECHO", "Sender", "2:240/1 12345678"));
  ASSERT_EQ(store.Areas().size(), 1u);
  const DupeArea& area = store.Areas()[0];
  EXPECT_EQ(area.AreaCrc, znstring::STRCRC("ECHO"));
  EXPECT_EQ(area.HitCount, 1);
  ASSERT_EQ(area.Blocks.size(), 1u);
  EXPECT_EQ(area.Blocks[0].Count, 1);
  EXPECT_EQ(area.Blocks[0].Date, kToday);
  EXPECT_EQ(area.Blocks[0].Crcs[0], znstring::STRCRC("2:240/1 12345678Sender"));
}

TEST(DupeStore, KeyIsPart1ThenPart2CaseInsensitive) {
  DupeStore store(kToday);
  EXPECT_FALSE(store.DupeCheck("ECHO", "part2", "part1"));
  EXPECT_TRUE(store.DupeCheck("echo", "PART2", "PART1"));
  // The same text split differently is the same key.
  EXPECT_TRUE(store.DupeCheck("ECHO", "t2", "part1par"));
  // Swapped parts are another key.
  EXPECT_FALSE(store.DupeCheck("ECHO", "part1", "part2"));
}

TEST(DupeStore, KeyIsCutAt255Characters) {
  DupeStore store(kToday);
  const std::string part1(250, 'x');
  EXPECT_FALSE(store.DupeCheck("ECHO", "sender-one", part1));
  EXPECT_TRUE(store.DupeCheck("ECHO", "sender-two", part1));
  EXPECT_EQ(store.Areas()[0].Blocks[0].Crcs[0], znstring::STRCRC(part1 + "sende"));
}

TEST(DupeStore, AreasAreSeparate) {
  DupeStore store(kToday);
  EXPECT_FALSE(store.DupeCheck("ONE", "a", "key"));
  EXPECT_FALSE(store.DupeCheck("TWO", "a", "key"));
  EXPECT_EQ(store.Areas().size(), 2u);
}

TEST(DupeStore, EmptyTagOrKeyChangesNothing) {
  DupeStore store(kToday);
  EXPECT_FALSE(store.DupeCheck("", "a", "key"));
  EXPECT_FALSE(store.DupeCheck("ECHO", "", ""));
  EXPECT_TRUE(store.Empty());
}

TEST(DupeStore, AreasStaySortedBySignedCrc) {
  DupeStore store(kToday);
  for (const char* tag : {"ALPHA", "BETA", "GAMMA", "DELTA", "EPSILON", "ZETA", "ETA"}) {
    store.DupeCheck(tag, "a", "key");
  }
  const auto& areas = store.Areas();
  ASSERT_EQ(areas.size(), 7u);
  bool negative = false, positive = false;
  for (size_t i = 0; i < areas.size(); ++i) {
    (areas[i].AreaCrc < 0 ? negative : positive) = true;
    if (i > 0) {
      EXPECT_LT(areas[i - 1].AreaCrc, areas[i].AreaCrc);
    }
  }
  EXPECT_TRUE(negative && positive) << "the tags should cover both signs";
}

TEST(DupeStore, SixteenthKeyOpensSecondBlockAndWearsDownHits) {
  DupeStore store(kToday);
  store.Adopt({Area(znstring::STRCRC("ECHO"), {}, 3)});
  for (int i = 0; i < 15; ++i) store.DupeCheck("ECHO", "s", "key" + std::to_string(i));
  // The first block of an area does not touch HitCount.
  EXPECT_EQ(store.Areas()[0].HitCount, 3);
  ASSERT_EQ(store.Areas()[0].Blocks.size(), 1u);
  EXPECT_EQ(store.Areas()[0].Blocks[0].Count, 15);

  EXPECT_FALSE(store.DupeCheck("ECHO", "s", "key15"));
  const DupeArea& area = store.Areas()[0];
  ASSERT_EQ(area.Blocks.size(), 2u);
  EXPECT_EQ(area.Blocks[1].Count, 1);
  EXPECT_EQ(area.Blocks[1].Date, kToday);
  EXPECT_EQ(area.Blocks[1].Crcs[0], znstring::STRCRC("key15s"));
  for (int i = 1; i < kCrcsPerBlock; ++i) EXPECT_EQ(area.Blocks[1].Crcs[i], 0);
  EXPECT_EQ(area.HitCount, 2);
  // Keys in the older block are still found.
  EXPECT_TRUE(store.DupeCheck("ECHO", "s", "key0"));
}

TEST(DupeStore, DeleteAreaRemovesOnlyThatArea) {
  DupeStore store(kToday);
  store.DupeCheck("ONE", "a", "key");
  store.DupeCheck("TWO", "a", "key");
  store.DeleteArea("unknown");
  EXPECT_EQ(store.Areas().size(), 2u);
  store.DeleteArea("one");
  ASSERT_EQ(store.Areas().size(), 1u);
  EXPECT_EQ(store.Areas()[0].AreaCrc, znstring::STRCRC("TWO"));
}

TEST(DupeStore, MemCalcKinds) {
  DupeStore store(kToday);
  store.Adopt({Area(1, {FullBlock(kToday, 10), FullBlock(kToday, 40)}),
               Area(2, {FullBlock(kToday, 70)})});
  store.DupeCheck("ECHO", "a", "key");
  // 3 areas, 4 blocks, 46 checksums.
  EXPECT_EQ(store.MemCalc(0), 3 * 20 + 4 * 76);
  EXPECT_EQ(store.MemCalc(1), 3 * 20 + 4 * 76);
  EXPECT_EQ(store.MemCalc(2), 46);
  EXPECT_EQ(store.MemCalc(3), 3);
  EXPECT_EQ(store.MemCalc(4), 0);
}

TEST(DupeStore, LimitSetters) {
  struct Case { int32_t given; int32_t age_limit; };
  for (const Case& c : {Case{-5, 77}, Case{0, 1000}, Case{5000, 1000}, Case{1, 1},
                        Case{1000, 1000}, Case{30, 30}}) {
    DupeStore store(kToday);
    store.SetAgeLimit(77);
    store.SetAgeLimit(c.given);
    EXPECT_EQ(store.AgeLimit(), c.age_limit) << c.given;
  }
  struct MaxCase { int32_t given; int32_t max; };
  for (const MaxCase& c : {MaxCase{3, 15}, MaxCase{0, 1000000}, MaxCase{-1, 1000000},
                           MaxCase{1000001, 1000000}, MaxCase{1, 15}, MaxCase{15, 15},
                           MaxCase{30, 30}, MaxCase{1000000, 1000000}}) {
    DupeStore store(kToday);
    store.SetMaxAreaMsgs(c.given);
    EXPECT_EQ(store.MaxAreaCrcs(), c.max) << c.given;
  }
}

TEST(DupeStore, CrunchByCountDropsOldestWholeBlocks) {
  DupeStore store(kToday);
  store.SetMaxAreaMsgs(30);
  DupeBlock partial = FullBlock(kToday, 70);
  partial.Count = 1;
  store.Adopt({Area(1, {FullBlock(kToday, 10), FullBlock(kToday, 40), partial}),
               Area(2, {FullBlock(kToday, 100), FullBlock(kToday, 130)})});
  EXPECT_TRUE(store.Crunch());
  // 3 blocks count as 45 > 30 although only 31 checksums are used.
  ASSERT_EQ(store.Areas()[0].Blocks.size(), 2u);
  EXPECT_EQ(store.Areas()[0].Blocks[0].Crcs[0], 40);
  EXPECT_EQ(store.Areas()[1].Blocks.size(), 2u);
  EXPECT_FALSE(store.Crunch());
}

TEST(DupeStore, CountLimitAlwaysLeavesOneBlock) {
  DupeStore store(kToday);
  store.SetMaxAreaMsgs(3);  // becomes 15
  store.Adopt({Area(1, {FullBlock(kToday, 10), FullBlock(kToday, 40), FullBlock(kToday, 70)})});
  EXPECT_TRUE(store.Crunch());
  ASSERT_EQ(store.Areas()[0].Blocks.size(), 1u);
  EXPECT_EQ(store.Areas()[0].Blocks[0].Crcs[0], 70);
}

TEST(DupeStore, CrunchByAgeGoesByTheDayABlockWasOpened) {
  DupeStore store(kToday);
  store.SetAgeLimit(30);
  store.Adopt({
      Area(1, {FullBlock(kToday - 31, 10), FullBlock(kToday - 30, 40), FullBlock(kToday - 29, 70)}),
      Area(2, {FullBlock(kToday - 30, 100)}),  // gone with its only block
      Area(3, {FullBlock(kToday - 29, 130)}),
  });
  EXPECT_TRUE(store.Crunch());
  ASSERT_EQ(store.Areas().size(), 2u);
  EXPECT_EQ(store.Areas()[0].AreaCrc, 1);
  ASSERT_EQ(store.Areas()[0].Blocks.size(), 1u);
  EXPECT_EQ(store.Areas()[0].Blocks[0].Date, kToday - 29);
  EXPECT_EQ(store.Areas()[1].AreaCrc, 3);
}

TEST(DupeStore, CrunchRemovesAreasWithoutBlocks) {
  DupeStore store(kToday);
  EXPECT_FALSE(store.Crunch());
  store.Adopt({Area(1, {}), Area(2, {FullBlock(kToday, 1)})});
  EXPECT_TRUE(store.Crunch());
  ASSERT_EQ(store.Areas().size(), 1u);
  EXPECT_EQ(store.Areas()[0].AreaCrc, 2);
}

TEST(DupeStore, AdoptSortsAndMergesAnAreaGivenTwice) {
  DupeStore store(kToday);
  store.Adopt({Area(50, {FullBlock(kToday - 1, 500)}, 2),
               Area(-7, {FullBlock(kToday, 700)}),
               Area(50, {FullBlock(kToday - 2, 900)}, 3)});
  const auto& areas = store.Areas();
  ASSERT_EQ(areas.size(), 2u);
  EXPECT_EQ(areas[0].AreaCrc, -7);
  EXPECT_EQ(areas[1].AreaCrc, 50);
  EXPECT_EQ(areas[1].HitCount, 5);
  ASSERT_EQ(areas[1].Blocks.size(), 2u);
  EXPECT_EQ(areas[1].Blocks[0].Crcs[0], 900);  // the older block first
  EXPECT_EQ(areas[1].Blocks[1].Crcs[0], 500);
}

// The lookup follows what the blocks hold: keys read back from the file are
// dupes, keys of blocks the crunch dropped are new again.
TEST(DupeStore, LookupFollowsAdoptedAndCrunchedBlocks) {
  auto key = [](int i) { return "2:240/1 " + std::to_string(1000 + i); };
  DupeStore writer(kToday);
  for (int i = 0; i < 20; ++i) EXPECT_FALSE(writer.DupeCheck("ECHO", "Sender", key(i))) << i;
  const DupeFileContents read = DecodeDupeFile(EncodeDupeFile(writer.Areas()));
  ASSERT_EQ(read.Result, DupeFileResult::kComplete);

  DupeStore store(kToday);
  store.Adopt(read.Areas);
  store.SetMaxAreaMsgs(15);
  EXPECT_TRUE(store.DupeCheck("ECHO", "Sender", key(19)));
  EXPECT_TRUE(store.Crunch());  // the first block, keys 0..14, goes
  for (int i = 15; i < 20; ++i) EXPECT_TRUE(store.DupeCheck("ECHO", "Sender", key(i))) << i;
  for (int i = 0; i < 15; ++i) EXPECT_FALSE(store.DupeCheck("ECHO", "Sender", key(i))) << i;
}

// Loaded from a file, an area keeps only its newest block in memory; the
// older ones are looked up in the file, and a key none holds is new.
TEST(DupeStore, LookupsReachTheBlocksLeftInTheFile) {
  DupeStore store(kToday);
  ASSERT_EQ(store.Load(History({"ONE", "TWO"}, 100), {}), DupeFileResult::kComplete);
  ASSERT_EQ(store.Areas().size(), 2u);
  for (const DupeArea& area : store.Areas()) {
    EXPECT_EQ(area.Disk.Count, 6);
    EXPECT_EQ(area.Disk.Crcs, 90);
    EXPECT_EQ(area.Blocks.size(), 1u);
  }
  EXPECT_EQ(store.MemCalc(2), 200);
  EXPECT_EQ(store.MemCalc(1), 2 * 20 + 14 * 76);
  for (int i : {0, 44, 89, 90, 99}) EXPECT_TRUE(store.DupeCheck("ONE", "s", "old" + std::to_string(i), false)) << i;
  EXPECT_FALSE(store.DupeCheck("ONE", "s", "never", false));
  EXPECT_FALSE(store.DupeCheck("THREE", "s", "old0", false)) << "another area";
  EXPECT_EQ(AreaOf(store, "ONE").HitCount, 5);
  EXPECT_FALSE(store.DupeCheck("TWO", "s", "new"));
  EXPECT_TRUE(store.DupeCheck("TWO", "s", "new"));
}

// A filter of a single block lets nearly every key through to the file,
// where a key that is not there is not found.
TEST(DupeStore, AKeyTheFilterLetsThroughIsLookedForInTheFile) {
  const std::shared_ptr<const DupeFileSource> file = History({"ECHO"}, 600);
  DupeStore store(kToday);
  store.SetFilterBits(0);
  ASSERT_EQ(store.Load(file, {}), DupeFileResult::kComplete);
  // The same filter as the store's, of the checksums in the file's older blocks.
  DupeFilter filter;
  filter.Reset(0, 0);
  for (int i = 0; i < 585; ++i) filter.Add(znstring::STRCRC("ECHO"), znstring::STRCRC("old" + std::to_string(i) + "s"));
  int passed = 0;
  for (int i = 0; i < 50; ++i) {
    const std::string key = "new" + std::to_string(i);
    if (filter.MayContain(znstring::STRCRC("ECHO"), znstring::STRCRC(key + "s"))) ++passed;
    EXPECT_FALSE(store.DupeCheck("ECHO", "s", key, false)) << key;
  }
  EXPECT_GE(passed, 45) << "the filter should let most keys through";
  EXPECT_TRUE(store.DupeCheck("ECHO", "s", "old7", false));
  EXPECT_EQ(AreaOf(store, "ECHO").HitCount, 1);
  // A key the file was searched for in vain is recorded and then found;
  // the file's keys are found after it all the same.
  EXPECT_FALSE(store.DupeCheck("ECHO", "s", "new3"));
  EXPECT_TRUE(store.DupeCheck("ECHO", "s", "new3", false));
  EXPECT_TRUE(store.DupeCheck("ECHO", "s", "old8", false));
  EXPECT_FALSE(store.DupeCheck("ECHO", "s", "new4", false));
}

// The limits drop blocks left in the file as they drop blocks in memory:
// the same store read whole and read with its older blocks on the disk
// crunch alike and write the same file.
TEST(DupeStore, TheLimitsTreatBlocksInTheFileAsBlocksInMemory) {
  const std::vector<DupeArea> areas = {
      Area(1, {FullBlock(kToday - 40, 10), FullBlock(kToday - 35, 40), FullBlock(kToday - 31, 70),
               FullBlock(kToday - 30, 100), FullBlock(kToday - 29, 130), FullBlock(kToday - 10, 160)}, 4),
      Area(2, {FullBlock(kToday - 50, 200)}),
      Area(3, {FullBlock(kToday - 45, 300), FullBlock(kToday - 44, 330)}, 1),
      Area(4, {FullBlock(kToday - 5, 400), FullBlock(kToday - 5, 430), FullBlock(kToday - 5, 460),
               FullBlock(kToday - 5, 490)}),
  };
  struct Case {
    int32_t age;
    int32_t max;
  };
  for (const Case& c : {Case{30, 0}, Case{0, 30}, Case{31, 45}, Case{20, 15}, Case{1000, 1000000}, Case{46, 60}}) {
    SCOPED_TRACE(std::to_string(c.age) + " days, " + std::to_string(c.max) + " checksums");
    DupeStore whole(kToday), on_disk(kToday);
    whole.Adopt(areas);
    ASSERT_EQ(on_disk.Load(FileOf(areas), {}), DupeFileResult::kComplete);
    for (DupeStore* store : {&whole, &on_disk}) {
      store->SetAgeLimit(c.age);
      store->SetMaxAreaMsgs(c.max);
    }
    EXPECT_EQ(on_disk.Crunch(), whole.Crunch());
    for (uint8_t kind : {1, 2, 3}) EXPECT_EQ(on_disk.MemCalc(kind), whole.MemCalc(kind)) << int{kind};
    EXPECT_EQ(Written(on_disk), EncodeDupeFile(whole.Areas()));
    // A second crunch, with the limits narrowed, starts where the first left.
    for (DupeStore* store : {&whole, &on_disk}) store->SetMaxAreaMsgs(15);
    EXPECT_EQ(on_disk.Crunch(), whole.Crunch());
    EXPECT_EQ(Written(on_disk), EncodeDupeFile(whole.Areas()));
  }
}

// Keys of blocks the crunch dropped from the file are new again.
TEST(DupeStore, LookupsLeaveOutTheBlocksTheCrunchDroppedFromTheFile) {
  DupeStore store(kToday);
  ASSERT_EQ(store.Load(History({"ECHO"}, 20), {}), DupeFileResult::kComplete);
  ASSERT_EQ(store.Areas()[0].Disk.Count, 1);
  EXPECT_TRUE(store.DupeCheck("ECHO", "s", "old3", false));
  store.SetMaxAreaMsgs(15);
  EXPECT_TRUE(store.Crunch());
  EXPECT_EQ(store.Areas()[0].Disk.Count, 0);
  for (int i = 0; i < 15; ++i) EXPECT_FALSE(store.DupeCheck("ECHO", "s", "old" + std::to_string(i), false)) << i;
  for (int i = 15; i < 20; ++i) EXPECT_TRUE(store.DupeCheck("ECHO", "s", "old" + std::to_string(i), false)) << i;
}

// A store loaded with its older blocks on the disk, given a journal and new
// keys, writes the file the same store held whole in memory writes.
TEST(DupeStore, TheFileWrittenFromTheDiskIsTheFileWrittenFromMemory) {
  const std::shared_ptr<const DupeFileSource> file = History({"ONE", "TWO", "THREE"}, 40);
  std::vector<DupeJournalEntry> journal;
  for (int i = 0; i < 30; ++i) journal.push_back({znstring::STRCRC("TWO"), znstring::STRCRC("j" + std::to_string(i)), kToday - 1});
  // One the file holds already, in an older block and in the newest.
  journal.push_back({znstring::STRCRC("TWO"), znstring::STRCRC("old3s"), kToday - 1});
  journal.push_back({znstring::STRCRC("TWO"), znstring::STRCRC("old39s"), kToday - 1});
  journal.push_back({znstring::STRCRC("FOUR"), znstring::STRCRC("j"), kToday - 1});
  // One twice.
  journal.push_back({znstring::STRCRC("TWO"), znstring::STRCRC("j7"), kToday - 1});

  DupeStore whole(kToday), on_disk(kToday);
  whole.Adopt(DecodeDupeFile(*file).Areas);
  for (const DupeJournalEntry& e : journal) whole.Replay(e);
  ASSERT_EQ(on_disk.Load(file, journal), DupeFileResult::kComplete);
  for (DupeStore* store : {&whole, &on_disk}) {
    for (int i = 0; i < 25; ++i) store->DupeCheck("ONE", "s", "n" + std::to_string(i));
    store->DupeCheck("THREE", "s", "old0");
    store->DupeCheck("TWO", "", "j5");
    store->DupeCheck("FIVE", "s", "n");
  }
  EXPECT_EQ(on_disk.MemCalc(2), whole.MemCalc(2));
  EXPECT_EQ(on_disk.MemCalc(2), 3 * 40 + 30 + 1 + 25 + 1);
  EXPECT_EQ(Written(on_disk), EncodeDupeFile(whole.Areas()));
  // Crunched, the checksums of the blocks dropped from memory are gone.
  for (DupeStore* store : {&whole, &on_disk}) {
    store->SetMaxAreaMsgs(30);
    EXPECT_TRUE(store->Crunch());
  }
  EXPECT_EQ(Written(on_disk), EncodeDupeFile(whole.Areas()));
  for (const std::string key : {"j0", "j14", "j15", "j29", "j", "old39s"})
    for (const std::string tag : {"TWO", "FOUR"})
      EXPECT_EQ(on_disk.DupeCheck(tag, "", key, false), whole.DupeCheck(tag, "", key, false)) << tag << " " << key;
}

// A journal the file took in already (its fold was cut off before the
// journal went) adds nothing.
TEST(DupeStore, AJournalTheFileHoldsAddsNothing) {
  DupeStore writer(kToday);
  std::vector<DupeJournalEntry> journal;
  for (int i = 0; i < 100; ++i) {
    writer.DupeCheck("ECHO", "s", "k" + std::to_string(i));
    journal.push_back({znstring::STRCRC("ECHO"), znstring::STRCRC("k" + std::to_string(i) + "s"), kToday});
  }
  const std::vector<uint8_t> bytes = EncodeDupeFile(writer.Areas());
  DupeStore store(kToday);
  ASSERT_EQ(store.Load(std::make_shared<DupeFileSource>(bytes), journal), DupeFileResult::kComplete);
  EXPECT_EQ(store.MemCalc(2), 100);
  EXPECT_EQ(Written(store), bytes);
}

}  // namespace
}  // namespace txrcrc
