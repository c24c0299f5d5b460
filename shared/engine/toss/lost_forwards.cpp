#include "shared/engine/toss/lost_forwards.h"

#include <algorithm>
#include <string>

#include "platform/file_permissions.h"
#include "shared/config/link.h"
#include "shared/config/link_collection.h"
#include "shared/config/link_outbound.h"
#include "shared/fileio/message_proc.h"
#include "shared/msgbase/mem_msg.h"
#include "support/znlib/znstring.h"

TLostForwards::TLostForwards(const TTossContext& context, TBatchCommit& commit)
    : context_(context), commit_(commit) {}

THeldForwards TLostForwards::HeldForwards() const {
  return THeldForwards::OfRun(context_.settings.WorkPath, context_.homeDir, context_.settings.MsgBufSize);
}

TForwardRoom& TLostForwards::Room() {
  // Held forwards go to the first folder while it has room.
  if (!room_) room_ = std::make_unique<TForwardRoom>(HeldForwards().FirstDir() + "room.tmp");
  return *room_;
}

bool TLostForwards::KeepRoomFor(size_t receivers, int64_t textBytes) {
  // A forward's header, names and the lines the links add; a held packet
  // per link, its header and the last block it begins.
  constexpr int64_t kPerForward = 1024, kPerLink = 8192;
  const size_t links = context_.links ? context_.links->Items.size() : receivers;
  const int64_t first = Room().Empty() ? static_cast<int64_t>(links) * kPerLink : 0;
  return Room().Grow(first + static_cast<int64_t>(receivers) * (textBytes + kPerForward));
}

void TLostForwards::PassRoomOn() {
  if (room_) room_->PassOn();
}

void TLostForwards::ReleaseRoom() {
  if (room_) room_->Release();
}

std::string TLostForwards::NoRoomText() const {
  return "kein Platz in " + HeldForwards().FirstDir() + " fuer die Weiterleitungen";
}

size_t TLostForwards::HoldLostForwards(const std::vector<TPendingTosses::Entry>& entries,
                                       const std::map<TLink*, std::vector<size_t>>& lost) {
  // The room kept while the batch was stored is theirs now.
  ReleaseRoom();
  const THeldForwards held = HeldForwards();
  // A folder we may not write is not a full one: the sysop must hear which.
  const std::string& dir = context_.settings.TmpOutBound.empty() ? context_.settings.OutBound : context_.settings.TmpOutBound;
  const std::string waitsFor =
      platform::DirectoryWritable(dir) ? "im Outbound Platz ist" : dir + " beschreibbar ist (Eigentuemer und Rechte pruefen)";
  size_t firstNotHeld = entries.size();
  for (const auto& [link, lostEntries] : lost) {
    std::vector<size_t> numbers = lostEntries;
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    std::erase_if(numbers, [&](size_t n) { return n >= entries.size(); });
    if (numbers.empty()) continue;
    // Named in the batch's record: a kill before the batch is on the disk
    // takes the packet back with the batch's other forwards.
    const std::string packet = held.Hold(
        *link, numbers.size(), [&](size_t i, TMemMsg& msg) { entries[numbers[i]].forwarded.Into(msg); },
        [&](const std::string& path) {
          if (context_.exportWatcher) context_.exportWatcher->Writing(path, -1, true);
        });
    const std::string address = znstring::ADDRTOADDRSTR(link->Rec.Address);
    if (packet.empty()) {
      MessageProc(-1, "Fehler: " + std::to_string(numbers.size()) + " Nachrichten fuer Link " + address +
                          " auch in " + held.Dirs() + " nicht zu halten",
                  2);
      firstNotHeld = std::min(firstNotHeld, numbers.front());
      continue;
    }
    commit_.NoteWrittenPath(packet);
    const std::string text = std::to_string(numbers.size()) + " Nachrichten fuer Link " + address +
                             " warten in " + packet + ", bis " + waitsFor;
    MessageProc(-1, "Fehler: " + text, 2);
    context_.notices.AddSysopReport(text);
  }
  return firstNotHeld;
}
