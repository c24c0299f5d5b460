#pragma once
// Echomail of the commit batch in hand that is stored, or gathered by its
// area's base for a batch written later, but neither forwarded nor recorded
// as seen yet: both wait until the store is known to be written, so that a
// message of a lost batch is kept with its packet like one whose own write
// failed. The entries follow the packets in the order tossed: the packets
// read to their end wait here too (each with its first entry), the entries
// behind the last of them are the packet in hand's. The duplicate-check keys
// of the waiting messages count as seen already, so a second copy in the
// same batch is still a duplicate.
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "shared/msgbase/msg_header.h"

class TArea;
class TLink;
class TMemMsg;

// A message's header and text, kept without a message buffer of its own.
struct TMsgCopy {
  TMsgHeader header;
  std::string text;

  void From(const TMemMsg& msg);
  // Puts the copy into msg (a text longer than its buffer is cut).
  void Into(TMemMsg& msg) const;
};

class TPendingTosses {
 public:
  struct Entry {
    TArea* area = nullptr;
    // TArea::GatherMsg's ticket; -1: written at once, stored already.
    int64_t ticket = -1;
    // The link the message came from, and where the messages not done of
    // its packet start while it waits.
    TLink* from = nullptr;
    int64_t packetAt = 0;
    // The duplicate-check key; an empty tag when there is none.
    std::string tag, part1, part2;
    // Forwarded: the copy for the links and each area link's SEEN-BY mark.
    bool forward = false;
    TMsgCopy forwarded;
    std::vector<bool> seenByMarks;
    // Gathered and not forwarded: the stored copy, for the toss buffer
    // should its batch be lost.
    TMsgCopy stored;

    // What goes to the toss buffer should the batch be lost. A forwarded
    // message's is the copy for the links: storing strips the lines the
    // links need, and so does the store of the toss buffer.
    const TMsgCopy& Stored() const { return forward ? forwarded : stored; }
  };

  // A packet read to its end whose messages wait here: the entries behind
  // the last waiting packet are its.
  struct TWaitingPacket {
    std::string path;
    size_t firstEntry = 0;
  };

  void Add(Entry entry);
  // The packet in hand is read to its end; its entries wait with it.
  void AddPacket(const std::string& path);
  // Whether entries of the packet in hand wait.
  bool HasEntriesInHand() const { return entries_.size() > inHandFrom_; }
  // Where the entries of the packet in hand start.
  size_t InHandFrom() const { return inHandFrom_; }
  size_t WaitingPackets() const { return packets_.size(); }
  bool HasKey(const std::string& tag, const std::string& part1, const std::string& part2) const;
  bool Empty() const { return entries_.empty(); }
  // Enough is waiting for one batch: settle before the next message.
  bool Full() const;
  // All entries in the order added; their keys and the waiting packets are
  // forgotten (TakePackets first to keep them).
  std::vector<Entry> Take();
  std::vector<TWaitingPacket> TakePackets();

 private:
  static std::string Key(const std::string& tag, const std::string& part1, const std::string& part2);

  std::vector<Entry> entries_;
  std::unordered_set<std::string> keys_;
  size_t bytes_ = 0;
  std::vector<TWaitingPacket> packets_;
  size_t inHandFrom_ = 0;
};
