/*
 * Reads and writes the progress record, one text line per mark, and checks each mark against the
 * packet as it is on the disk now. MarkOf takes a packet's size, time and header bytes. Load
 * decodes the lines and sorts the ones that still match into done-whole and partly-done lists.
 * NoteDoneWhole and Forget edit those lists, and Save writes the done-whole marks back atomically
 * or removes the record.
 */
#include "shared/engine/toss/toss_progress.h"

#include <algorithm>
#include <sstream>

#include "platform/atomic_file.h"
#include "platform/file.h"
#include "platform/file_system.h"
#include "shared/msgbase/pkt_format.h"
#include "support/znlib/hexbin.h"

std::optional<TTossProgress::TMark> TTossProgress::MarkOf(const std::string& packet, int64_t doneUpTo) {
  platform::FileInfo info;
  // A missing path or a directory gives no mark; a file shorter than a header fails at the read
  // below.
  if (!platform::GetFileInfo(packet, info) || !info.isRegular) return std::nullopt;
  platform::File file;
  std::string header(pkt::kHeaderSize, '\0');
  size_t read = 0;
  if (file.Open(packet, platform::OpenMode::kRead) != 0 || file.Read(header.data(), header.size(), read) != 0 ||
      read != header.size())
    return std::nullopt;
  return TMark{packet, info.size, info.modifyTime, header, doneUpTo};
}

// One line a mark: size, time, offset and header, then the path to the end.
std::string TTossProgress::Encode(const TMark& mark) {
  // The path goes last because it may hold spaces; Decode takes everything after the hex field as
  // the path.
  return std::to_string(mark.size) + " " + std::to_string(mark.modifyTime) + " " +
         std::to_string(mark.doneUpTo) + " " + znstring::HEXBYTES(mark.header) + " " + mark.packet + "\n";
}

std::optional<TTossProgress::TMark> TTossProgress::Decode(const std::string& line) {
  TMark mark;
  std::istringstream fields(line);
  std::string hex;
  if (!(fields >> mark.size >> mark.modifyTime >> mark.doneUpTo >> hex) || hex.size() != 2 * pkt::kHeaderSize)
    return std::nullopt;
  if (!znstring::HEXBYTES2STR(hex, mark.header)) return std::nullopt;
  // Skips the one space after the hex field, so a path such as "0000AB01 x.PKT" keeps its inner
  // space.
  fields.get();
  std::getline(fields, mark.packet);
  // Only an offset inside the messages, or the end, can be where the rest starts.
  if (mark.packet.empty() || mark.doneUpTo <= static_cast<int64_t>(pkt::kHeaderSize) ||
      mark.doneUpTo > mark.size)
    return std::nullopt;
  return mark;
}

int TTossProgress::Save(const std::string& file, const std::vector<TMark>& marks) {
  if (file.empty()) return 0;
  // With no marks the record is removed rather than left empty; a record already gone counts as
  // success.
  if (marks.empty()) return platform::PathExists(file) ? platform::RemoveFile(file) : 0;
  std::string text;
  for (const TMark& mark : marks) text += Encode(mark);
  return platform::ReplaceFileAtomically(file, text);
}

bool TTossProgress::Unchanged(const TMark& mark) {
  const std::optional<TMark> now = MarkOf(mark.packet, mark.doneUpTo);
  return now && now->size == mark.size && now->modifyTime == mark.modifyTime && now->header == mark.header;
}

void TTossProgress::Load(const std::string& file) {
  file_ = file;
  marks_.clear();
  partly_.clear();
  std::string text;
  if (file_.empty() || platform::ReadWholeFile(file_, text) != 0) return;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    const std::optional<TMark> mark = Decode(line);
    // A mark at the packet's end goes to marks_, which DoneWhole hands to the next Save; partly
    // done marks are only consulted.
    if (!mark || !Unchanged(*mark)) continue;
    (mark->doneUpTo == mark->size ? marks_ : partly_).push_back(*mark);
  }
}

int64_t TTossProgress::DoneUpTo(const std::string& packet) const {
  // The packet is checked again here because it may have changed since Load; a mark at 300 of a
  // packet cut shorter since yields 0.
  for (const std::vector<TMark>* marks : {&marks_, &partly_})
    for (const TMark& mark : *marks)
      if (mark.packet == packet && Unchanged(mark)) return mark.doneUpTo;
  return 0;
}

void TTossProgress::NoteDoneWhole(const std::string& packet) {
  // Dropping any earlier mark first keeps a single mark per packet.
  Forget(packet);
  const std::optional<TMark> mark = MarkOf(packet, 0);
  if (!mark) return;
  marks_.push_back(*mark);
  // All of it is done: a 58-byte header plus 500 message bytes gives 558.
  marks_.back().doneUpTo = mark->size;
}

void TTossProgress::Forget(const std::string& packet) {
  for (std::vector<TMark>* marks : {&marks_, &partly_})
    std::erase_if(*marks, [&](const TMark& mark) { return mark.packet == packet; });
}
