/*
 * Pins the reported version to 103, so changing it also needs this test changed.
 */
#include "support/znlib/znversion.h"

#include <gtest/gtest.h>

TEST(LibraryVersion, ZnlibReportsItsVersion) {
  EXPECT_EQ(ZNGETDLLVERSION(), 103);
}
