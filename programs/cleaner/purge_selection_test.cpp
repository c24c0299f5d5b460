#include "programs/cleaner/purge_selection.h"

#include <gtest/gtest.h>

namespace {

struct PlanCase {
  PackCommand command;
  PurgeLimits limits;
  int32_t count, low;
  bool damaged;
  bool pack;
  int32_t keepFrom;
};

TEST(PurgeSelection, PlanTable) {
  const PlanCase cases[] = {
      // One over the limit is left alone, two over are purged.
      {PackCommand::Pack, {100, 0, 0}, 101, 1, false, false, 2},
      {PackCommand::Pack, {100, 0, 0}, 102, 1, false, true, 3},
      // The lowest number counts: 102 messages numbered from 51.
      {PackCommand::Pack, {100, 0, 0}, 102, 51, false, true, 53},
      // MinMsgs is what stays.
      {PackCommand::Pack, {100, 20, 0}, 102, 1, false, true, 83},
      // Under the limit but an age limit: packed from the start.
      {PackCommand::Pack, {100, 0, 30}, 10, 1, false, true, 1},
      // No count limit: only an age limit makes PACK purge, from the start.
      {PackCommand::Pack, {0, 0, 30}, 500, 1, false, true, 1},
      {PackCommand::Pack, {0, 20, 30}, 500, 1, false, true, 1},
      {PackCommand::Pack, {0, 0, 0}, 500, 1, false, false, 1},
      {PackCommand::Pack, {100, 0, 0}, 5, 1, true, true, 1},
      {PackCommand::PackAll, {0, 0, 0}, 500, 1, false, true, 1},
      {PackCommand::PackAll, {100, 0, 0}, 101, 1, false, true, 2},
      {PackCommand::PackAll, {100, 0, 0}, 50, 1, false, true, 1},
      {PackCommand::PackOne, {0, 10, 0}, 50, 1, false, true, 41},
  };
  for (const PlanCase& c : cases) {
    const PurgePlan plan = PlanPurge(c.command, c.limits, c.count, c.low, c.damaged);
    EXPECT_EQ(plan.Pack, c.pack) << c.count << " " << c.limits.MaxMsgs;
    EXPECT_EQ(plan.KeepFrom, c.keepFrom) << c.count << " " << c.limits.MaxMsgs;
  }
}

TEST(PurgeSelection, AgeTable) {
  EXPECT_EQ(AgeCutoff(0, 150000), 0);
  EXPECT_EQ(AgeCutoff(30, 150000), 149970);
  const struct {
    int32_t written, cutoff;
    bool kept;
  } cases[] = {{149971, 149970, true}, {149970, 149970, false}, {100, 149970, false},
               {-1, 0, false}, {5, 0, true}};
  for (const auto& c : cases) EXPECT_EQ(KeptByAge(c.written, c.cutoff), c.kept) << c.written;
}

}  // namespace
