#include "shared/msgbase/msgid_serial.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <set>
#include <string>

#include "platform/file.h"
#include "platform/scratch_dir_for_tests.h"
#include "shared/fileio/message_proc.h"
#include "tests/support/test_files.h"

namespace {

constexpr int32_t T = 1900000000;

TEST(MsgIdSerials, WithinARunNoSerialComesTwice) {
  TMsgIdSerials serials;
  struct Step {
    int32_t unixTime;
    uint32_t serial;
  } steps[] = {{T, T}, {T, T + 1}, {T + 1, T + 2}, {T - 100, T + 3}, {T + 10, T + 10}, {T + 10, T + 11}};
  for (const auto& s : steps) EXPECT_EQ(serials.Issue(s.unixTime), s.serial) << s.unixTime;
}

TEST(MsgIdSerials, ALaterRunStartsAboveWhatAnEarlierOneMayHaveIssued) {
  platform::ScratchDirForTests dir;
  std::set<uint32_t> issued;
  {
    TMsgIdSerials run;
    run.SetStateDir(dir.Path());
    EXPECT_EQ(run.Issue(T), static_cast<uint32_t>(T));
    EXPECT_EQ(run.Issue(T), static_cast<uint32_t>(T + 1));
    issued = {T, T + 1};
  }
  EXPECT_EQ(testfiles::ReadText(dir / TMsgIdSerials::StateFileName),
            std::to_string(T + TMsgIdSerials::ReserveBlock) + "\n");
  TMsgIdSerials next;
  next.SetStateDir(dir.Path() + "/");
  uint32_t serial = next.Issue(T + 1);
  EXPECT_FALSE(issued.count(serial));
  EXPECT_EQ(serial, static_cast<uint32_t>(T + TMsgIdSerials::ReserveBlock + 1));
  // Far enough on, the date counts again.
  EXPECT_EQ(next.Issue(T + 1000), static_cast<uint32_t>(T + 1000));
}

TEST(MsgIdSerials, ARunOfManyMessagesRewritesTheStateFileAFewTimesAndReservesNoMoreThanItIssued) {
  platform::ScratchDirForTests dir;
  TMsgIdSerials run;
  run.SetStateDir(dir.Path());
  const std::string state = dir / TMsgIdSerials::StateFileName;
  std::set<std::string> contents;
  constexpr int kMessages = 10000;
  uint32_t last = 0;
  for (int i = 0; i < kMessages; ++i) {
    last = run.Issue(T);
    contents.insert(testfiles::ReadText(state));
  }
  EXPECT_EQ(last, static_cast<uint32_t>(T + kMessages - 1));
  // Blocks that grow with the run: 64, then four times what was issued.
  EXPECT_LE(contents.size(), 5u);
  const int64_t reserved = std::stoll(testfiles::ReadText(state));
  EXPECT_GE(reserved, static_cast<int64_t>(last));
  EXPECT_LE(reserved - last, TMsgIdSerials::GrowthFactor * kMessages);
}

// Numbers asked for as the clock goes on (packet names, by the time of day
// in hundredths of a second) are issued as asked within the store's least
// block: the file is rewritten when they pass it, not whenever they pass
// the last one issued by more than ReserveBlock.
TEST(MsgIdSerials, AStoreWithALargerLeastBlockIsRewrittenOnlyOnceTheClockPassesIt) {
  platform::ScratchDirForTests dir;
  struct Case {
    int64_t leastBlock;
    std::size_t rewrites;
  };
  for (const Case& c : {Case{TMsgIdSerials::ReserveBlock, 4}, Case{6000, 1}}) {
    SCOPED_TRACE("least block " + std::to_string(c.leastBlock));
    TMsgIdSerials names("txrpktnr.dat", c.leastBlock);
    names.SetStateDir(dir.Path());
    std::remove((dir / "txrpktnr.dat").c_str());
    std::set<std::string> contents;
    for (const int64_t wanted : {100000, 100100, 100700, 105900}) {
      EXPECT_EQ(names.Issue(wanted), static_cast<uint32_t>(wanted));
      contents.insert(testfiles::ReadText(dir / "txrpktnr.dat"));
    }
    EXPECT_EQ(contents.size(), c.rewrites);
  }
}

TEST(MsgIdSerials, ARunThatSaysHowManyItIssuesNextReservesThemAtOnce) {
  platform::ScratchDirForTests dir;
  TMsgIdSerials run;
  run.SetStateDir(dir.Path());
  const std::string state = dir / TMsgIdSerials::StateFileName;
  constexpr int kMessages = 3000;
  std::set<std::string> contents;
  for (int i = 0; i < kMessages; ++i) {
    run.ExpectIssues(kMessages - i);
    EXPECT_EQ(run.Issue(T), static_cast<uint32_t>(T + i));
    contents.insert(testfiles::ReadText(state));
  }
  EXPECT_EQ(contents, std::set<std::string>{std::to_string(T + kMessages) + "\n"});
  // Without an expectation the blocks grow with what was issued again.
  run.ExpectIssues(0);
  EXPECT_EQ(run.Issue(T), static_cast<uint32_t>(T + kMessages));
  EXPECT_EQ(run.Issue(T), static_cast<uint32_t>(T + kMessages + 1));
  EXPECT_EQ(testfiles::ReadText(state),
            std::to_string(T + kMessages + 1 + TMsgIdSerials::GrowthFactor * (kMessages + 1)) + "\n");
}

// The state file is written over in place, which takes one flush where a
// new file renamed over it takes two; what an older run or a hand left
// longer is cut.
TEST(MsgIdSerials, TheStateFileIsRewrittenInPlaceAndCutToItsNumber) {
  platform::ScratchDirForTests dir;
  const std::string state = dir / TMsgIdSerials::StateFileName;
  testfiles::WriteText(state, "000000" + std::to_string(T) + "\n\n# kept by hand\n");
  struct stat before {};
  ASSERT_EQ(stat(state.c_str(), &before), 0);
  TMsgIdSerials run;
  run.SetStateDir(dir.Path());
  EXPECT_EQ(run.Issue(T), static_cast<uint32_t>(T + 1));
  EXPECT_EQ(testfiles::ReadText(state), std::to_string(T + 1 + TMsgIdSerials::ReserveBlock) + "\n");
  struct stat after {};
  ASSERT_EQ(stat(state.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
}

TEST(MsgIdSerials, TwoProgramsAtOnceNeverShareASerial) {
  platform::ScratchDirForTests dir;
  TMsgIdSerials a, b;
  a.SetStateDir(dir.Path());
  b.SetStateDir(dir.Path());
  std::set<uint32_t> issued;
  for (int i = 0; i < 300; ++i) {
    int32_t now = T + i / 3;
    EXPECT_TRUE(issued.insert(a.Issue(now)).second) << i;
    EXPECT_TRUE(issued.insert(b.Issue(now)).second) << i;
  }
}

TEST(MsgIdSerials, AStateFileThatCannotBeWrittenIsReportedOnce) {
  std::vector<int> codes;
  TMessageProc saved = MessageProc;
  MessageProc = [&codes](int code, const std::string&, int) { codes.push_back(code); };
  TMsgIdSerials serials;
  serials.SetStateDir("/nonexistent-tavrix-dir");
  EXPECT_EQ(serials.Issue(T), static_cast<uint32_t>(T));
  EXPECT_EQ(serials.Issue(T), static_cast<uint32_t>(T + 1));
  EXPECT_EQ(serials.Issue(T + 500), static_cast<uint32_t>(T + 500));
  MessageProc = saved;
  EXPECT_EQ(codes, std::vector<int>{-1});
}

}  // namespace
