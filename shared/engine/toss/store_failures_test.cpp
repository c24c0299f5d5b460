/*
 * Checks that a packet keeps its first non-empty cause while the run's failure count spans
 * packets.
 */
#include "shared/engine/toss/store_failures.h"

#include <gtest/gtest.h>

namespace {

TEST(StoreFailuresTest, TheFirstCauseGivenIsKeptForThePacket) {
  TStoreFailures failures;
  // The empty cause leaves room, so "Area A voll" becomes the cause.
  failures.Note();
  failures.Note("Area A voll");
  failures.Note("Area B voll");
  EXPECT_TRUE(failures.PacketFailed());
  EXPECT_EQ(failures.Cause(), "Area A voll");
  EXPECT_EQ(failures.Count(), 3u);
}

TEST(StoreFailuresTest, ANewPacketStartsCleanWhileTheRunKeepsCounting) {
  TStoreFailures failures;
  failures.Note("Area A voll");
  failures.SetUnstoredAt(120);
  // Resets flag, cause and unstored offset, but not the count.
  failures.StartPacket();
  EXPECT_FALSE(failures.PacketFailed());
  EXPECT_EQ(failures.Cause(), "");
  EXPECT_EQ(failures.UnstoredAt(), -1);
  EXPECT_EQ(failures.Count(), 1u);
}

}  // namespace
