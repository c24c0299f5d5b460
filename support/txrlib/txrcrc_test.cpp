#include "support/txrlib/txrcrc.h"

#include <gtest/gtest.h>

#include <optional>

#include "platform/dir_listing.h"
#include "platform/file.h"
#include "platform/file_system.h"
#include "platform/locks.h"
#include "platform/scratch_dir_for_tests.h"
#include "support/txrlib/dupe_file.h"
#include "support/txrlib/dupe_store.h"
#include "support/znlib/strcrc.h"
#include "support/znlib/zndate.h"

namespace txrcrc {
namespace {

// A file built field by field from the layout of "txrdupe.txr".
struct DupeFixture {
  std::string bytes;
  DupeFixture& Long(int32_t v) {
    const auto u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<char>((u >> (8 * i)) & 0xFF));
    return *this;
  }
  DupeFixture& Frame() {
    bytes += std::string("TXRDUPEREC\x0E\x00\x0F\x00", 14);
    return *this;
  }
  DupeFixture& AreaRecord(const std::string& tag, int32_t hits, int32_t blocks) {
    return Long(znstring::STRCRC(tag)).Long(hits).Long(blocks);
  }
  DupeFixture& Block(int32_t date, std::vector<std::string> keys) {
    Long(static_cast<int32_t>(keys.size())).Long(date);
    for (const std::string& key : keys) Long(znstring::STRCRC(key));
    for (size_t i = keys.size(); i < 15; ++i) Long(0);
    return *this;
  }
  DupeFixture& RawBlock(int32_t count, int32_t date) {
    Long(count).Long(date);
    for (int i = 0; i < 15; ++i) Long(i + 1);
    return *this;
  }
  DupeFixture& End() { return Long(0).Long(0).Long(0); }
};

std::vector<std::string> Names(const std::string& dir) {
  std::vector<std::string> names;
  for (const platform::FileInfo& info : platform::ListDirectory(dir + "/*")) names.push_back(info.name);
  return names;
}

std::vector<std::string> Keys(const std::string& prefix, int n) {
  std::vector<std::string> keys;
  for (int i = 0; i < n; ++i) keys.push_back(prefix + std::to_string(i));
  return keys;
}

class TxrCrc : public ::testing::Test {
 protected:
  void SetUp() override { today_ = zndate::TODAY(); }
  void TearDown() override {
    // Leave the library as a fresh process finds it.
    CRCINIT("");
    CRCDONE();
    SETCRCAGELIMIT(0);
    SETCRCMAXAREAMSGS(0);
  }
  void WriteFile(const std::string& bytes) {
    ASSERT_EQ(platform::WriteWholeFile(path_, bytes), 0);
  }
  std::string ReadFile() {
    std::string bytes;
    EXPECT_EQ(platform::ReadWholeFile(path_, bytes), 0);
    return bytes;
  }

  // A store of one area holding the key "k", recorded today.
  std::string OneKeyStore() const {
    return DupeFixture().Frame().AreaRecord("AREA1", 0, 1).Block(today_, {"k"}).End().Frame().bytes;
  }
  // Whether another process could lock the store file now, which it can
  // only once the store has let it go.
  bool OtherCanLockTheFile() {
    platform::File other;
    EXPECT_EQ(other.Open(path_, platform::OpenMode::kRead), 0);
    return platform::FlockDescriptor(other.Descriptor(), platform::LockKind::kExclusive,
                                     platform::LockWait::kTry) == 0;
  }

  std::string ReadJournal() {
    std::string bytes;
    EXPECT_EQ(platform::ReadWholeFile(journal_, bytes), 0);
    return bytes;
  }
  // A journal of the keys (tag, key) recorded today, in that order.
  std::string JournalOf(const std::vector<std::pair<std::string, std::string>>& keys) {
    DupeFixture f;
    f.bytes = std::string("TXRDUPEJNL\x01\x00\x0C\x00", 14);
    for (const auto& [tag, key] : keys) f.Long(znstring::STRCRC(tag)).Long(znstring::STRCRC(key)).Long(today_);
    return f.bytes;
  }

