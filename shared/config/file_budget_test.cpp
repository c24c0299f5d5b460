/*
 * Table-checks MaxFilesForLimit at the floor, for unknown limits and for limits too large to
 * store.
 */
#include "shared/config/file_budget.h"

#include <gtest/gtest.h>

namespace {

TEST(MaxFilesForLimit, FiveBelowTheLimitButAtLeastFourteen) {
  // 1 << 20 is first capped to 65535, which gives 65530.
  const struct {
    int64_t limit;
    uint16_t expected;
  } cases[] = {{40, 35}, {20, 15}, {19, 14}, {0, 14}, {-1, 14}, {1024, 1019}, {1 << 20, 65530}};
  for (const auto& c : cases) EXPECT_EQ(MaxFilesForLimit(c.limit), c.expected) << c.limit;
}

}  // namespace
