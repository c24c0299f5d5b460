#include "shared/engine/batch_record.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <tuple>
#include <utility>

#include "platform/boot_id.h"
#include "platform/file_system.h"
#include "platform/os_error.h"
#include "shared/fileio/message_proc.h"
#include "shared/msgbase/file_mark.h"
#include "shared/msgbase/mem_msg.h"
#include "shared/msgbase/msgbase.h"
#include "shared/msgbase/msgbase_factory.h"
#include "support/znlib/hexbin.h"
#include "support/znlib/strcrc.h"

namespace {

std::string SlotPath(const std::string& stem, int64_t batch) { return stem + "." + std::to_string(batch % 2); }

uint32_t Identity(const TMsgHeader& h) { return static_cast<uint32_t>(znstring::STRCRC(TBatchRecord::IdentityText(h))); }

// What finds a netmail copy in the folder again: its MSGID and sender (no
// control line holds a CR), in hex, which holds no blank.
std::string CopyKey(TMemMsg& msg) {
  std::string msgid;
  msg.GetKludge("\x01MSGID:", msgid);
  return znstring::HEXBYTES(msgid + "\r" + msg.GetFrom());
}

// A line split into its first `count` words and the rest (a path, which may
// hold blanks); false when it has fewer words or no rest.
bool SplitLine(const std::string& line, std::size_t count, std::vector<std::string>& words, std::string& rest) {
  words.clear();
  std::size_t at = 0;
  while (words.size() < count) {
    const std::size_t blank = line.find(' ', at);
    if (blank == std::string::npos || blank == at) return false;
    words.push_back(line.substr(at, blank - at));
    at = blank + 1;
  }
  rest = line.substr(at);
  return !rest.empty();
}

// A whole number, all of the word; false otherwise.
template <typename T>
bool Number(const std::string& word, T& value) {
  std::istringstream in(word);
  in >> value;
  return !in.fail() && in.eof();
}

// One batch as its record names it.
struct RecordedBatch {
  int64_t number = -1;
  std::vector<std::pair<std::string, int64_t>> packets;  // path, where the batch began (-1: made by it)
  std::vector<std::string> copies;                        // the N lines
  std::vector<std::string> marks;                         // the F and M lines
  std::string noted;                                      // the S lines, without their S
  std::string handedOn;                                   // the D lines, without their D
  int64_t settledAt = -1;                                 // its X line: where the D lines go in the noted file
  bool marksWhole = false;                                // its E line was met
  bool beforeBoot = true;                                 // not written since the system last started
};

// Reads a record file; lines cut short or garbled by a kill are passed
// over.
RecordedBatch ReadBatch(const std::string& file) {
  RecordedBatch batch;
  std::string text;
  if (platform::ReadWholeFile(file, text) != platform::kOsOk) return batch;
  // Only lines ended by their newline are whole.
  text.erase(text.rfind('\n') == std::string::npos ? 0 : text.rfind('\n') + 1);
  std::istringstream lines(text);
  bool inMarks = false;
  std::vector<std::string> words;
  std::string rest;
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("B ", 0) == 0 && batch.number < 0) {
      // "B n boot": the batch and the start of the system it ran in.
      const std::size_t blank = line.find(' ', 2);
      if (!Number(line.substr(2, blank - 2), batch.number)) return RecordedBatch{};
      const std::string boot = blank == std::string::npos ? "" : line.substr(blank + 1);
      batch.beforeBoot = boot.empty() || boot != platform::BootId();
    } else if (line.rfind("P ", 0) == 0 && !inMarks) {
      int64_t at = 0;
      if (SplitLine(line, 2, words, rest) && Number(words[1], at)) batch.packets.emplace_back(rest, at);
    } else if (line.rfind("N ", 0) == 0 && !inMarks) {
      batch.copies.push_back(line);
    } else if (line.rfind("S ", 0) == 0 && !inMarks) {
      batch.noted += line.substr(2) + "\n";
    } else if (line == "C") {
      inMarks = true;
    } else if ((line.rfind("F ", 0) == 0 || line.rfind("M ", 0) == 0) && inMarks) {
      batch.marks.push_back(line);
    } else if (line == "E" && inMarks) {
      batch.marksWhole = true;
    } else if (line.rfind("D ", 0) == 0 && !inMarks) {
      batch.handedOn += line.substr(2) + "\n";
    } else if (line.rfind("X ", 0) == 0 && !inMarks) {
      if (!Number(line.substr(2), batch.settledAt)) batch.settledAt = -1;
    }
  }
  return batch;
}

