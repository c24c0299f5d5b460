/*
 * Checks PeakResidentKilobytes after filling and reading a 64 MB vector. The result must be at
 * least 65,536 and below the byte count, which proves the unit is kilobytes.
 */
#include "platform/resource_usage.h"

#include <gtest/gtest.h>

#include <vector>

TEST(ResourceUsage, PeakCoversMemoryTouched) {
  std::vector<char> block(64 * 1024 * 1024, 1);
  volatile char sink = block[block.size() - 1];
  (void)sink;
  const int64_t peak = platform::PeakResidentKilobytes();
  EXPECT_GE(peak, 64 * 1024);
  EXPECT_LT(peak, 64LL * 1024 * 1024);  // kilobytes, not bytes
}
