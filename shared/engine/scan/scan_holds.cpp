/*
 * Keeps a copy of each sent batch message, by its mark, and records which links failed to take it.
 * Once the kept bytes reach a threshold, it drops copies that no link can still lose. At flush,
 * each link's failures from Keep and from its packet flush are merged, held in a packet for that
 * link, and the marks that could not be held are returned. The flush clears all state for the next
 * batch.
 */
#include "shared/engine/scan/scan_holds.h"

#include <algorithm>
#include <set>
#include <utility>

#include "shared/config/link_collection.h"
#include "shared/config/link_outbound.h"
#include "shared/engine/toss/held_forwards.h"
#include "shared/fileio/message_proc.h"
#include "shared/msgbase/mem_msg.h"
#include "support/znlib/znstring.h"

void TScanHolds::Keep(int64_t mark, const TMemMsg& msg, const std::vector<TLink*>& failed,
                      const TLinkCollection* links) {
  // A message without a number gets no copy, so it cannot be held later.
  if (mark < 0) return;
  TMsgCopy& copy = copies_[mark];
  // A repeated mark replaces its copy; subtracting the old size first keeps bytes_ equal to the
  // sum of the kept texts.
  bytes_ -= copy.text.size();
  copy.From(msg);
  bytes_ += copy.text.size();
  // The same mark may be added twice for a link; FlushHolding sorts and deduplicates.
  for (TLink* link : failed) failed_[link].push_back(mark);
  if (bytes_ >= pruneAt_) Prune(links);
}

void TScanHolds::Prune(const TLinkCollection* links) {
  std::set<int64_t> needed;
  // Copies survive if a link's buffer may still lose them or a link already failed them.
  if (links)
    for (const auto& link : links->Items) link->AddUnsettledMarks(needed);
  for (const auto& [link, marks] : failed_) needed.insert(marks.begin(), marks.end());
  std::erase_if(copies_, [&](const auto& entry) {
    if (needed.contains(entry.first)) return false;
    bytes_ -= entry.second.text.size();
    return true;
  });
  // What is left is needed: the next prune waits until as much again came.
  pruneAt_ = std::max(pruneAtBytes_, 2 * bytes_);
}

TLink::Loss TScanHolds::FlushHolding(TLinkCollection* links, const TOut& out) {
  // Taking failed_ empties it, so a repeated flush does not hold the same marks again.
  std::map<TLink*, std::vector<int64_t>> lost = std::exchange(failed_, {});
  if (links)
    for (const auto& link : links->Items) {
      const TLink::Loss loss = link->FlushPacket();
      if (loss.msgs > 0) lost[link.get()].insert(lost[link.get()].end(), loss.marks.begin(), loss.marks.end());
    }
  TLink::Loss unheld;
  for (auto& [link, marks] : lost) {
    std::sort(marks.begin(), marks.end());
    marks.erase(std::unique(marks.begin(), marks.end()), marks.end());
    // A link's marks are held together or not at all; unheld marks are returned one Loss per mark.
    if (HoldFor(*link, marks, out)) continue;
    for (const int64_t mark : marks) unheld.Add(TLink::Loss{mark, 1, {mark}});
  }
  // Cleared only after every HoldFor call, since HoldFor reads copies_.
  copies_.clear();
  bytes_ = 0;
  pruneAt_ = pruneAtBytes_;
  return unheld;
}

bool TScanHolds::HoldFor(TLink& link, const std::vector<int64_t>& marks, const TOut& out) const {
  const std::string address = znstring::ADDRTOADDRSTR(link.Rec.Address);
  // A message lost without its number, or before its copy was kept, cannot
  // be held: it goes out again with the next scan.
  const bool copied =
      std::all_of(marks.begin(), marks.end(), [this](int64_t mark) { return copies_.contains(mark); });
  // Hold is tried only when every mark has a copy; an empty packet name means failure.
  const std::string packet =
      copied ? out.held.Hold(
                   link, marks.size(), [&](std::size_t i, TMemMsg& msg) { copies_.at(marks[i]).Into(msg); },
                   [&](const std::string& path) {
                     if (out.watcher) out.watcher->Writing(path, -1, true);
                   })
             : std::string();
  if (packet.empty()) {
    MessageProc(-1, "Fehler: " + std::to_string(marks.size()) + " Nachrichten fuer Link " + address + " auch in " +
                        out.held.Dirs() + " nicht zu halten, sie werden mit dem naechsten Scan erneut exportiert",
                2);
    return false;
  }
  out.written(packet);
  const std::string text = std::to_string(marks.size()) + " Nachrichten fuer Link " + address + " warten in " +
                           packet + ", bis im Outbound Platz ist";
  MessageProc(-1, "Fehler: " + text, 2);
  out.report(text);
  return true;
}
