/*
 * Tests TMsgFolder against a scratch directory, writing files straight onto disk to stand for
 * another program. It covers padded naming, walks across the split between bitmap and set at
 * 10000, and that a Rescan only defers listing to the first question after it. It also checks
 * which files EraseAll removes, and how WriteNext numbers past a file it did not know of.
 */
#include "shared/msgbase/msg_folder.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/file_system.h"
#include "platform/scratch_dir_for_tests.h"

namespace {

TEST(MsgFolder, PaddedNamesAndNumbersAcrossTheBitmapLimit) {
  platform::ScratchDirForTests dir;
  TMsgFolder folder("HTM", 8);
  folder.SetDirectory(dir.Path() + "/");
  // Eight digits of padding turn 5 into "00000005", followed by the extension as given.
  EXPECT_EQ(folder.FileName(5), dir / "00000005.HTM");
  // Nothing has been listed yet: a new folder counts as listed with no numbers, so Low gives
  // 0x7FFFFFFF and High gives 0.
  EXPECT_EQ(folder.Low(), 0x7FFFFFFF);
  EXPECT_EQ(folder.High(), 0);

  // Four of these count: the lower-case "htm" is still found, while "AREAIDX" has no digits,
  // "00000000" is zero and "123456789" has nine digits before the dot.
  for (const char* name : {"00000005.HTM", "00009999.htm", "00010000.HTM", "12345678.HTM",
                           "AREAIDX.HTM", "00000000.HTM", "123456789.HTM"}) {
    ASSERT_EQ(platform::WriteWholeFile(dir / name, "x"), 0);
  }
  folder.Rescan();
  EXPECT_EQ(folder.Count(), 4);
  EXPECT_EQ(folder.Low(), 5);
  EXPECT_EQ(folder.High(), 12345678);
  // These walks cross the limit both ways: 9999 is the top bitmap slot and 10000 the lowest number
  // kept in the set.
  EXPECT_EQ(folder.Next(5), 9999);
  EXPECT_EQ(folder.Next(9999), 10000);
  EXPECT_EQ(folder.Next(10000), 12345678);
  EXPECT_EQ(folder.Next(12345678), 0);
  EXPECT_EQ(folder.Prev(12345678), 10000);
  EXPECT_EQ(folder.Prev(10000), 9999);
  EXPECT_EQ(folder.Prev(5), 0);
  // Above the limit, Exists asks the file system instead of the known set.
  EXPECT_TRUE(folder.Exists(10000));
  EXPECT_FALSE(folder.Exists(10001));
  // Forget drops only the known number; the file stays on disk, yet Prev(10000) now skips to 5.
  folder.Forget(9999);
  EXPECT_EQ(folder.Prev(10000), 5);
}

// Rescan only forgets: the folder is listed at the first question after it,
// once, and shows what is there then, whichever question comes first.
TEST(MsgFolder, ARescanListsTheFolderAtTheFirstQuestionAfterIt) {
  // In each case, 3.msg exists before the rescan and 7.msg is written after it, so the first
  // question sees both. For example, the Forget case expects 71: High is 7, times 10, plus Count 1
  // once 3 is forgotten.
  struct Case {
    const char* question;
    std::function<int32_t(TMsgFolder&)> ask;
    int32_t answer;
  } cases[] = {
      {"Count", [](TMsgFolder& f) { return f.Count(); }, 2},
      {"High", [](TMsgFolder& f) { return f.High(); }, 7},
      {"Next", [](TMsgFolder& f) { return f.Next(3); }, 7},
      {"Prev", [](TMsgFolder& f) { return f.Prev(7); }, 3},
      {"Exists", [](TMsgFolder& f) { return f.Exists(7) ? 1 : 0; }, 1},
      {"WriteNext", [](TMsgFolder& f) { return f.WriteNext("x"); }, 8},
      {"Record", [](TMsgFolder& f) { f.Record(20); return f.Count(); }, 3},
      {"Forget", [](TMsgFolder& f) { f.Forget(3); return f.High() * 10 + f.Count(); }, 71},
  };
  for (const Case& c : cases) {
    platform::ScratchDirForTests dir;
    TMsgFolder folder("msg", 0);
    folder.SetDirectory(dir.Path() + "/");
    ASSERT_EQ(platform::WriteWholeFile(dir / "3.msg", "x"), 0);
    folder.Rescan();
    // Another program writes a message between the rescan and the question.
    ASSERT_EQ(platform::WriteWholeFile(dir / "7.msg", "x"), 0);
    EXPECT_EQ(c.ask(folder), c.answer) << c.question;
    // Listed once: what comes after the question is not seen till the next
    // rescan.
    ASSERT_EQ(platform::WriteWholeFile(dir / "9.msg", "x"), 0);
    // 9.msg comes after the single listing, so High stays at what was known then: 7, or 8 after
    // WriteNext, or 20 after Record.
    EXPECT_NE(folder.High(), 9) << c.question;
  }
}

TEST(MsgFolder, EraseAllTakesOnlyTheNumberedMessagesAndLastread) {
  platform::ScratchDirForTests dir;
  TMsgFolder folder("msg", 0);
  folder.SetDirectory(dir.Path() + "/");
  // 0.msg and notes.msg are not message names, readme.txt has another extension, and sub/2.msg
  // lies in a subdirectory, so only these four are kept.
  for (const char* name : {"1.msg", "7.MSG", "0012.msg", "lastread", "notes.msg", "readme.txt",
                           "0.msg"})
    ASSERT_EQ(platform::WriteWholeFile(dir / name, "x"), 0);
  ASSERT_EQ(platform::MakeDirectories(dir / "sub"), 0);
  ASSERT_EQ(platform::WriteWholeFile(dir / "sub/2.msg", "x"), 0);
  folder.Rescan();
  EXPECT_TRUE(folder.EraseAll());
  for (const char* gone : {"1.msg", "7.MSG", "0012.msg", "lastread"})
    EXPECT_FALSE(platform::PathExists(dir / gone)) << gone;
  for (const char* kept : {"notes.msg", "readme.txt", "0.msg", "sub/2.msg"})
    EXPECT_TRUE(platform::PathExists(dir / kept)) << kept;
  // EraseAll clears the known numbers and marks the folder as listed, so Count is 0 without a new
  // listing.
  EXPECT_EQ(folder.Count(), 0);
}

// Numbers come from the last rescan and what was written since; a number
// another program took meanwhile is passed over, its file left alone.
TEST(MsgFolder, WriteNextGoesOnFromTheKnownNumbersAndSkipsTakenOnes) {
  platform::ScratchDirForTests dir;
  ASSERT_EQ(platform::WriteWholeFile(dir / "3.msg", "old"), 0);
  TMsgFolder folder("msg", 0);
  folder.SetDirectory(dir.Path() + "/");
  folder.Rescan();
  // The known high is 3, so the first write goes to 4.
  EXPECT_EQ(folder.WriteNext("four"), 4);
  ASSERT_EQ(platform::WriteWholeFile(dir / "5.msg", "theirs"), 0);
  // 5.msg appeared after the rescan: WriteNext tries 5, finds the name taken, records it, and
  // writes 6, leaving the other file untouched.
  EXPECT_EQ(folder.WriteNext("six"), 6);
  std::string text;
  ASSERT_EQ(platform::ReadWholeFile(dir / "5.msg", text), 0);
  EXPECT_EQ(text, "theirs");
  ASSERT_EQ(platform::ReadWholeFile(dir / "6.msg", text), 0);
  EXPECT_EQ(text, "six");
  // The count of 4 is 3, 4 and 6, plus 5, which was recorded when the write passed over it.
  EXPECT_EQ(folder.Count(), 4);
  EXPECT_EQ(folder.High(), 6);
}

}  // namespace
