// What the next run does with a killed scan's record: the packets of the
// batches behind the last one with its marks are cut back where those
// batches began (a packet one of them made goes), the packets of earlier
// batches stay, and after a power loss (a record of an earlier start of the
// system) nothing is cut.
#include <gtest/gtest.h>
#include <sys/time.h>

#include <string>

#include "platform/boot_id.h"
#include "platform/file_system.h"
#include "platform/scratch_dir_for_tests.h"
#include "shared/engine/batch_record.h"
#include "shared/msgbase/file_mark.h"

namespace {

const std::string kHeader(58, 'H');

class ScanRecordRecovery : public ::testing::Test {
 protected:
  std::string Packet(const std::string& name, const std::string& content) {
    const std::string path = dir_ / name;
    EXPECT_EQ(platform::WriteWholeFile(path, content), 0) << path;
    return path;
  }
  std::string Read(const std::string& path) {
    std::string text;
    return platform::ReadWholeFile(path, text) == 0 ? text : "(gone)";
  }
  void Record(int slot, const std::string& lines) {
    ASSERT_EQ(platform::WriteWholeFile(Stem() + "." + std::to_string(slot), lines), 0);
  }
  std::string Stem() const { return dir_ / "txrscan"; }
  // The line that opens batch n's record, written in this start of the system.
  static std::string Batch(int n) { return "B " + std::to_string(n) + " " + platform::BootId() + "\n"; }

