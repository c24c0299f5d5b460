#include "shared/engine/toss/pending_tosses.h"

#include <algorithm>
#include <cstring>

#include "shared/msgbase/mem_msg.h"

namespace {

// More than a commit batch of messages, or fewer when they are large: the
// copies waiting here and the texts the bases gather stay a few megabytes.
constexpr size_t kMaxEntries = 1000;
constexpr size_t kMaxBytes = 8 << 20;

}  // namespace

void TMsgCopy::From(const TMemMsg& msg) {
  header = msg.Header;
  text.assign(msg.TextView());
}

void TMsgCopy::Into(TMemMsg& msg) const {
  msg.Header = header;
  if (!msg.HasBuffer()) return;
  // A big message keeps its whole text where memory allows.
  msg.MakeRoom(text.size());
  const size_t n = std::min(text.size(), static_cast<size_t>(msg.BufSize() - 1));
  if (n > 0) std::memcpy(msg.Text(), text.data(), n);
  msg.SetTextEnd(n);
}

std::string TPendingTosses::Key(const std::string& tag, const std::string& part1,
                                const std::string& part2) {
  std::string key = tag;
  key += '\0';
  key += part1;
  key += '\0';
  key += part2;
  return key;
}

void TPendingTosses::Add(Entry entry) {
  // Room for a batch at its first entry: growing would move every entry
  // again and again.
  if (entries_.empty()) entries_.reserve(kMaxEntries);
  if (!entry.tag.empty()) keys_.insert(Key(entry.tag, entry.part1, entry.part2));
  bytes_ += entry.forwarded.text.size() + entry.stored.text.size();
  entries_.push_back(std::move(entry));
}

void TPendingTosses::AddPacket(const std::string& path) {
  packets_.push_back({path, inHandFrom_});
  inHandFrom_ = entries_.size();
}

bool TPendingTosses::HasKey(const std::string& tag, const std::string& part1,
                            const std::string& part2) const {
  return !keys_.empty() && keys_.contains(Key(tag, part1, part2));
}

bool TPendingTosses::Full() const { return entries_.size() >= kMaxEntries || bytes_ >= kMaxBytes; }

std::vector<TPendingTosses::Entry> TPendingTosses::Take() {
  std::vector<Entry> taken = std::move(entries_);
  entries_.clear();
  keys_.clear();
  bytes_ = 0;
  packets_.clear();
  inHandFrom_ = 0;
  return taken;
}

std::vector<TPendingTosses::TWaitingPacket> TPendingTosses::TakePackets() {
  std::vector<TWaitingPacket> taken = std::move(packets_);
  packets_.clear();
  return taken;
}
