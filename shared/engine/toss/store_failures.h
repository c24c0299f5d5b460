#pragma once
// What of the packet in hand could not be stored where it belongs. A packet
// of which a message failed is kept (set aside as .BAD) instead of erased;
// the first cause given is logged when it is. The failures of the whole run
// are counted too: a message is done when none came while it was handled.
#include <cstdint>
#include <string>

class TStoreFailures {
 public:
  // A message of the packet in hand could not be stored.
  void Note(const std::string& cause = "");
  // A new packet: nothing of it failed yet.
  void StartPacket();

  bool PacketFailed() const { return packetFailed_; }
  // The first cause given for the packet in hand; empty when none was.
  const std::string& Cause() const { return cause_; }
  // Failures of the whole run.
  uint32_t Count() const { return count_; }
  // Where the first message that a settled batch could not store starts in
  // the packet in hand; -1 while there is none.
  int64_t UnstoredAt() const { return unstoredAt_; }
  void SetUnstoredAt(int64_t at) { unstoredAt_ = at; }

  // Whether the packet in hand failed and why: a failure noted while a
  // message of an earlier packet was settled is that packet's, and the
  // state taken before is put back.
  struct TPacketState {
    bool failed = false;
    std::string cause;
  };
  TPacketState PacketState() const { return {packetFailed_, cause_}; }
  void RestorePacketState(const TPacketState& state);

 private:
  bool packetFailed_ = false;
  std::string cause_;
  uint32_t count_ = 0;
  int64_t unstoredAt_ = -1;
};
