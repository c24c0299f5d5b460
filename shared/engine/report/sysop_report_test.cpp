/*
 * Checks TSysopReport on its own. Remarks are stored as given and cut to 255 characters. File
 * entries turn into the file's lines only when Lines is called, and the report is full at 50
 * entries.
 */
#include "shared/engine/report/sysop_report.h"

#include <gtest/gtest.h>

#include "platform/file_system.h"
#include "platform/scratch_dir_for_tests.h"

namespace {

using Lines = std::vector<std::string>;

TEST(SysopReport, RemarksAreTakenAsTheyAre) {
  platform::ScratchDirForTests dir;
  const std::string file = dir / "names.txt";
  ASSERT_EQ(platform::WriteWholeFile(file, "geheim\n"), 0);
  TSysopReport report;
  report.AddLine("2:240/5 sandte 3 Dupes");
  // A remark that looks like a file entry stays a remark.
  report.AddLine("@" + file);
  report.AddLine(std::string(300, 'x'));
  EXPECT_EQ(report.Lines(), (Lines{"2:240/5 sandte 3 Dupes", "@" + file, std::string(255, 'x')}));
  report.EraseInsertedFiles();
  // EraseInsertedFiles passes over remarks, so the file named in the remark is left alone.
  EXPECT_TRUE(platform::PathExists(file));
}

TEST(SysopReport, InsertedFilesGiveTheirLinesAndAreErasedAfterwards) {
  platform::ScratchDirForTests dir;
  const std::string file = dir / "tavrix.err";
  // Line ends may be CRLF or LF, and a last line without a line end is still taken.
  ASSERT_EQ(platform::WriteWholeFile(file, "Fehler 216\r\nbei 0000ABCD\nletzte"), 0);
  TSysopReport report;
  report.AddLine("vorher");
  report.AddFileContents(file);
  // A missing file is still an entry and is counted below, but it gives no lines.
  report.AddFileContents(dir / "fehlt.txt");
  report.AddLine("nachher");
  EXPECT_EQ(report.Count(), 4u);
  EXPECT_EQ(report.Lines(), (Lines{"vorher", "Fehler 216", "bei 0000ABCD", "letzte", "nachher"}));
  EXPECT_TRUE(platform::PathExists(file));
  report.EraseInsertedFiles();
  EXPECT_FALSE(platform::PathExists(file));
}

TEST(SysopReport, FullAtFiftyEntries) {
  TSysopReport report;
  // 49 entries are one short of kMaxEntries.
  for (int i = 0; i < 49; ++i) report.AddLine(std::to_string(i));
  EXPECT_FALSE(report.Full());
  report.AddLine("49");
  EXPECT_TRUE(report.Full());
  report.Clear();
  EXPECT_TRUE(report.Empty());
}

}  // namespace