  platform::ScratchDirForTests dir_;
};

TEST_F(ScanRecordRecovery, BatchesBehindTheLastWithItsMarksAreCutFromWhereTheyBegan) {
  // Batch 3 has its marks; batch 4, in hand, began at 100 in a and made b.
  const std::string a = Packet("a.pkt", kHeader + std::string(42, 'm') + "BATCH4" + std::string(20, 'x'));
  const std::string b = Packet("b.pkt", kHeader + "BATCH4");
  Record(1, Batch(3) + "P 58 " + a + "\nC\nE\n");
  Record(0, Batch(4) + "P 100 " + a + "\nP -1 " + b + "\n");
  TBatchRecord::Recover(Stem(), "Scan");
  EXPECT_EQ(Read(a), kHeader + std::string(42, 'm') + std::string(2, '\0'));
  EXPECT_EQ(Read(b), "(gone)");
  EXPECT_FALSE(platform::PathExists(Stem() + ".0") || platform::PathExists(Stem() + ".1"));
}

TEST_F(ScanRecordRecovery, ABatchBeforeOneWithItsMarksKeepsItsBytes) {
  // Batch 5's sync failed, batch 6 behind it has its marks: cutting from
  // where batch 5 began would take batch 6's messages, marked, with it.
  const std::string content = kHeader + "BATCH5BATCH6" + std::string(2, '\0');
  const std::string a = Packet("a.pkt", content);
  Record(1, Batch(5) + "P 58 " + a + "\n");
  Record(0, Batch(6) + "P 64 " + a + "\nC\nE\n");
  TBatchRecord::Recover(Stem(), "Scan");
  EXPECT_EQ(Read(a), content);
}

TEST_F(ScanRecordRecovery, ARecordOfAnEarlierStartOfTheSystemCutsNothing) {
  const std::string content = kHeader + "BATCH0";
  const std::string a = Packet("a.pkt", content);
  ASSERT_FALSE(platform::BootId().empty()) << "the system names no start";
  // Another start, and a record of a version that named none.
  for (const std::string& batch : {std::string("B 0 0f5e2c3a-0000-4000-8000-000000000000\n"), std::string("B 0\n")}) {
    Record(0, batch + "P 58 " + a + "\n");
    TBatchRecord::Recover(Stem(), "Scan");
    EXPECT_EQ(Read(a), content) << batch;
    EXPECT_FALSE(platform::PathExists(Stem() + ".0"));
  }
}

TEST_F(ScanRecordRecovery, ARecordOfThisStartCutsWhateverTimeItsFileBears) {
  // A clock set while the system runs, or a file system stamping by another
  // machine's clock, dates the record before the system's start.
  const std::string a = Packet("a.pkt", kHeader + "BATCH0");
  Record(0, Batch(0) + "P 58 " + a + "\n");
  const struct timeval longAgo[2] = {{1000000000, 0}, {1000000000, 0}};
  ASSERT_EQ(utimes((Stem() + ".0").c_str(), longAgo), 0);
  TBatchRecord::Recover(Stem(), "Scan");
  EXPECT_EQ(Read(a), kHeader + std::string(2, '\0'));
}

// The marks a batch recorded before the kill are made by the next run from
// their lines: in each file that still holds what was read (but for its
// unchecked bytes), or in any file when nothing was read; not in one
// changed since.
TEST_F(ScanRecordRecovery, RecordedFileMarksAreMadeWhereTheFileIsAsItWasRead) {
  static constexpr TFileMark::TByteRange kUnchecked[] = {{2, 3}, {10, 1}};
  const std::string read = "abcdefghijklmnop";
  struct Case {
    const char* name;
    bool withRead;
    std::string now;  // the file at the next run
    std::string marked;
  };
  const Case cases[] = {
      {"as read", true, read, "abXYefghijklmnop"},
      {"unchecked bytes changed", true, "ab##efghij#lmnop", "abXYefghij#lmnop"},
      {"changed", true, "abcdefgh!jklmnop", "abcdefgh!jklmnop"},
      {"grown", true, read + "q", read + "q"},
      {"nothing read", false, "0123456789", "01XY456789"},
  };
  std::string lines;
  for (const Case& c : cases) {
    TFileMark mark;
    mark.path = Packet(std::string(c.name) + ".msg", c.now);
    mark.offset = 2;
    mark.bytes = "XY";
    if (c.withRead) mark.read = TFileMark::TReadContent::Of(read, true, kUnchecked);
    TBatchRecord::AppendFileMarkLine(mark, lines);
  }
  Record(0, Batch(7) + "C\n" + lines + "E\n");
  TBatchRecord::Recover(Stem(), "Scan");
  for (const Case& c : cases) EXPECT_EQ(Read(dir_ / (std::string(c.name) + ".msg")), c.marked) << c.name;
}

// A toss's batch hands lines on to the noted file once it is on the disk
// (what it stored, so a toss after a kill does not take those messages for
// a killed batch's and forward them once more).
using TossRecordRecovery = ScanRecordRecovery;

TEST_F(TossRecordRecovery, ASettledBatchHandsItsLinesOnAndGoes) {
  const std::string a = Packet("a.pkt", kHeader + "BATCH0");
  {
    TBatchRecord record(Stem());
    record.Writing(a, 58, false);
    record.NoteSettled("done 11 J 0 /echo");
    record.NoteSettled("done 12 J 0 /echo");
    record.Settled(record.NextBatch());
    EXPECT_EQ(Read(TBatchRecord::NotedFile(Stem())), "done 11 J 0 /echo\ndone 12 J 0 /echo\n");
    EXPECT_FALSE(platform::PathExists(Stem() + ".0")) << "the record goes once the lines are handed on";
  }
  EXPECT_EQ(Read(a), kHeader + "BATCH0");
}

// Killed after the batch's record said it is settled, before the record
// went: however far its lines reached the noted file, the next run keeps
// the batch's bytes, cuts back only the batch behind it, and has the lines
// in the file once.
TEST_F(TossRecordRecovery, ABatchKilledAsItHandedItsLinesOnKeepsItsBytesAndHandsThemOnOnce) {
  const std::string before = "J 0 5 /echo\n";
  const std::string lines = "done 11 J 0 /echo\ndone 12 J 0 /echo\n";
  for (const std::size_t reached : {std::size_t{0}, std::size_t{9}, lines.size()}) {
    SCOPED_TRACE("of its lines " + std::to_string(reached) + " bytes in the noted file");
    const std::string a = Packet("a.pkt", kHeader + "BATCH7BATCH8");
    ASSERT_EQ(platform::WriteWholeFile(TBatchRecord::NotedFile(Stem()), before + lines.substr(0, reached)), 0);
    Record(1, Batch(7) + "P 58 " + a + "\nD done 11 J 0 /echo\nD done 12 J 0 /echo\nX " +
                  std::to_string(before.size()) + "\n");
    Record(0, Batch(8) + "P 64 " + a + "\nS J 0 7 /echo\n");
    TBatchRecord::Recover(Stem(), "Toss");
    EXPECT_EQ(Read(a), kHeader + "BATCH7" + std::string(2, '\0'));
    EXPECT_EQ(Read(TBatchRecord::NotedFile(Stem())), before + lines + "J 0 7 /echo\n");
    EXPECT_FALSE(platform::PathExists(Stem() + ".0") || platform::PathExists(Stem() + ".1"));
  }
}

// Killed before its record said it is settled: the batch is cut back like
// any unfinished one, and nothing of its lines is handed on.
TEST_F(TossRecordRecovery, ABatchWhoseRecordDoesNotSayItIsSettledIsCutBack) {
  const std::string a = Packet("a.pkt", kHeader + "BATCH7");
  Record(1, Batch(7) + "P 58 " + a + "\nS J 0 5 /echo\nD done 11 J 0 /echo\nX 1");
  TBatchRecord::Recover(Stem(), "Toss");
  EXPECT_EQ(Read(a), kHeader + std::string(2, '\0'));
  EXPECT_EQ(Read(TBatchRecord::NotedFile(Stem())), "J 0 5 /echo\n");
}

}  // namespace
