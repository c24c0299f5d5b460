#include "support/txrlib/dupe_index.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/file.h"
#include "platform/file_system.h"
#include "platform/scratch_dir_for_tests.h"
#include "support/txrlib/dupe_file.h"
#include "support/txrlib/dupe_journal.h"
#include "support/txrlib/txrcrc.h"
#include "support/znlib/strcrc.h"
#include "support/znlib/zndate.h"

namespace txrcrc {
namespace {

std::string IndexedKey(const std::string& tag, int n) { return tag + "-" + std::to_string(n); }

// Fields of the index's layout, for damaging it on purpose.
constexpr size_t kIndexHeaderBytes = 40;
constexpr size_t kIndexAreaBytes = 92;
constexpr size_t kIndexFilterHeaderBytes = 24;

class DupeIndexFile : public ::testing::Test {
 protected:
  void TearDown() override {
    CRCINIT("");
    CRCDONE();
  }

  // Records keys from..from+count-1 in each area and writes the store whole.
  void RecordAndWrite(const std::vector<std::string>& tags, int from, int count) {
    CRCINIT(path_);
    ASSERT_EQ(GETCRCSTATUS(), 0);
    for (const std::string& tag : tags)
      for (int n = from; n < from + count; ++n) DLLCRCDUPECHECK(tag, "", IndexedKey(tag, n));
    CRCDONE();
  }

  std::shared_ptr<const DupeFileSource> StoreFile() {
    platform::File file;
    EXPECT_EQ(file.Open(path_, platform::OpenMode::kRead), 0);
    return std::make_shared<DupeFileSource>(std::move(file));
  }

  // The index on the disk describes the store's file as it is: what a
  // scan of the file finds, and a filter holding every checksum left in
  // the file. Gives the index.
  DupeIndex ExpectIndexDescribesTheFile() {
    DupeIndex index;
    EXPECT_TRUE(ReadDupeIndex(index_, index));
    if (!index.Filter) return index;
    const std::shared_ptr<const DupeFileSource> file = StoreFile();
    int64_t size = 0;
    uint64_t hash = 0;
    EXPECT_TRUE(HashDupeFile(*file, size, hash));
    EXPECT_EQ(index.StoreSize, size);
    EXPECT_EQ(index.StoreHash, hash);
    DupeStore scanned(zndate::TODAY());
    DupeIndex found;
    EXPECT_EQ(scanned.Load(file, {}, nullptr, &found), DupeFileResult::kComplete);
    EXPECT_TRUE(found.Filter);
    EXPECT_EQ(index.Areas.size(), found.Areas.size());
    for (size_t a = 0; a < std::min(index.Areas.size(), found.Areas.size()); ++a) {
      const DupeArea& ours = index.Areas[a];
      const DupeArea& theirs = found.Areas[a];
      SCOPED_TRACE(a);
      EXPECT_EQ(ours.AreaCrc, theirs.AreaCrc);
      EXPECT_EQ(ours.HitCount, theirs.HitCount);
      EXPECT_EQ(ours.Disk.At, theirs.Disk.At);
      EXPECT_EQ(ours.Disk.Count, theirs.Disk.Count);
      EXPECT_EQ(ours.Disk.FirstDate, theirs.Disk.FirstDate);
      EXPECT_EQ(ours.Disk.Crcs, theirs.Disk.Crcs);
      if (ours.Blocks.size() != 1 || theirs.Blocks.size() != 1) {
        ADD_FAILURE() << "one newest block each";
        continue;
      }
      EXPECT_EQ(ours.Blocks[0].Count, theirs.Blocks[0].Count);
      EXPECT_EQ(ours.Blocks[0].Date, theirs.Blocks[0].Date);
      EXPECT_EQ(ours.Blocks[0].Crcs, theirs.Blocks[0].Crcs);
      int64_t held = 0;
      ReadDupeBlocks(*file, ours.Disk.At, ours.Disk.Count, [&](const DupeBlock& block) {
        for (int32_t i = 0; i < block.Count; ++i) held += index.Filter->MayContain(ours.AreaCrc, block.Crcs[i]);
        return true;
      });
      EXPECT_EQ(held, ours.Disk.Crcs) << "every checksum in the file passes the filter";
    }
    return index;
  }

  std::string ReadIndexBytes() {
    std::string bytes;
    EXPECT_EQ(platform::ReadWholeFile(index_, bytes), 0);
    return bytes;
  }

