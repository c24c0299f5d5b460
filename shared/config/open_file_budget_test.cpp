/*
 * Checks that holds add up, releases subtract, and a release beyond what is held ends at zero.
 */
#include "shared/config/open_file_budget.h"

#include <gtest/gtest.h>

namespace {

TEST(OpenFileBudget, CountsWhatIsHeldAndNeverGoesBelowNone) {
  TOpenFileBudget files;
  EXPECT_EQ(files.Held(), 0);
  files.Hold(1);
  files.Hold(5);
  EXPECT_EQ(files.Held(), 6);
  files.Release(5);
  EXPECT_EQ(files.Held(), 1);
  // Releasing 4 while 1 is held gives 0 instead of wrapping the unsigned count.
  files.Release(4);
  EXPECT_EQ(files.Held(), 0);
  files.Release(1);
  EXPECT_EQ(files.Held(), 0);
}

}  // namespace