// Cuts the packet back to where the batch began: its bytes go and the
// terminator follows the messages before them. A packet that is gone, or
// shorter than that (not what the batch wrote to), stays as it is.
bool CutBack(const std::string& packet, int64_t at) {
  if (!platform::PathExists(packet)) return false;
  if (at < 0) return platform::RemoveFile(packet) == platform::kOsOk;
  platform::File file;
  if (file.Open(packet, platform::OpenMode::kReadWrite) != platform::kOsOk || file.Size() < at) return false;
  static const char kTerminator[2] = {0, 0};
  return file.Truncate(at) == platform::kOsOk && file.WriteAt(at, kTerminator, 2) == platform::kOsOk &&
         file.Close() == platform::kOsOk;
}

// Makes the mark of an F line where its file still holds what was sent.
bool MakeFileMark(const std::string& line) {
  std::vector<std::string> w;
  std::string path;
  TFileMark mark;
  int64_t length = 0;
  int whole = 0;
  std::size_t hash = 0;
  if (!SplitLine(line, 7, w, path) || !Number(w[1], mark.offset) || !znstring::HEXBYTES2STR(w[2], mark.bytes) ||
      !Number(w[3], length) || !Number(w[4], whole) || !Number(w[5], hash))
    return false;
  std::vector<TFileMark::TByteRange> unchecked;
  if (w[6] != "-") {
    std::istringstream ranges(w[6]);
    for (std::string range; std::getline(ranges, range, ',');) {
      TFileMark::TByteRange r{};
      const std::size_t colon = range.find(':');
      if (colon == std::string::npos || !Number(range.substr(0, colon), r.offset) ||
          !Number(range.substr(colon + 1), r.length))
        return false;
      unchecked.push_back(r);
    }
  }
  mark.path = path;
  if (length >= 0)
    mark.read = TFileMark::TReadContent{static_cast<std::size_t>(length), whole != 0, hash, unchecked};
  return mark.Write() == platform::kOsOk;
}

// Makes the marks of M lines, base by base, of messages still there as they
// were sent and not marked yet; the number made.
std::size_t MakeBaseMarks(const std::vector<std::string>& lines) {
  // letter, board, path -> number, identity
  std::map<std::tuple<char, uint16_t, std::string>, std::vector<std::pair<int32_t, uint32_t>>> byBase;
  std::vector<std::string> w;
  std::string path;
  for (const std::string& line : lines) {
    uint16_t board = 0;
    int32_t number = 0;
    uint32_t identity = 0;
    if (line[0] != 'M' || !SplitLine(line, 5, w, path) || w[1].size() != 1 || !Number(w[2], board) ||
        !Number(w[3], number) || !Number(w[4], identity))
      continue;
    byBase[{w[1][0], board, path}].emplace_back(number, identity);
  }
  std::size_t made = 0;
  for (const auto& [where, messages] : byBase) {
    const auto& [letter, board, basePath] = where;
    std::unique_ptr<TMsgBase> base = OpenMsgBase(StoredBaseType::FromLetter(letter), basePath, board);
    if (!base) continue;
    std::vector<std::pair<int32_t, TMsgHeader>> due;
    TMemMsg msg;
    for (const auto& [number, identity] : messages) {
      base->SeekMsg(number);
      if (!base->Found() || base->CurrentMsgNum() != number || base->ReadMsg(&msg) != 0) continue;
      if (Identity(msg.Header) == identity && !(msg.Header.Attr & MsgAttr::Scanned))
        due.emplace_back(number, msg.Header);
    }
    made += due.size() - base->MarkScannedAll(due);
    CloseMsgBase(base);
  }
  return made;
}

