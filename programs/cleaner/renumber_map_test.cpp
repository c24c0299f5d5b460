#include "programs/cleaner/renumber_map.h"

#include <gtest/gtest.h>

namespace {

TEST(RenumberMap, OneStepPerRunOfKeptMessages) {
  TRenumberMap map;
  // Old 50..149 kept as 1..100, then 152..153 as 101..102.
  for (int32_t old = 50, n = 1; old < 150; ++old, ++n) map.AddMapEntry(old, n);
  map.AddMapEntry(152, 101);
  map.AddMapEntry(153, 102);
  ASSERT_EQ(map.Entries().size(), 2u);
  const struct {
    int32_t old, pointer, exact;
  } cases[] = {{50, 1, 1}, {149, 100, 100}, {152, 101, 101}, {153, 102, 102},
               // Dropped messages: a pointer moves back to the kept one
               // before them, and they have no number of their own.
               {150, 100, 0}, {151, 100, 0}, {400, 102, 0},
               // Nothing kept at or before them.
               {10, 0, 0}, {49, 0, 0}, {0, 0, 0}, {-5, 0, 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(map.MapNumber(c.old), c.pointer) << c.old;
    EXPECT_EQ(map.NewNumberOf(c.old), c.exact) << c.old;
  }
}

// A run kept at its numbers still needs its step: the numbers before it
// were dropped.
TEST(RenumberMap, RunKeptAtItsNumbers) {
  TRenumberMap map;
  for (int32_t n = 1; n <= 10; ++n) map.AddMapEntry(n, n);
  map.AddMapEntry(14, 11);
  ASSERT_EQ(map.Entries().size(), 2u);
  EXPECT_EQ(map.MapNumber(7), 7);
  EXPECT_EQ(map.MapNumber(12), 10);
  EXPECT_EQ(map.NewNumberOf(12), 0);
  EXPECT_EQ(map.NewNumberOf(14), 11);
}

TEST(RenumberMap, FullMapOverwritesItsLastStep) {
  TRenumberMap map;
  // Every second message dropped: a new step for each kept one.
  int32_t n = 0;
  for (int32_t old = 2; n < 2001; old += 2) map.AddMapEntry(old, ++n);
  ASSERT_EQ(map.Entries().size(), TRenumberMap::MaxEntries);
  EXPECT_EQ(map.Entries().back().OldStart, 4002);
  EXPECT_EQ(map.MapNumber(4002), 2001);
  EXPECT_EQ(map.MapNumber(4010), 2001);
  EXPECT_EQ(map.MapNumber(3996), 1998);
  // The run of the overwritten step counts as dropped.
  EXPECT_EQ(map.NewNumberOf(4000), 0);
  EXPECT_EQ(map.MapNumber(4000), 1999);
}

}  // namespace
