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

// A base whose reader deleted every second message: one step per kept
// message, thousands of them, each mapped exactly.
TEST(RenumberMap, EveryGapGetsItsStep) {
  TRenumberMap map;
  int32_t n = 0;
  for (int32_t old = 2; old <= 8002; old += 2) map.AddMapEntry(old, ++n);
  ASSERT_EQ(map.Entries().size(), 4001u);
  const struct {
    int32_t old, pointer, exact;
  } cases[] = {{2, 1, 1},          {4000, 2000, 2000}, {4002, 2001, 2001}, {4004, 2002, 2002},
               {4003, 2001, 0},    {8002, 4001, 4001}, {8001, 4000, 0},    {9000, 4001, 0},
               {1, 0, 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(map.MapNumber(c.old), c.pointer) << c.old;
    EXPECT_EQ(map.NewNumberOf(c.old), c.exact) << c.old;
  }
}

}  // namespace