// Takes the netmail copies of N lines out of their folders again where they
// are not sent yet; the number taken.
std::size_t RemoveCopies(const std::vector<std::string>& lines) {
  std::map<std::tuple<char, uint16_t, std::string>, std::set<std::string>> byFolder;  // letter, board, path -> keys
  std::vector<std::string> w;
  std::string path;
  for (const std::string& line : lines) {
    uint16_t board = 0;
    if (SplitLine(line, 4, w, path) && w[1].size() == 1 && Number(w[2], board))
      byFolder[{w[1][0], board, path}].insert(w[3]);
  }
  std::size_t removed = 0;
  for (const auto& [where, keys] : byFolder) {
    const auto& [letter, board, folderPath] = where;
    std::unique_ptr<TMsgBase> folder = OpenMsgBase(StoredBaseType::FromLetter(letter), folderPath, board);
    if (!folder) continue;
    std::vector<int32_t> copies;
    TMemMsg msg;
    for (folder->SeekMsg(folder->LowMsgNum()); folder->Found(); folder->SeekNext())
      if (folder->ReadMsg(&msg) == 0 && !(msg.Header.Attr & MsgAttr::Sent) && keys.count(CopyKey(msg)))
        copies.push_back(folder->CurrentMsgNum());
    for (int32_t number : copies) removed += folder->DeleteMsg(number) ? 1 : 0;
    CloseMsgBase(folder);
  }
  return removed;
}

}  // namespace

TBatchRecord::TBatchRecord(std::string stem) : stem_(std::move(stem)) {}

TBatchRecord::~TBatchRecord() {
  for (Slot& slot : slots_) Drop(slot);
}

bool TBatchRecord::Append(Slot& slot, int64_t batch, const std::string& lines) {
  if (stem_.empty()) return false;
  int rc = platform::kOsOk;
  if (!slot.file.IsOpen()) {
    slot.path = SlotPath(stem_, batch);
    rc = slot.file.Open(slot.path, platform::OpenMode::kCreateTruncate);
    if (rc == platform::kOsOk) rc = slot.file.Write("B " + std::to_string(batch) + " " + platform::BootId() + "\n");
  }
  if (rc == platform::kOsOk) rc = slot.file.Write(lines);
  if (rc != platform::kOsOk && !slot.failed) {
    slot.failed = true;
    MessageProc(-1, "Fehler: " + SlotPath(stem_, batch) + " nicht geschrieben (Fehler " + std::to_string(rc) +
                        "): ein Abbruch kann Msgs doppelt exportieren", 2);
  }
  return rc == platform::kOsOk;
}

void TBatchRecord::Drop(Slot& slot) {
  if (slot.file.IsOpen()) {
    slot.file.Close();
    platform::RemoveFile(slot.path);
  }
  slot.packets.clear();
  slot.settledNotes.clear();
  slot.failed = false;
}

void TBatchRecord::Writing(const std::string& path, int64_t at, bool created) {
  // Nothing goes into a packet that cannot take a message.
  if (stem_.empty() || (at < 0 && !created)) return;
  Slot& slot = Of(batch_);
  if (!slot.packets.insert(path).second) return;
  Append(slot, batch_, "P " + std::to_string(created ? -1 : at) + " " + path + "\n");
}

void TBatchRecord::CopyingNetmail(TMsgBase& folder, TMemMsg& copy) {
  if (stem_.empty()) return;
  Append(Of(batch_), batch_, std::string("N ") + StoredLetterOf(folder.BaseType()) + " " +
                                 std::to_string(folder.GetBoard()) + " " + CopyKey(copy) + " " + folder.Path + "\n");
}

