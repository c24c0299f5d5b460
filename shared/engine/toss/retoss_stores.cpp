/*
 * Lets a toss that reruns after a kill recognise messages the killed run already stored, so they
 * are forwarded but not stored twice. Before a batch writes, BeforeWrite notes each area's base
 * and its highest message number in the batch record. While a rerun settles, Settling notes a done
 * line per message. Load reads these lines back and collects the identities of messages above each
 * base's lowest mark, less those already done. Holds and Take consult and use up these identities,
 * and Finish removes the record.
 */
#include "shared/engine/toss/retoss_stores.h"

#include <memory>
#include <sstream>
#include <tuple>

#include "platform/file_system.h"
#include "platform/os_error.h"
#include "shared/engine/batch_record.h"
#include "shared/fileio/message_proc.h"
#include "shared/msgbase/mem_msg.h"
#include "shared/msgbase/msgbase_factory.h"
#include "support/txrlib/content_hash.h"

namespace {

constexpr const char* kMsgId = "\x01MSGID:";

// No mark or done line is kept for an area with no path, a passthrough or unknown base, or a
// Hudson or Ezycom area numbered 0.
bool StoresNothing(const TArea& area, const std::string& path) {
  const MsgBaseType type = area.Rec.BaseTyp.Type();
  return path.empty() || type == MsgBaseType::Passthrough || type == MsgBaseType::Unknown ||
         ((type == MsgBaseType::Hudson || type == MsgBaseType::Ezycom) && area.Rec.Nr == 0);
}

}  // namespace

// Letter L, board 12 and path p give "L 12 p". The same text serves as the map key here and ends
// each record line.
std::string TRetossStores::BaseOf(char letter, uint16_t board, const std::string& path) {
  return std::string(1, letter) + " " + std::to_string(board) + " " + path;
}

// An empty MSGID still yields a key, so messages without one are told apart by the header identity
// alone.
std::string TRetossStores::IdentityOf(TMemMsg& msg) {
  std::string msgid;
  msg.GetKludge(kMsgId, msgid);
  return TBatchRecord::IdentityText(msg.Header) + "\r" + msgid;
}

void TRetossStores::Load(const std::string& file) {
  stored_.clear();
  retossing_ = false;
  std::string text;
  if (!platform::PathExists(file) || platform::ReadWholeFile(file, text) != platform::kOsOk) return;
  // The lowest mark of each base: the first kill's, when runs after it
  // were killed as well. Above it, what batches of those runs that reached
  // the disk stored is no longer to be found again ("done" lines).
  using Where = std::tuple<char, uint16_t, std::string>;
  std::map<Where, int32_t> marks;
  std::map<Where, std::multiset<uint64_t>> done;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream in(line);
    std::string word;
    uint64_t identity = 0;
    char letter = 0;
    uint16_t board = 0;
    int32_t high = 0;
    std::string path;
    // A done line holds "done", the hash, the letter, the board, and then the path as the rest of
    // the line, which may contain blanks.
    if (line.rfind("done ", 0) == 0) {
      if ((in >> word >> identity >> letter >> board) && std::getline(in >> std::ws, path) && !path.empty())
        done[std::make_tuple(letter, board, path)].insert(identity);
      continue;
    }
    if (!(in >> letter >> board >> high) || !std::getline(in >> std::ws, path) || path.empty()) continue;
    const auto key = std::make_tuple(letter, board, path);
    // When one base has several marks, the lowest wins.
    if (const auto it = marks.find(key); it == marks.end() || high < it->second) marks[key] = high;
  }
  // Only a run that finds marks writes done lines in Settling.
  retossing_ = !marks.empty();
  std::size_t found = 0;
  for (const auto& [where, high] : marks) {
    const auto& [letter, board, path] = where;
    std::unique_ptr<TMsgBase> base = OpenMsgBase(StoredBaseType::FromLetter(letter), path, board);
    if (!base) continue;
    std::multiset<std::string>& identities = stored_[BaseOf(letter, board, path)];
    std::multiset<uint64_t>& doneHere = done[where];
    TMemMsg msg;
    // The seek starts at the first number after the mark. The CurrentMsgNum test below also skips
    // any message at or below the mark.
    for (base->SeekMsg(high + 1); base->Found(); base->SeekNext()) {
      if (base->CurrentMsgNum() <= high || base->ReadMsg(&msg) != 0) continue;
      std::string identity = IdentityOf(msg);
      // Each done hash cancels one stored identity. For example, with two stored messages of the
      // same identity and one done line, one identity stays in the multiset.
      if (const auto it = doneHere.find(HashOf(identity)); it != doneHere.end()) doneHere.erase(it);
      else identities.insert(std::move(identity));
    }
    found += identities.size();
    CloseMsgBase(base);
  }
  MessageProc(0, "Abgebrochener Toss: " + std::to_string(found) + " Msgs schon gespeichert, werden nur weitergeleitet",
              4);
}