  platform::ScratchDirForTests dir_;
  const std::string path_ = dir_ / "txrdupe.txr";
  const std::string index_ = dir_ / "txrdupe.txi";
};

// Written whole three times: the first index is built from the store in
// memory, the second from the filter of the loaded index with the new
// blocks added, the third anew once they would fill it beyond its size.
TEST_F(DupeIndexFile, TheIndexWrittenWithTheFileIsWhatALoadOfTheFileFinds) {
  const std::vector<std::string> tags{"AREA1", "AREA2", "AREA3"};
  RecordAndWrite(tags, 0, 200);
  const DupeIndex first = ExpectIndexDescribesTheFile();
  ASSERT_TRUE(first.Filter);
  RecordAndWrite(tags, 200, 20);
  const DupeIndex second = ExpectIndexDescribesTheFile();
  ASSERT_TRUE(second.Filter);
  EXPECT_EQ(second.Filter->Capacity(), first.Filter->Capacity()) << "the filter was carried on";
  RecordAndWrite(tags, 220, 200);
  const DupeIndex third = ExpectIndexDescribesTheFile();
  ASSERT_TRUE(third.Filter);
  EXPECT_GT(third.Filter->Capacity(), second.Filter->Capacity()) << "the filter was built anew";
}

// A loaded index leaves the filter's bits in its file, however large the
// store: a lookup reads the block it needs there.
TEST_F(DupeIndexFile, TheFilterOfALoadedIndexIsReadFromItsFile) {
  RecordAndWrite({"AREA1"}, 0, 200);
  DupeIndex index;
  ASSERT_TRUE(ReadDupeIndex(index_, index));
  ASSERT_TRUE(index.Filter);
  const int32_t area = znstring::STRCRC("AREA1"), crc = znstring::STRCRC(IndexedKey("AREA1", 3));
  EXPECT_TRUE(index.Filter->MayContain(area, crc));
  // Cleared in place, as no writer does: the filter now finds nothing.
  platform::File file;
  ASSERT_EQ(file.Open(index_, platform::OpenMode::kReadWrite), 0);
  const std::string zeros(index.Filter->Bytes(), '\0');
  const int64_t bits_at = file.Size() - 8 - static_cast<int64_t>(zeros.size());
  ASSERT_EQ(file.WriteAt(bits_at, zeros.data(), zeros.size()), 0);
  file.Close();
  EXPECT_FALSE(index.Filter->MayContain(area, crc));
  EXPECT_EQ(index.Filter->MayContainEach({uint64_t{static_cast<uint32_t>(area)} << 32 | static_cast<uint32_t>(crc)}),
            std::vector<bool>{false});
}

// An index written on the filter of the one before with pairs Added is,
// byte for byte, the index of a filter copied and given those pairs; the
// filter read from a file answers as the one in memory, one pair at a
// time or many at once.
TEST_F(DupeIndexFile, AnIndexWrittenOnTheFilterBeforeIsThatOfACopyWithTheNewPairs) {
  auto before = std::make_shared<DupeFilter>();
  before->Reset(3000, DupeFilter::kDefaultBitsPerPair);
  for (int32_t i = 0; i < 2000; ++i) before->Add(7, i * 7919);
  DupeIndex first;
  first.Filter = before;
  ASSERT_EQ(WriteDupeIndex(index_, first), 0);
  DupeIndex loaded;
  ASSERT_TRUE(ReadDupeIndex(index_, loaded));

  auto copy = std::make_shared<DupeFilter>(*before);
  std::vector<uint64_t> pairs;
  for (int32_t i = 0; i < 600; ++i) {
    copy->Add(8, i * 104729);
    loaded.Added.push_back(DupeFilter::Hash(8, i * 104729));
  }
  std::sort(loaded.Added.begin(), loaded.Added.end());
  const std::string on_loaded = dir_ / "loaded.txi", on_copy = dir_ / "copy.txi";
  ASSERT_EQ(WriteDupeIndex(on_loaded, loaded), 0);
  DupeIndex copied;
  copied.Filter = copy;
  ASSERT_EQ(WriteDupeIndex(on_copy, copied), 0);
  std::string a, b;
  ASSERT_EQ(platform::ReadWholeFile(on_loaded, a), 0);
  ASSERT_EQ(platform::ReadWholeFile(on_copy, b), 0);
  EXPECT_EQ(a, b);

  DupeIndex reread;
  ASSERT_TRUE(ReadDupeIndex(on_loaded, reread));
  for (int32_t area : {7, 8, 9})
    for (int32_t i = 0; i < 3000; i += 3)
      pairs.push_back(uint64_t{static_cast<uint32_t>(area)} << 32 | static_cast<uint32_t>(i * 7919));
  const std::vector<bool> each = reread.Filter->MayContainEach(pairs);
  ASSERT_EQ(each.size(), pairs.size());
  for (size_t i = 0; i < pairs.size(); ++i) {
    const auto area = static_cast<int32_t>(pairs[i] >> 32), crc = static_cast<int32_t>(pairs[i]);
    ASSERT_EQ(reread.Filter->MayContain(area, crc), copy->MayContain(area, crc)) << i;
    ASSERT_EQ(each[i], copy->MayContain(area, crc)) << i;
  }
}

// A journal that holds checksums of the file (its fold was killed before
// the journal went) gets no index: a load through one does not look for
// the journal's checksums in the file. The store counts each once.
TEST_F(DupeIndexFile, AJournalHoldingChecksumsOfTheFileGetsNoIndex) {
  RecordAndWrite({"AREA1", "AREA2"}, 0, 200);
  std::vector<DupeJournalEntry> held;
  for (int n = 0; n < 20; ++n)
    held.push_back({znstring::STRCRC("AREA1"), znstring::STRCRC(IndexedKey("AREA1", n)), zndate::TODAY()});
  ASSERT_EQ(AppendToJournal(DupeJournalName(path_), held), 0);
  platform::RemoveFile(index_);
  CRCINIT(path_);
  ASSERT_EQ(GETCRCSTATUS(), 0);
  EXPECT_FALSE(platform::PathExists(index_));
  EXPECT_EQ(CRCMEMCALC(2), 400);
  EXPECT_TRUE(DLLCRCDUPECHECK("AREA1", "", IndexedKey("AREA1", 5), false));
  CRCDONE();
  EXPECT_FALSE(platform::PathExists(DupeJournalName(path_)));
  ExpectIndexDescribesTheFile();
}

TEST_F(DupeIndexFile, AStoreWithNothingLeftInTheFileHasNoIndex) {
  RecordAndWrite({"AREA1"}, 0, 10);
  EXPECT_TRUE(platform::PathExists(path_));
  EXPECT_FALSE(platform::PathExists(index_)) << "a load reads one block per area anyway";
}

TEST_F(DupeIndexFile, ALoadTakesTheIndexItIsGivenInsteadOfReadingTheFile) {
  DupeIndex index;
  DupeArea area;
  area.AreaCrc = znstring::STRCRC("AREA1");
  area.HitCount = 7;
  area.Disk = {14 + 12, 3, 1000, 45};
  DupeBlock newest;
  newest.Count = 1;
  newest.Date = 1003;
  newest.Crcs[0] = znstring::STRCRC("k");
  area.Blocks.push_back(newest);
  index.Areas.push_back(area);
  auto filter = std::make_shared<DupeFilter>();
  filter->Reset(45, DupeFilter::kDefaultBitsPerPair);
  index.Filter = filter;
  DupeStore store(1003);
  // A file of no bytes at all: read, it would give no area.
  EXPECT_EQ(store.Load(std::make_shared<DupeFileSource>(std::vector<uint8_t>{}), {}, &index),
            DupeFileResult::kComplete);
  ASSERT_EQ(store.Areas().size(), 1u);
  EXPECT_EQ(store.Areas()[0].HitCount, 7);
  EXPECT_EQ(store.Areas()[0].Disk.Count, 3);
  EXPECT_EQ(store.MemCalc(2), 46);
  EXPECT_TRUE(store.DupeCheck("AREA1", "", "k", false));
  EXPECT_EQ(store.Filter(), index.Filter);
}

// However the index was left (by a normal run, a kill while it or the file
// was written, the disk), every key recorded before is a dupe after the
// next load, and the load leaves an index that describes the file.
TEST_F(DupeIndexFile, ADupeIsCaughtWhateverBecameOfTheIndex) {
  const std::vector<std::string> before{"AREA1", "AREA2"};
  const std::vector<std::string> all{"AREA1", "AREA2", "AREA3"};
  const auto lays = [&](const std::string& bytes) {
    return [this, bytes]() { ASSERT_EQ(platform::WriteWholeFile(index_, bytes), 0); };
  };
  const auto cuts = [&](size_t length) {
    return [this, length]() {
      const std::string bytes = ReadIndexBytes();
      ASSERT_LT(length, bytes.size());
      ASSERT_EQ(platform::WriteWholeFile(index_, bytes.substr(0, length)), 0);
    };
  };
  // Overwrites `count` bytes at `at` (from the end when negative) with `value`.
  const auto overwrites = [&](long at, size_t count, char value) {
    return [this, at, count, value]() {
      std::string bytes = ReadIndexBytes();
      const size_t from = at < 0 ? bytes.size() - static_cast<size_t>(-at) : static_cast<size_t>(at);
      ASSERT_LE(from + count, bytes.size());
      for (size_t i = from; i < from + count; ++i) bytes[i] = value == '~' ? static_cast<char>(~bytes[i]) : value;
      ASSERT_EQ(platform::WriteWholeFile(index_, bytes), 0);
    };
  };
  const size_t filter_at = kIndexHeaderBytes + all.size() * kIndexAreaBytes + kIndexFilterHeaderBytes;
  std::string stale;
  const struct {
    const char* what;
    std::function<void()> damage;
  } cases[] = {
      {"as the run left it", [] {}},
      {"missing", [this] { platform::RemoveFile(index_); }},
      {"of the file before (killed once the file was in place)", [&] { lays(stale)(); }},
      {"empty (killed at once)", cuts(0)},
      {"cut in the header", cuts(9)},
      {"cut after the header", cuts(kIndexHeaderBytes)},
      {"cut among the areas", cuts(kIndexHeaderBytes + kIndexAreaBytes + 5)},
      {"cut in the filter", cuts(filter_at + 64)},
      {"cut before its hash", [&] { cuts(ReadIndexBytes().size() - 8)(); }},
      {"cut in its hash", [&] { cuts(ReadIndexBytes().size() - 1)(); }},
      {"an area left without blocks in the file", overwrites(kIndexHeaderBytes + 8, 4, '\0')},
      {"a filter of zeros", [&] { overwrites(static_cast<long>(filter_at), ReadIndexBytes().size() - filter_at - 8, '\0')(); }},
      {"a byte of its hash", overwrites(-3, 1, '~')},
      {"another level", overwrites(10, 1, '~')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    platform::RemoveFile(path_);
    platform::RemoveFile(index_);
    RecordAndWrite(before, 0, 100);
    stale = ReadIndexBytes();
    RecordAndWrite(all, 100, 100);
    c.damage();

    CRCINIT(path_);
    EXPECT_EQ(GETCRCSTATUS(), 0);
    int missed = 0;
    for (const std::string& tag : all)
      for (int n = tag == "AREA3" ? 100 : 0; n < 200; ++n) missed += !DLLCRCDUPECHECK(tag, "", IndexedKey(tag, n), false);
    EXPECT_EQ(missed, 0);
    EXPECT_FALSE(DLLCRCDUPECHECK("AREA1", "", "new", false));
    EXPECT_FALSE(DLLCRCDUPECHECK("AREA3", "", IndexedKey("AREA3", 0), false));
    ExpectIndexDescribesTheFile();
    CRCFORGET();
  }
}

// A writer killed at any moment: the file is the old or the new one, the
// index whole or not, and whatever was written whole before is found.
TEST_F(DupeIndexFile, AWriterKilledAtAnyMomentLosesNoDupe) {
  RecordAndWrite({"AREA1", "AREA2"}, 0, 300);
  for (int round = 0; round < 24; ++round) {
    SCOPED_TRACE(round);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      CRCINIT(path_);
      for (int n = 1000 + 100 * round; n < 1100 + 100 * round; ++n) DLLCRCDUPECHECK("AREA3", "", IndexedKey("AREA3", n));
      CRCDONE();
      _exit(0);
    }
    usleep(static_cast<useconds_t>(round * round * 50));
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);

    CRCINIT(path_);
    EXPECT_EQ(GETCRCSTATUS(), 0);
    int missed = 0;
    for (const std::string tag : {"AREA1", "AREA2"})
      for (int n = 0; n < 300; ++n) missed += !DLLCRCDUPECHECK(tag, "", IndexedKey(tag, n), false);
    EXPECT_EQ(missed, 0);
    // What the killed writer put in place is whole too.
    const bool written = DLLCRCDUPECHECK("AREA3", "", IndexedKey("AREA3", 1000 + 100 * round), false);
    for (int n = 1000 + 100 * round; written && n < 1100 + 100 * round; ++n)
      missed += !DLLCRCDUPECHECK("AREA3", "", IndexedKey("AREA3", n), false);
    EXPECT_EQ(missed, 0);
    ExpectIndexDescribesTheFile();
    CRCFORGET();
  }
}

}  // namespace
}  // namespace txrcrc
