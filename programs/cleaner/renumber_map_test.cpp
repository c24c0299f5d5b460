#include "programs/cleaner/renumber_map.h"

#include <gtest/gtest.h>

namespace {

TEST(RenumberMap, StepsOnlyWhereTheDeltaChanges) {
  TRenumberMap map;
  // Old 50..149 kept as 1..100, then 152..153 as 101..102.
  for (int32_t old = 50, n = 1; old < 150; ++old, ++n) map.AddMapEntry(old, n);
  map.AddMapEntry(152, 101);
  map.AddMapEntry(153, 102);
  ASSERT_EQ(map.Entries().size(), 2u);
  const struct {
    int32_t old, mapped;
  } cases[] = {{150, 101}, {50, 1}, {149, 100}, {151, 102}, {152, 101}, {153, 102}, {400, 349},
               // Below the first step nothing moves.
               {10, 10}, {0, 1}, {-5, 1}};
  for (const auto& c : cases) EXPECT_EQ(map.MapNumber(c.old), c.mapped) << c.old;
}

TEST(RenumberMap, NoStepWhenNothingMoves) {
  TRenumberMap map;
  for (int32_t n = 1; n <= 10; ++n) map.AddMapEntry(n, n);
  EXPECT_TRUE(map.Entries().empty());
  EXPECT_EQ(map.MapNumber(7), 7);
}

TEST(RenumberMap, FullMapOverwritesItsLastStep) {
  TRenumberMap map;
  // Every second message dropped: a new step for each kept one.
  int32_t n = 0;
  for (int32_t old = 2; n < 2001; old += 2) map.AddMapEntry(old, ++n);
  ASSERT_EQ(map.Entries().size(), TRenumberMap::MaxEntries);
  EXPECT_EQ(map.Entries().back().OldStart, 4002);
  EXPECT_EQ(map.MapNumber(4002), 2001);
  EXPECT_EQ(map.MapNumber(4010), 2001 + 8);
  EXPECT_EQ(map.MapNumber(3996), 1998);
}

}  // namespace
