#pragma once
// TBadHandover: how the BAD task hands a packet of bad-area messages to the
// toss, so that a kill at any moment leaves each message in the bad area or
// in the packet for the toss, never in both. The packet is written in a
// staging folder of the inbound ("bad.tmp/"), which the toss does not read;
// once it is whole on the disk, a record beside it names the bad area's
// messages it carries, each by its number and a checksum of it as read.
// Only then does the packet go into the inbound and the messages leave the
// bad area, and the record goes last. The next BAD completes what a kill
// interrupted (Recover): a packet with its record goes into the inbound and
// the recorded messages still in the bad area as they were read are erased;
// a staged packet without a record is removed, its messages stay.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class TMemMsg;
class TMsgBase;

class TBadHandover {
 public:
  // A bad-area message in a staged packet: its number and checksum.
  using TCarried = std::pair<int32_t, uint64_t>;

  // inbound: where the toss takes the packets from.
  explicit TBadHandover(const std::string& inbound);

  // The folder new packets are staged in, made when missing; empty when it
  // cannot be made (reported).
  std::string StagingFolder() const;
  // The checksum that tells a bad-area message as it was read.
  static uint64_t ChecksumOf(TMemMsg& msg);
  // The staged packet, closed and on the disk, carries these messages of
  // the bad area: recorded, moved into the inbound, the messages erased.
  // False when that could not be done (reported): the messages stay then,
  // or go with the next BAD once the packet is in the inbound.
  bool HandOver(const std::string& staged, TMsgBase& badArea, TMemMsg& msg, const std::vector<TCarried>& carried);
  // Completes the handovers a kill interrupted and clears the staging
  // folder; true when a packet went into the inbound.
  bool Recover(TMsgBase& badArea, TMemMsg& msg);
  // The task ends: the staging folder goes unless a packet waits in it.
  void LeaveStaging() const;

 private:
  // Moves the recorded packet into the inbound unless it is there already,
  // erases its messages and drops the record; false when the packet could
  // not be moved (both stay for the next BAD).
  bool Complete(const std::string& record, TMsgBase& badArea, TMemMsg& msg);

  std::string inbound_;
  std::string staging_;
};
