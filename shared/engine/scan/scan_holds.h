#pragma once
// TScanHolds: a scan batch's local echomail as the links were sent it, kept
// until the links' packets have it in their files. A link whose packet did
// not take a message (a full outbound), when it was written or when the
// packet's buffer went to the file, gets its copy held (THeldForwards), and
// the message counts as sent: sent again with the next scan, it would reach
// the other links a second time. Each held packet is named in the scan's
// batch record before a message goes in, so a kill before the batch's marks
// are recorded takes it back with the rest of the batch.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "shared/config/link.h"
#include "shared/engine/toss/pending_tosses.h"

class TExportWatcher;
class THeldForwards;
class TLinkCollection;
class TMemMsg;

class TScanHolds {
 public:
  // Where held packets go and who hears of them.
  struct TOut {
    const THeldForwards& held;
    // The scan's batch record (null: none), told of each held packet made.
    TExportWatcher* watcher;
    // Each held packet, to go to the disk with the batch.
    std::function<void(const std::string&)> written;
    // A remark for the sysop report.
    std::function<void(const std::string&)> report;
  };

  // Copies beyond pruneAtBytes are let go once no link's packet can lose
  // them any more.
  explicit TScanHolds(std::size_t pruneAtBytes = kPruneAtBytes) : pruneAtBytes_(pruneAtBytes) {}

  // The message numbered mark in the batch in hand (the scan's ForwardMark)
  // was sent to the links as msg holds it (SEEN-BY and PATH completed);
  // failed: the links whose packets did not take it; links: all of them.
  void Keep(int64_t mark, const TMemMsg& msg, const std::vector<TLink*>& failed, const TLinkCollection* links);
  // The text bytes of the copies kept.
  std::size_t KeptBytes() const { return bytes_; }
  // Hands what the links' packets buffer to their files and holds what each
  // link lost, there or when it was written. Gives back the messages that
  // could not be held (reported): they stay unmarked. The copies are
  // forgotten: the next batch begins.
  TLink::Loss FlushHolding(TLinkCollection* links, const TOut& out);

 private:
  // Holds the link's copies of the messages marked; false when it could not.
  bool HoldFor(TLink& link, const std::vector<int64_t>& marks, const TOut& out) const;

  // The copies of a batch would take much memory: only those a link's
  // buffer may still lose are kept beyond this. Every page of it is touched
  // once; each first touch costs a page fault.
  static constexpr std::size_t kPruneAtBytes = 1 << 18;
  // Lets go of the copies no link can lose any more.
  void Prune(const TLinkCollection* links);

  const std::size_t pruneAtBytes_;
  std::size_t pruneAt_ = pruneAtBytes_;             // the next prune, in bytes kept
  std::size_t bytes_ = 0;                           // kept in copies_
  std::map<int64_t, TMsgCopy> copies_;              // by mark
  std::map<TLink*, std::vector<int64_t>> failed_;  // the marks whose write failed, by link
};
