/*
 * Checks only that the free memory figure is known and positive.
 */
#include "platform/free_memory.h"

#include <gtest/gtest.h>

TEST(FreeMemory, AMachineThatRunsThisHasSomeLeft) {
  EXPECT_GT(platform::FreeMemoryKilobytes(), 0);
}