bool TRetossStores::Holds(TArea& area, BoardDirs boards, TMemMsg& msg) const {
  if (stored_.empty()) return false;
  const auto base = stored_.find(BaseOf(area.Rec.BaseTyp.Letter(), area.Rec.Nr, area.GetPath(boards)));
  // The key must be built as in Load: the letter, the area number and the area's path for these
  // boards.
  return base != stored_.end() && base->second.contains(IdentityOf(msg));
}

void TRetossStores::Take(TArea& area, BoardDirs boards, TMemMsg& msg) {
  const auto base = stored_.find(BaseOf(area.Rec.BaseTyp.Letter(), area.Rec.Nr, area.GetPath(boards)));
  if (base == stored_.end()) return;
  // Only one occurrence is removed, so a second message of the same identity is stored again.
  if (const auto it = base->second.find(IdentityOf(msg)); it != base->second.end()) base->second.erase(it);
}

void TRetossStores::BeforeWrite(TArea& area, BoardDirs boards, TBatchRecord& record) {
  // noted_ holds the areas already noted for the batch in hand and starts over with each new
  // batch, so each area is noted once per batch.
  if (record.InHand() != notedBatch_) {
    notedBatch_ = record.InHand();
    noted_.clear();
  }
  if (!noted_.insert(&area).second) return;
  const std::string path = area.GetPath(boards);
  if (StoresNothing(area, path)) return;
  // Nothing of the batch waits in an open base here: each batch writes
  // what it gathered before the next one begins.
  int32_t high = 0;
  // An open base gives its highest number directly; otherwise the base is opened just for this. If
  // that fails the mark stays 0, so a rerun reads the base from its first message.
  if (area.Base) {
    high = area.Base->HighMsgNum();
  } else if (std::unique_ptr<TMsgBase> closed = OpenMsgBase(area.Rec.BaseTyp, path, area.Rec.Nr)) {
    high = closed->HighMsgNum();
    CloseMsgBase(closed);
  }
  record.Note(std::string(1, area.Rec.BaseTyp.Letter()) + " " + std::to_string(area.Rec.Nr) + " " +
              std::to_string(high) + " " + path);
}

void TRetossStores::Settling(TArea& area, BoardDirs boards, TMemMsg& msg, TBatchRecord& record) const {
  if (!retossing_) return;
  const std::string path = area.GetPath(boards);
  if (StoresNothing(area, path)) return;
  record.NoteSettled("done " + std::to_string(HashOf(IdentityOf(msg))) + " " + BaseOf(area.Rec.BaseTyp.Letter(), area.Rec.Nr, path));
}

// Done lines carry this 64-bit hash of the identity, not the identity text itself.
uint64_t TRetossStores::HashOf(const std::string& identity) {
  txrcrc::ContentHash hash;
  hash.Add(reinterpret_cast<const uint8_t*>(identity.data()), identity.size());
  return hash.Value();
}

void TRetossStores::Finish(const std::string& file) {
  stored_.clear();
  // The record is removed whether or not anything was left, and RemoveFile's result is not
  // checked.
  if (platform::PathExists(file)) platform::RemoveFile(file);
}