int64_t TBatchRecord::NextBatch() { return batch_++; }

std::string TBatchRecord::IdentityText(const TMsgHeader& h) {
  const auto date = [](const zndate::TDateTime16& d) {
    return std::to_string(d.Year) + "-" + std::to_string(d.Month) + "-" + std::to_string(d.Day) + " " +
           std::to_string(d.Hour) + ":" + std::to_string(d.Min) + ":" + std::to_string(d.Sec);
  };
  return h.FromName + "\r" + h.ToName + "\r" + h.Subject + "\r" + date(h.DateWritten);
}

void TBatchRecord::Note(const std::string& line) {
  if (!stem_.empty()) Append(Of(batch_), batch_, "S " + line + "\n");
}

bool TBatchRecord::Committed(int64_t batch, std::string markLines) {
  if (stem_.empty()) return true;
  Slot& slot = Of(batch);
  markLines.insert(markLines.begin(), {'C', '\n'});
  markLines += "E\n";
  if (Append(slot, batch, markLines)) return true;
  // Without its marks the record would have the next run cut what is on
  // the disk now, behind marks made: it goes, and a kill sends the batch
  // twice instead.
  slot.file.Close();
  return !platform::PathExists(slot.path) || platform::RemoveFile(slot.path) == platform::kOsOk;
}

void TBatchRecord::NoteSettled(const std::string& line) {
  if (!stem_.empty()) Of(batch_).settledNotes += line + "\n";
}

void TBatchRecord::Settled(int64_t batch) {
  if (batch < 0) return;
  Slot& slot = Of(batch);
  const std::string notes = std::move(slot.settledNotes);
  // The lines go into the record before the noted file, and the record
  // only after: a kill in between has the next run keep the batch, which
  // is on the disk, and hand its lines on. Written after the record went,
  // a kill before them would leave the next run to take the batch's
  // messages for a killed batch's and forward each once more; written
  // before the record said the batch is settled, it would cut the batch's
  // forwards back and take its messages for forwarded.
  if (!notes.empty()) {
    std::string handOver;
    handOver.reserve(notes.size() + notes.size() / 32 + 24);
    for (std::size_t at = 0; at < notes.size();) {
      const std::size_t end = notes.find('\n', at);
      handOver.append("D ").append(notes, at, end - at + 1);
      at = end + 1;
    }
    handOver += "X " + std::to_string(std::max<int64_t>(platform::FileSize(NotedFile(stem_)), 0)) + "\n";
    Append(slot, batch, handOver);
  }
  platform::File keep;
  if (!notes.empty() && (keep.Open(NotedFile(stem_), platform::OpenMode::kAppend) != platform::kOsOk ||
                         keep.Write(notes) != platform::kOsOk || keep.Close() != platform::kOsOk))
    MessageProc(-1, "Fehler: " + NotedFile(stem_) + " nicht geschrieben: ein erneuter Toss kann Msgs doppelt weiterleiten", 2);
  Drop(slot);
}

void TBatchRecord::AppendFileMarkLine(const TFileMark& mark, std::string& lines) {
  // Written for every message a scan sends: the numbers go straight into
  // the batch's text, without a string of their own each.
  const auto number = [&lines](auto value) {
    char digits[24];
    lines.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
  };
  lines += "F ";
  number(mark.offset);
  lines += ' ';
  znstring::APPENDHEXBYTES(mark.bytes, lines);
  if (!mark.read) {
    lines += " -1 0 0 - ";
  } else {
    lines += ' ';
    number(mark.read->length);
    lines += mark.read->wholeFile ? " 1 " : " 0 ";
    number(mark.read->hash);
    lines += ' ';
    for (const TFileMark::TByteRange& r : mark.read->unchecked) {
      if (&r != mark.read->unchecked.data()) lines += ',';
      number(r.offset);
      lines += ':';
      number(r.length);
    }
    lines += mark.read->unchecked.empty() ? "- " : " ";
  }
  lines += mark.Path();
  lines += '\n';
}

