#include "support/txrlib/crc_count_set.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

namespace txrcrc {
namespace {

TEST(CrcCountSet, CountsRepeatsAndForgetsOnlyTheLastOne) {
  CrcCountSet set;
  EXPECT_FALSE(set.Contains(0));
  set.Add(0);
  set.Add(0);
  set.Add(-1);
  EXPECT_EQ(set.Size(), 2u);
  set.Remove(0);
  EXPECT_TRUE(set.Contains(0));
  set.Remove(0);
  EXPECT_FALSE(set.Contains(0));
  set.Remove(12345);  // never held: nothing happens
  EXPECT_TRUE(set.Contains(-1));
  EXPECT_EQ(set.Size(), 1u);
}

// Random adds and removes over a small range of checksums (many collisions,
// long probe runs, growth and removal from the middle of a run) against a
// plain map.
TEST(CrcCountSet, AgreesWithAMapThroughRandomAddsAndRemoves) {
  std::mt19937 random(7);
  for (int32_t range : {50, 5000, 1 << 30}) {
    CrcCountSet set;
    std::map<int32_t, int> model;
    for (int step = 0; step < 40000; ++step) {
      const int32_t crc = static_cast<int32_t>(random() % static_cast<uint32_t>(range)) - range / 2;
      if (random() % 3 == 0) {
        set.Remove(crc);
        if (auto it = model.find(crc); it != model.end() && --it->second == 0) model.erase(it);
      } else {
        set.Add(crc);
        ++model[crc];
      }
      const int32_t probe = static_cast<int32_t>(random() % static_cast<uint32_t>(range)) - range / 2;
      ASSERT_EQ(set.Contains(probe), model.count(probe) > 0) << "range " << range << " step " << step;
    }
    EXPECT_EQ(set.Size(), model.size());
    for (const auto& [crc, count] : model) EXPECT_TRUE(set.Contains(crc)) << crc;
  }
}

}  // namespace
}  // namespace txrcrc
