/*
 * Per-packet failure state resets with each packet; the run's count only grows.
 */
#include "shared/engine/toss/store_failures.h"

void TStoreFailures::Note(const std::string& cause) {
  // An empty first cause yields to the next one given.
  if (!packetFailed_ || cause_.empty()) cause_ = cause;
  packetFailed_ = true;
  ++count_;
}

void TStoreFailures::StartPacket() {
  packetFailed_ = false;
  cause_.clear();
  unstoredAt_ = -1;
}

void TStoreFailures::RestorePacketState(const TPacketState& state) {
  packetFailed_ = state.failed;
  cause_ = state.cause;
}