std::string TBatchRecord::BaseMarkLine(TMsgBase& base, int32_t number, const TMsgHeader& header) {
  return std::string("M ") + StoredLetterOf(base.BaseType()) + " " + std::to_string(base.GetBoard()) + " " +
         std::to_string(number) + " " + std::to_string(Identity(header)) + " " + base.Path + "\n";
}

void TBatchRecord::Recover(const std::string& stem, const std::string& task) {
  std::vector<RecordedBatch> batches;
  for (int slot = 0; slot < 2; ++slot)
    if (platform::PathExists(SlotPath(stem, slot))) batches.push_back(ReadBatch(SlotPath(stem, slot)));
  if (batches.empty()) return;
  std::sort(batches.begin(), batches.end(),
            [](const RecordedBatch& a, const RecordedBatch& b) { return a.number < b.number; });
  // Batches go to the disk in turn: what one behind the last with its marks
  // wrote is taken back, from where the first of them began in each packet.
  // Bytes before that batch belong to marks recorded; after a power loss
  // none are taken back.
  int64_t lastMarked = -1;
  for (const RecordedBatch& batch : batches)
    if (batch.marksWhole) lastMarked = batch.number;
  std::map<std::string, int64_t> cuts;
  std::string noted;
  std::vector<std::string> copies;
  std::size_t marked = 0;
  for (const RecordedBatch& batch : batches) {
    if (batch.settledAt >= 0) {
      // Killed as it handed its lines on: the batch is on the disk and
      // stays; its lines go on from where they began, once.
      const int64_t size = platform::FileSize(NotedFile(stem));
      platform::File cut;
      if (size > batch.settledAt && (cut.Open(NotedFile(stem), platform::OpenMode::kReadWrite) != platform::kOsOk ||
                                     cut.Truncate(batch.settledAt) != platform::kOsOk))
        MessageProc(-1, "Fehler: " + NotedFile(stem) + " nicht gekuerzt: ein erneuter Toss kann Msgs doppelt weiterleiten", 2);
      noted += batch.handedOn;
    } else if (batch.marksWhole) {
      for (const std::string& line : batch.marks)
        if (line[0] == 'F' && MakeFileMark(line)) ++marked;
      marked += MakeBaseMarks(batch.marks);
    } else if (batch.number > lastMarked && !batch.beforeBoot) {
      for (const auto& [packet, at] : batch.packets) cuts.emplace(packet, at);
      noted += batch.noted;
      copies.insert(copies.end(), batch.copies.begin(), batch.copies.end());
    }
  }
  // Kept before anything is cut: a kill in between cuts again, to the same,
  // and hands the lines of a settled batch on again from where they began.
  platform::File keep;
  if (!noted.empty() && (keep.Open(NotedFile(stem), platform::OpenMode::kAppend) != platform::kOsOk ||
                         keep.Write(noted) != platform::kOsOk || keep.Close() != platform::kOsOk))
    MessageProc(-1, "Fehler: " + NotedFile(stem) + " nicht geschrieben: ein erneuter Toss kann Msgs doppelt speichern", 2);
  std::size_t cut = 0;
  for (const auto& [packet, at] : cuts) cut += CutBack(packet, at) ? 1 : 0;
  const std::size_t removed = RemoveCopies(copies);
  for (int slot = 0; slot < 2; ++slot) platform::RemoveFile(SlotPath(stem, slot));
  MessageProc(0, "Abgebrochener " + task + " nachbearbeitet: " + std::to_string(cut) + " Packets zurueckgesetzt, " +
                     std::to_string(removed) + " Netmail-Kopien entfernt, " + std::to_string(marked) +
                     " Msgs als gescannt markiert", 4);
}
