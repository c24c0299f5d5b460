/*
 * Drives FirstNoticeOfDay with a sequence of key and day calls against a state file in a scratch
 * directory, checking each answer and then the final file. A second test checks that a path that
 * cannot be written answers false.
 */
#include "shared/engine/report/daily_notice.h"

#include <gtest/gtest.h>

#include "platform/file_system.h"
#include "platform/scratch_dir_for_tests.h"
#include "support/znlib/datetext.h"

TEST(DailyNotice, EachKeyOnceADay) {
  platform::ScratchDirForTests dir;
  const std::string state = dir / "notice.txr";
  const int32_t day = zndate::DATESTRINGTODATE("14.12.26");
  struct Step {
    const char* key;
    int32_t day;
    bool first;
  };
  const Step steps[] = {
      {"2:240/5", day, true},      {"2:240/5", day, false},     {"2:240/6", day, true},
      {"2:240/5", day, false},     {"2:240/5", day + 1, true},  {"2:240/5", day + 1, false},
      {"2:240/6", day, false},     {"2:240/6", day + 1, true},
  };
  for (const Step& s : steps) EXPECT_EQ(FirstNoticeOfDay(state, s.key, s.day), s.first) << s.key;
  std::string content;
  ASSERT_EQ(platform::ReadWholeFile(state, content), 0);
  // A key given anew moves to the end of the file. 2:240/5 is rewritten for the next day before
  // 2:240/6 is, so its line comes first. The day plus one from 14.12.26 is 15.12.26.
  EXPECT_EQ(content, "2:240/5 15.12.26\n2:240/6 15.12.26\n");
}

TEST(DailyNotice, AnUnwritableStateGivesNoNotice) {
  EXPECT_FALSE(FirstNoticeOfDay("/nonexistent-dir/notice.txr", "2:240/5", 1000));
}
