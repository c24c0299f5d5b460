/*
 * Checks PackFileTime against a hand-built DOS value and the round trip through UnpackFileTime.
 */
#include "shared/fileio/file_time.h"

#include <gtest/gtest.h>

using fileutil::PackFileTime;
using fileutil::UnpackFileTime;

TEST(FileTime, PacksIntoTheDosLayout) {
  // 13.12.1996 14:05:10: date word (16 << 9) | (12 << 5) | 13, time word
  // (14 << 11) | (5 << 5) | 5.
  const zndate::TDateTime16 dt{1996, 12, 13, 14, 5, 10};
  const uint32_t expect = ((16u << 9 | 12u << 5 | 13u) << 16) | (14u << 11 | 5u << 5 | 5u);
  EXPECT_EQ(static_cast<uint32_t>(PackFileTime(dt)), expect);

  zndate::TDateTime16 back;
  UnpackFileTime(PackFileTime(dt), back);
  EXPECT_EQ(back, dt);
}

TEST(FileTime, SecondsAreKeptInTwoSecondSteps) {
  zndate::TDateTime16 back;
  UnpackFileTime(PackFileTime({2024, 2, 29, 23, 59, 59}), back);
  // 23:59:59 comes back as 23:59:58 because of the two-second step.
  EXPECT_EQ(back, (zndate::TDateTime16{2024, 2, 29, 23, 59, 58}));
}
