/*
 * Checks the choice of own address. A remote in 2:241 gets 2:241/5 over the earlier 2:240/1 and
 * the later 2:241/9. A remote of an unknown net gets the first aka of zone 2, and zone 3 gets
 * none, or the main address.
 */
#include "shared/config/best_aka.h"

#include <gtest/gtest.h>

TEST(BestAka, SameNetWinsThenSameZone) {
  const std::vector<TNodeAddr> akas{{2, 240, 1, 0}, {2, 241, 5, 0}, {1, 1, 1, 0}, {2, 241, 9, 0}};
  TNodeAddr aka;
  EXPECT_TRUE(FindBestAka(akas, {2, 241, 7, 0}, aka));
  EXPECT_EQ(aka, (TNodeAddr{2, 241, 5, 0}));
  EXPECT_TRUE(FindBestAka(akas, {2, 999, 1, 0}, aka));
  EXPECT_EQ(aka, (TNodeAddr{2, 240, 1, 0}));
  EXPECT_TRUE(FindBestAka(akas, {1, 5, 5, 3}, aka));
  EXPECT_EQ(aka, (TNodeAddr{1, 1, 1, 0}));
  EXPECT_FALSE(FindBestAka(akas, {3, 1, 1, 0}, aka));
  EXPECT_EQ(aka, NullAddr);
  EXPECT_FALSE(FindBestAka({}, {2, 240, 1, 0}, aka));
}

TEST(BestAka, WithoutOneOfTheZoneTheMainAddressServes) {
  const std::vector<TNodeAddr> akas{{2, 240, 1, 0}, {1, 1, 1, 0}};
  EXPECT_EQ(BestAkaOrMain(akas, {1, 5, 5, 0}), (TNodeAddr{1, 1, 1, 0}));
  EXPECT_EQ(BestAkaOrMain(akas, {3, 1, 1, 0}), (TNodeAddr{2, 240, 1, 0}));
  EXPECT_EQ(BestAkaOrMain({}, {3, 1, 1, 0}), NullAddr);
}