  platform::ScratchDirForTests dir_;
  const std::string path_ = dir_ / "txrdupe.txr";
  const std::string journal_ = dir_ / "txrdupe.txj";
  int32_t today_ = 0;
};

TEST_F(TxrCrc, LoadAndWriteBackIsByteExact) {
  // The areas must be in the order the store keeps them for a byte-exact copy.
  std::string low = "FIDO.GER", high = "LOCAL";
  if (znstring::STRCRC(low) > znstring::STRCRC(high)) std::swap(low, high);
  const std::string file = DupeFixture().Frame()
      .AreaRecord(low, 3, 2).Block(today_ - 20, Keys("a", 15)).Block(today_ - 10, Keys("b", 4))
      .AreaRecord(high, 0, 1).Block(today_ - 5, Keys("c", 1))
      .End().Frame().bytes;
  WriteFile(file);

  CRCINIT(path_);
  EXPECT_EQ(GETCRCSTATUS(), 0);
  EXPECT_EQ(GETCRCSTATUSTEXT(), "");
  EXPECT_EQ(CRCMEMCALC(3), 2);
  EXPECT_EQ(CRCMEMCALC(2), 20);
  EXPECT_EQ(CRCMEMCALC(1), 2 * 20 + 3 * 76);
  CRCDONE();
  EXPECT_EQ(ReadFile(), file);
  EXPECT_EQ(CRCMEMCALC(3), 0) << "CRCDONE frees the store";
}

TEST_F(TxrCrc, QueryAndInsertAreWrittenBack) {
  WriteFile(DupeFixture().Frame()
                .AreaRecord("FIDO.GER", 3, 1).Block(today_ - 20, Keys("a", 14))
                .End().Frame().bytes);
  CRCINIT(path_);
  // "a7" was stored as the key Part1 + Part2: a hit, HitCount 4.
  EXPECT_TRUE(DLLCRCDUPECHECK("fido.ger", "7", "A"));
  EXPECT_FALSE(DLLCRCDUPECHECK("FIDO.GER", "new", "key"));
  EXPECT_FALSE(DLLCRCDUPECHECK("FIDO.GER", "one", "more"));
  const int32_t before = zndate::TODAY();
  CRCDONE();
  const int32_t after = zndate::TODAY();

  std::vector<std::string> first = Keys("a", 14);
  first.push_back("keynew");
  // Opening the second block wore HitCount down to 3.
  const std::string expected_head = DupeFixture().Frame()
      .AreaRecord("FIDO.GER", 3, 2).Block(today_ - 20, first).bytes;
  const std::string written = ReadFile();
  ASSERT_EQ(written.size(), 14u + 12 + 2 * 68 + 12 + 14);
  EXPECT_EQ(written.substr(0, expected_head.size()), expected_head);
  // The new block is stamped with the library's day.
  bool matched = false;
  for (int32_t day = before - 1; day <= after && !matched; ++day) {
    matched = written.substr(expected_head.size()) ==
              DupeFixture().Block(day, {"moreone"}).End().Frame().bytes;
  }
  EXPECT_TRUE(matched);
}

TEST_F(TxrCrc, WriteBackCrunchesByAge) {
  // Ten days on either side of the limit, so a change of day during the
  // test cannot move a block across it.
  WriteFile(DupeFixture().Frame()
                .AreaRecord("AREA1", 0, 2).Block(today_ - 1010, {"old"}).Block(today_ - 990, {"young"})
                .AreaRecord("AREA2", 0, 1).Block(today_ - 2000, {"gone"})
                .End().Frame().bytes);
  CRCINIT(path_);
  CRCDONE();
  const std::string written = ReadFile();
  EXPECT_EQ(written, DupeFixture().Frame()
                         .AreaRecord("AREA1", 0, 1).Block(today_ - 990, {"young"})
                         .End().Frame().bytes);

  SETCRCAGELIMIT(30);
  CRCINIT(path_);
  EXPECT_TRUE(CRCCRUNCH());
  EXPECT_EQ(CRCMEMCALC(3), 0);
  CRCDONE();
  EXPECT_EQ(ReadFile(), written) << "an emptied store leaves the file as it was";
}

TEST_F(TxrCrc, WriteBackCrunchesByCount) {
  WriteFile(DupeFixture().Frame()
                .AreaRecord("AREA1", 0, 3).Block(today_ - 3, Keys("a", 15))
                .Block(today_ - 2, Keys("b", 15)).Block(today_ - 1, Keys("c", 1))
                .End().Frame().bytes);
  SETCRCMAXAREAMSGS(30);
  CRCINIT(path_);
  CRCDONE();
  EXPECT_EQ(ReadFile(), DupeFixture().Frame()
                            .AreaRecord("AREA1", 0, 2).Block(today_ - 2, Keys("b", 15))
                            .Block(today_ - 1, Keys("c", 1))
                            .End().Frame().bytes);
}

// A run killed at the rename of a whole write leaves its temporary, as
// large as the store; the next run that holds the file removes it, and
// nothing else that lies beside the store.
TEST_F(TxrCrc, TheNextLoadRemovesTemporariesOfAKilledWrite) {
  const std::string file = DupeFixture().Frame().AreaRecord("AREA1", 0, 1).Block(today_, {"k"}).End().Frame().bytes;
  WriteFile(file);
  const std::string stale = path_ + ".tmpAb3xYz";
  const std::string others[] = {path_ + ".tmp", path_ + ".tmpAb3xYzQ", dir_ / "other.txr.tmpAb3xYz"};
  ASSERT_EQ(platform::WriteWholeFile(stale, file), 0);
  for (const std::string& other : others) ASSERT_EQ(platform::WriteWholeFile(other, "x"), 0);

  CRCINIT(path_);
  EXPECT_EQ(CRCMEMCALC(3), 1);
  EXPECT_FALSE(platform::PathExists(stale)) << "the killed write's temporary stays for good";
  for (const std::string& other : others) EXPECT_TRUE(platform::PathExists(other)) << other;
  CRCFORGET();
  EXPECT_EQ(ReadFile(), file);
}

TEST_F(TxrCrc, DamagedFiles) {
  const std::string good_area =
      DupeFixture().AreaRecord("AREA1", 0, 1).Block(today_, {"k"}).bytes;
  struct Case {
    const char* what;
    std::string file;
    int16_t status;
    int32_t areas;
  };
  const std::vector<Case> cases = {
      {"wrong signature",
       std::string("TXRAREACFG\x0E\x00\x0F\x00", 14) + good_area + DupeFixture().End().Frame().bytes,
       -1, 0},
      {"short file", "TXRDUP", -1, 0},
      {"cut to nothing", "", -1, 0},
      {"cut inside a block",
       (DupeFixture().Frame().bytes + good_area +
        DupeFixture().AreaRecord("AREA2", 0, 1).Block(today_, {"k"}).bytes).substr(0, 14 + 80 + 40),
       -2, 1},
      {"no trailer", DupeFixture().Frame().bytes + good_area + DupeFixture().End().bytes, -2, 1},
      {"block count above 15",
       DupeFixture().Frame().bytes + good_area +
           DupeFixture().AreaRecord("AREA2", 0, 1).RawBlock(16, today_).End().Frame().bytes,
       -1, 1},
  };
  for (const Case& c : cases) {
    WriteFile(c.file);
    CRCINIT(path_);
    EXPECT_EQ(GETCRCSTATUS(), c.status) << c.what;
    if (c.status == -1) {
      EXPECT_EQ(GETCRCSTATUSTEXT(), "Fileformat Error " + path_) << c.what;
    } else {
      EXPECT_EQ(GETCRCSTATUSTEXT(), "File uncomplete " + path_) << c.what;
    }
    EXPECT_EQ(GETCRCSTATUS(), c.status) << "the status queries leave the status";
    EXPECT_EQ(CRCMEMCALC(3), c.areas) << c.what;
    EXPECT_EQ(GETCRCSTATUS(), 0) << "every other call clears it";
    CRCDELAREA("AREA1");
    CRCDONE();
  }
}

TEST_F(TxrCrc, AreasOutOfOrderInTheFileAreFound) {
  std::string low = "AREA1", high = "AREA2";
  if (znstring::STRCRC(low) > znstring::STRCRC(high)) std::swap(low, high);
  WriteFile(DupeFixture().Frame()
                .AreaRecord(high, 0, 1).Block(today_, {"key-high"})
                .AreaRecord(low, 0, 1).Block(today_, {"key-low"})
                .End().Frame().bytes);
  CRCINIT(path_);
  EXPECT_TRUE(DLLCRCDUPECHECK(low, "low", "key-"));
  EXPECT_TRUE(DLLCRCDUPECHECK(high, "high", "key-"));
  EXPECT_EQ(CRCMEMCALC(3), 2) << "no area is created twice";
  CRCDONE();
  EXPECT_EQ(ReadFile(), DupeFixture().Frame()
                            .AreaRecord(low, 1, 1).Block(today_, {"key-low"})
                            .AreaRecord(high, 1, 1).Block(today_, {"key-high"})
                            .End().Frame().bytes);
}

TEST_F(TxrCrc, FileIsHeldFromLoadToWriteBack) {
  WriteFile(OneKeyStore());
  EXPECT_TRUE(OtherCanLockTheFile());
  CRCINIT(path_);
  EXPECT_FALSE(OtherCanLockTheFile());
  DLLCRCDUPECHECK("AREA1", "", "new");
  EXPECT_FALSE(OtherCanLockTheFile());
  CRCDONE();
  EXPECT_TRUE(OtherCanLockTheFile());
}

// A key looked up without recording is not kept (its message may still fail
// to be stored).
TEST_F(TxrCrc, LookupWithoutRecording) {
  WriteFile(OneKeyStore());
  CRCINIT(path_);
  EXPECT_TRUE(DLLCRCDUPECHECK("AREA1", "", "k", false));
  EXPECT_FALSE(DLLCRCDUPECHECK("AREA1", "", "new", false));
  EXPECT_FALSE(DLLCRCDUPECHECK("AREA1", "", "new", false)) << "looked up, not recorded";
  EXPECT_EQ(CRCMEMCALC(2), 1);
  EXPECT_FALSE(DLLCRCDUPECHECK("AREA1", "", "new"));
  EXPECT_TRUE(DLLCRCDUPECHECK("AREA1", "", "new", false));
  CRCDONE();
  EXPECT_EQ(ReadFile(), DupeFixture().Frame().AreaRecord("AREA1", 2, 1).Block(today_, {"k", "new"})
                            .End().Frame().bytes);
}

// A snapshot holds the store as it stood when taken, also when it is written
// after more checksums came in; until its commit the file is unchanged, and
// afterwards the new file is held as the old one was.
TEST_F(TxrCrc, SnapshotWrittenLaterHoldsTheStoreAsItWasTaken) {
  WriteFile(OneKeyStore());
  const std::string before = ReadFile();
  CRCINIT(path_);
  DLLCRCDUPECHECK("AREA1", "", "first");
  std::unique_ptr<DupeSnapshot> snapshot = CRCSNAPSHOT();
  ASSERT_TRUE(snapshot);
  EXPECT_EQ(snapshot->FileName(), path_);
  EXPECT_TRUE(snapshot->IsJournal()) << "a batch writes what it added";
  DLLCRCDUPECHECK("AREA1", "", "second");
  ASSERT_EQ(snapshot->Prepare(), 0);
  EXPECT_FALSE(platform::PathExists(journal_)) << "prepared only";
  ASSERT_EQ(snapshot->Commit(), 0);
  EXPECT_FALSE(CRCHOLDSNAPSHOT(*snapshot)) << "the file stays, and so does its hold";
  EXPECT_EQ(ReadFile(), before);
  EXPECT_EQ(ReadJournal(), JournalOf({{"AREA1", "first"}}));
  EXPECT_FALSE(OtherCanLockTheFile());
  CRCDONE();
  EXPECT_TRUE(OtherCanLockTheFile());
  EXPECT_EQ(ReadFile(), DupeFixture().Frame().AreaRecord("AREA1", 0, 1)
                            .Block(today_, {"k", "first", "second"}).End().Frame().bytes);
  EXPECT_EQ(Names(dir_.Path()), std::vector<std::string>{"txrdupe.txr"}) << "the journal is folded in";
}

// The journal a killed run left is replayed when the store is loaded, a
// record cut short dropped; what the file already holds is not taken twice.
TEST_F(TxrCrc, TheJournalOfAKilledRunIsReplayedAndFoldedIn) {
  WriteFile(OneKeyStore());
  const std::string cut = JournalOf({{"AREA2", "x"}}).substr(14, 7);
  ASSERT_EQ(platform::WriteWholeFile(journal_, JournalOf({{"AREA1", "j"}, {"AREA1", "k"}}) + cut), 0);
  CRCINIT(path_);
  EXPECT_EQ(GETCRCSTATUS(), 0);
  EXPECT_TRUE(DLLCRCDUPECHECK("AREA1", "", "j", false));
  EXPECT_FALSE(DLLCRCDUPECHECK("AREA2", "", "x", false));
  DLLCRCDUPECHECK("AREA1", "", "new");
  std::unique_ptr<DupeSnapshot> snapshot = CRCSNAPSHOT();
  ASSERT_TRUE(snapshot);
  ASSERT_EQ(snapshot->Commit(), 0);
  EXPECT_EQ(ReadJournal(), JournalOf({{"AREA1", "j"}, {"AREA1", "k"}, {"AREA1", "new"}}))
      << "appended behind the last whole record";
  CRCDONE();
  // The lookup of "j" was a hit.
  EXPECT_EQ(ReadFile(), DupeFixture().Frame().AreaRecord("AREA1", 1, 1)
                            .Block(today_, {"k", "j", "new"}).End().Frame().bytes);
  EXPECT_FALSE(platform::PathExists(journal_));
}

// A journal snapshot that was not reported committed (its batch's write of
// it failed), a deleted area and a journal grown past the file each make
// the next snapshot the whole file, which then replaces the journal.
TEST_F(TxrCrc, TheWholeFileIsWrittenWhenTheJournalCannotCarryTheStore) {
  enum class Cause { Unconfirmed, DeletedArea, Grown };
  for (const Cause cause : {Cause::Unconfirmed, Cause::DeletedArea, Cause::Grown}) {
    SCOPED_TRACE(static_cast<int>(cause));
    platform::RemoveFile(journal_);
    WriteFile(OneKeyStore());
    CRCINIT(path_);
    DLLCRCDUPECHECK("GONE", "", "g");
    std::unique_ptr<DupeSnapshot> first = CRCSNAPSHOT();
    ASSERT_TRUE(first);
    ASSERT_TRUE(first->IsJournal());
    ASSERT_EQ(first->Commit(), 0);
    if (cause != Cause::Unconfirmed) CRCHOLDSNAPSHOT(*first);
    if (cause == Cause::DeletedArea) CRCDELAREA("GONE");
    const int more = cause == Cause::Grown ? (1 << 20) / 12 + 1 : 1;
    for (int i = 0; i < more; ++i) DLLCRCDUPECHECK("AREA1", "", "m" + std::to_string(i));
    std::unique_ptr<DupeSnapshot> second = CRCSNAPSHOT();
    ASSERT_TRUE(second);
    if (cause == Cause::Grown) {
      // The batch that passes the size still goes to the journal.
      ASSERT_TRUE(second->IsJournal());
      ASSERT_EQ(second->Commit(), 0);
      CRCHOLDSNAPSHOT(*second);
      DLLCRCDUPECHECK("AREA1", "", "last");
      second = CRCSNAPSHOT();
      ASSERT_TRUE(second);
    }
    EXPECT_FALSE(second->IsJournal());
    ASSERT_EQ(second->Prepare(), 0);
    ASSERT_EQ(second->Commit(), 0);
    CRCHOLDSNAPSHOT(*second);
    EXPECT_FALSE(platform::PathExists(journal_));
    CRCFORGET();
    CRCINIT(path_);
    EXPECT_EQ(DLLCRCDUPECHECK("GONE", "", "g", false), cause != Cause::DeletedArea);
    EXPECT_TRUE(DLLCRCDUPECHECK("AREA1", "", "m0", false));
    CRCFORGET();
  }
}

// A load replays the whole journal in memory: past 1 MB it is folded in
// even beside a file larger than that (up to an eighth of the file).
TEST_F(TxrCrc, AJournalPastOneMegabyteIsFoldedInBesideALargerFile) {
  // About 2 MB: 30,000 full blocks of one area.
  DupeArea area;
  area.AreaCrc = znstring::STRCRC("AREA1");
  for (int32_t b = 0; b < 30000; ++b) {
    DupeBlock block;
    block.Count = kCrcsPerBlock;
    block.Date = today_;
    for (int32_t i = 0; i < kCrcsPerBlock; ++i) block.Crcs[i] = b * kCrcsPerBlock + i + 1;
    area.Blocks.push_back(block);
  }
  const std::vector<uint8_t> file = EncodeDupeFile({area});
  ASSERT_GT(file.size(), 2000000u) << "larger than the journal";
  const struct {
    int entries;
    bool journal;  // the next snapshot goes to the journal
  } cases[] = {{(1 << 20) / 12 - 10, true}, {(1 << 20) / 12 + 1, false}};
  for (const auto& [entries, to_journal] : cases) {
    SCOPED_TRACE(entries);
    WriteFile(std::string(file.begin(), file.end()));
    std::vector<DupeJournalEntry> journal;
    for (int i = 0; i < entries; ++i) journal.push_back({area.AreaCrc, -1 - i, today_});
    const std::vector<uint8_t> records = EncodeJournalEntries(journal);
    ASSERT_EQ(platform::WriteWholeFile(journal_, JournalOf({}) + std::string(records.begin(), records.end())), 0);
    CRCINIT(path_);
    ASSERT_FALSE(DLLCRCDUPECHECK("AREA1", "", "new"));
    std::unique_ptr<DupeSnapshot> snapshot = CRCSNAPSHOT();
    ASSERT_TRUE(snapshot);
    EXPECT_EQ(snapshot->IsJournal(), to_journal);
    CRCFORGET();
    platform::RemoveFile(journal_);
  }
}

// Without a sound file to rest on, the first snapshot is the whole file:
// a journal beside a missing or empty file would leave that file to be
// taken for a store cut to nothing, and one beside a damaged file would
// leave the damage to be reported run after run.
TEST_F(TxrCrc, TheFirstSnapshotIsTheWholeFileWhereNoSoundFileIsThere) {
  const std::string good = OneKeyStore();
  struct Case {
    const char* what;
    std::optional<std::string> file;  // none: no file
    std::string journal;              // empty: none
    int16_t status;
  };
  const std::vector<Case> cases = {
      {"no file", std::nullopt, "", 0},
      {"no file, a journal left", std::nullopt, JournalOf({{"AREA1", "j"}}), 0},
      {"cut to nothing", "", "", -1},
      {"damaged", std::string("TXRAREACFG\x0E\x00\x0F\x00", 14) + good.substr(14), "", -1},
      {"a damaged journal", good, "TXRDUPE", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    platform::RemoveFile(path_);
    platform::RemoveFile(journal_);
    if (c.file) WriteFile(*c.file);
    if (!c.journal.empty()) {
      ASSERT_EQ(platform::WriteWholeFile(journal_, c.journal), 0);
    }
    CRCINIT(path_);
    EXPECT_EQ(GETCRCSTATUS(), c.status);
    DLLCRCDUPECHECK("AREA1", "", "n");
    std::unique_ptr<DupeSnapshot> snapshot = CRCSNAPSHOT();
    ASSERT_TRUE(snapshot);
    EXPECT_FALSE(snapshot->IsJournal());
    ASSERT_EQ(snapshot->Prepare(), 0);
    ASSERT_EQ(snapshot->Commit(), 0);
    CRCHOLDSNAPSHOT(*snapshot);
    EXPECT_FALSE(platform::PathExists(journal_));
    CRCFORGET();
    CRCINIT(path_);
    EXPECT_EQ(GETCRCSTATUS(), 0);
    EXPECT_TRUE(DLLCRCDUPECHECK("AREA1", "", "n", false));
    EXPECT_EQ(DLLCRCDUPECHECK("AREA1", "", "j", false), !c.journal.empty() && c.status == 0);
    CRCFORGET();
  }
}

// A snapshot dropped after its preparation, and a store forgotten, leave
// the file as it was and let it go.
TEST_F(TxrCrc, AbandonedSnapshotAndForgottenStoreLeaveTheFile) {
  WriteFile(OneKeyStore());
  const std::string before = ReadFile();
  CRCINIT(path_);
  DLLCRCDUPECHECK("AREA1", "", "unsure");
  std::unique_ptr<DupeSnapshot> snapshot = CRCSNAPSHOT();
  ASSERT_TRUE(snapshot);
  ASSERT_EQ(snapshot->Prepare(), 0);
  snapshot->Abandon();
  EXPECT_NE(snapshot->Commit(), 0);
  EXPECT_EQ(Names(dir_.Path()), std::vector<std::string>{"txrdupe.txr"});
  EXPECT_FALSE(CRCHOLDSNAPSHOT(*snapshot)) << "nothing replaced";
  EXPECT_FALSE(OtherCanLockTheFile()) << "the store still holds its file";
  CRCFORGET();
  EXPECT_EQ(CRCMEMCALC(3), 0);
  CRCDONE();
  EXPECT_EQ(ReadFile(), before);
  EXPECT_TRUE(OtherCanLockTheFile());
  // Loaded again, the unsure checksum is not there.
  CRCINIT(path_);
  EXPECT_FALSE(DLLCRCDUPECHECK("AREA1", "", "unsure", false));
  CRCDONE();
}

// The end of a toss puts what it recorded since its last snapshot into the
// journal and leaves the file as it is; the next load finds it all.
TEST_F(TxrCrc, TheEndOfATossAppendsToTheJournalAndLeavesTheFile) {
  WriteFile(OneKeyStore());
  const std::string before = ReadFile();
  CRCINIT(path_);
  DLLCRCDUPECHECK("AREA1", "", "first");
  std::unique_ptr<DupeSnapshot> snapshot = CRCSNAPSHOT();
  ASSERT_TRUE(snapshot);
  ASSERT_TRUE(snapshot->IsJournal());
  ASSERT_EQ(snapshot->Commit(), 0);
  CRCHOLDSNAPSHOT(*snapshot);
  DLLCRCDUPECHECK("AREA2", "", "last");
  CRCCLOSE();
  EXPECT_EQ(CRCMEMCALC(3), 0) << "the store is freed";
  EXPECT_EQ(ReadFile(), before);
  EXPECT_EQ(ReadJournal(), JournalOf({{"AREA1", "first"}, {"AREA2", "last"}}));
  EXPECT_TRUE(OtherCanLockTheFile()) << "the file is let go";
  CRCINIT(path_);
  EXPECT_TRUE(DLLCRCDUPECHECK("AREA1", "", "first", false));
  EXPECT_TRUE(DLLCRCDUPECHECK("AREA2", "", "last", false));
  CRCCLOSE();
  EXPECT_EQ(ReadFile(), before) << "nothing new, nothing written";
}

// Once the journal outgrew its size, the next snapshot, or the end of the
// toss, folds it into the file: the file is then the one the whole store,
// held in memory, writes, with the same limits applied.
TEST_F(TxrCrc, AFoldOfTheJournalWritesWhatTheWholeStoreWrites) {
  DupeStore history(today_ - 3);
  for (int i = 0; i < 400; ++i)
    for (const char* tag : {"AREA1", "AREA2", "AREA3"}) history.DupeCheck(tag, "", "old" + std::to_string(i));
  const std::vector<uint8_t> file = EncodeDupeFile(history.Areas());
  for (const bool at_the_end : {false, true}) {
    SCOPED_TRACE(at_the_end ? "at the end of the toss" : "at a snapshot");
    platform::RemoveFile(journal_);
    WriteFile(std::string(file.begin(), file.end()));
    DupeStore expected(today_);
    expected.Adopt(DecodeDupeFile(file).Areas);
    // The count limit drops the older blocks of two areas, those in the
    // file first.
    SETCRCMAXAREAMSGS(20000);
    expected.SetMaxAreaMsgs(20000);
    CRCINIT(path_);
    const auto record = [&expected](const std::string& tag, const std::string& key) {
      EXPECT_EQ(DLLCRCDUPECHECK(tag, "", key), expected.DupeCheck(tag, "", key)) << tag << " " << key;
    };
    const char* tags[] = {"AREA1", "AREA2", "AREA4"};
    for (int i = 0; i < (1 << 20) / 12 + 1; ++i) record(tags[i % 3], "m" + std::to_string(i));
    record("AREA3", "old7");
    record("AREA1", "m3");
    std::unique_ptr<DupeSnapshot> first = CRCSNAPSHOT();
    ASSERT_TRUE(first);
    ASSERT_TRUE(first->IsJournal());
    ASSERT_EQ(first->Commit(), 0);
    CRCHOLDSNAPSHOT(*first);
    record("AREA2", "last");
    if (at_the_end) {
      CRCCLOSE();
    } else {
      std::unique_ptr<DupeSnapshot> fold = CRCSNAPSHOT();
      ASSERT_TRUE(fold);
      EXPECT_FALSE(fold->IsJournal());
      ASSERT_EQ(fold->Prepare(), 0);
      ASSERT_EQ(fold->Commit(), 0);
      CRCHOLDSNAPSHOT(*fold);
      CRCFORGET();
    }
    expected.Crunch();
    const std::vector<uint8_t> whole = EncodeDupeFile(expected.Areas());
    EXPECT_TRUE(ReadFile() == std::string(whole.begin(), whole.end()));
    EXPECT_FALSE(platform::PathExists(journal_));
    SETCRCMAXAREAMSGS(0);
  }
}

TEST_F(TxrCrc, WriteBackReplacesTheFileWholeAndLeavesNoTemporaryFile) {
  DLLCRCDUPECHECK("AREA1", "", "k");
  CRCINIT(path_);  // the store is not empty: nothing is loaded
  CRCDONE();
  EXPECT_EQ(ReadFile().size(), 14u + 12 + 68 + 12 + 14);
  EXPECT_EQ(Names(dir_.Path()), std::vector<std::string>{"txrdupe.txr"});
}

TEST_F(TxrCrc, MissingFileIsAnEmptyStore) {
  CRCINIT(path_);
  EXPECT_EQ(GETCRCSTATUS(), 0);
  EXPECT_EQ(CRCMEMCALC(3), 0);
  CRCDONE();
  // The file its lock made is gone again: found empty, it would be a store cut to nothing.
  EXPECT_FALSE(platform::PathExists(path_));
  // A second program finds no store either.
  CRCINIT(path_);
  EXPECT_EQ(GETCRCSTATUS(), 0);
  CRCDONE();

  // A directory that does not exist: nothing to load, nothing written.
  CRCINIT(dir_ / "missing/txrdupe.txr");
  EXPECT_EQ(GETCRCSTATUS(), 0);
  DLLCRCDUPECHECK("AREA1", "", "k");
  CRCDONE();
  EXPECT_FALSE(platform::PathExists(dir_ / "missing"));
}

TEST_F(TxrCrc, FileNameIsFoundInAnyCase) {
  const std::string file = OneKeyStore();
  ASSERT_EQ(platform::WriteWholeFile(dir_ / "TXRDUPE.TXR", file), 0);
  CRCINIT(path_);
  EXPECT_EQ(CRCMEMCALC(3), 1);
  EXPECT_TRUE(DLLCRCDUPECHECK("AREA1", "", "k"));
  CRCDONE();
  EXPECT_EQ(Names(dir_.Path()), std::vector<std::string>{"TXRDUPE.TXR"});
}

}  // namespace
}  // namespace txrcrc
