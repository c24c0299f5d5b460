/*
 * Gives access to the boards of a Hudson base through five shared files (info, index, addressee
 * index, headers, text) plus a lastread file. Navigation walks the index file through a cached
 * window of IndexWindow records: headerRecord_ holds the record position, current_ the message
 * number. Reading a header fills hdr_ and loadedRecord_. Appends and deletes hold the info-record
 * lock, because Lock reads info_ anew and Unlock writes it back. Text blocks are written before
 * the header, addressee and index records, which share one record number. Open must succeed before
 * anything is read, and Close drops a lock that is still held.
 */
#include "shared/msgbase/hudson_base.h"

#include <algorithm>

#include "platform/file_system.h"
#include "platform/os_error.h"
#include "shared/fileio/file_blocks.h"
#include "shared/fileio/file_paths.h"
#include "shared/fileio/file_retry.h"
#include "shared/fileio/message_proc.h"
#include "shared/msgbase/mem_msg.h"

namespace {

// The order matches FileSlot (kInfo, kIdx, kToIdx, kHdr, kTxt): AssignNames pairs slot and name by
// position, so both lists must change together.
constexpr const char* kBaseNames[] = {"MSGINFO", "MSGIDX", "MSGTOIDX", "MSGHDR", "MSGTXT"};
constexpr const char* kLastReadName = "LastRead.Bbs";
constexpr size_t kMaxPath = 255;
// Names and subject are cut to these lengths in MemToHeader.
constexpr size_t kMaxName = 35;
constexpr size_t kMaxSubject = 72;
// Past every 16-bit message number: SeekPrev from the end finds the last one.
constexpr int32_t kBeyondLastNumber = 0x10000;
// Message numbers stop short of the deleted mark.
constexpr uint16_t kMaxMsgNum = hudson::kDeletedNum - 1;
// These take the place of the addressee in the addressee record of deleted or received messages.
const std::string kDeletedTo = "* Deleted *";
const std::string kReceivedTo = "* Received *";

}  // namespace

THudsonBase::~THudsonBase() { Close(); }

// Also called with Ok, so Status always shows the outcome of the last call that used it.
uint16_t THudsonBase::Fail(uint16_t status) {
  Status = status;
  return status;
}

// Each name is the directory with a backslash added and cut to 255 chars, then the base name, a
// dot and the extension, e.g. "MSGHDR" with "BBS" gives MSGHDR.BBS in that directory.
void THudsonBase::AssignNames(const std::string& directory, const char* extension) {
  Path = fileutil::AddBackslash(directory).substr(0, kMaxPath);
  for (int slot = 0; slot < kFileCount; ++slot) {
    names_[slot] = Path + kBaseNames[slot] + "." + extension;
  }
}

// Only SetPath names the lastread file; AssignTempFiles leaves lastReadName_ as it was.
void THudsonBase::SetPath(const std::string& path) {
  AssignNames(path, "BBS");
  lastReadName_ = Path + kLastReadName;
}

void THudsonBase::AssignTempFiles(const std::string& directory) { AssignNames(directory, "BB$"); }

void THudsonBase::SetBoard(uint16_t board) {
  // A board above kBoards is ignored and the old board stays; 0 is accepted and selects every
  // board.
  if (board <= hudson::kBoards) board_ = board;
}

uint16_t THudsonBase::GetBoard() { return board_ != 0 ? board_ : loadedBoard_; }

// ---------------------------------------------------------------------------
// Opening, creating, closing

bool THudsonBase::Exists() {
  return std::all_of(names_.begin(), names_.end(),
                     [](const std::string& name) { return platform::PathExists(name); });
}

// True when some of the five files are there but not all of them.
bool THudsonBase::PartlyExists() {
  return !Exists() && std::any_of(names_.begin(), names_.end(),
                                  [](const std::string& name) { return platform::PathExists(name); });
}

// The whole record is read from offset 0; a short read counts as a failure and leaves info_
// unchanged.
bool THudsonBase::ReadInfo() {
  std::vector<uint8_t> buf(hudson::kInfoSize);
  size_t done = 0;
  lastIoError_ = fileutil::ReadAtRetry(files_[kInfo], 0, buf.data(), buf.size(), done);
  if (lastIoError_ != 0 || done < buf.size()) return false;
  bytes::Reader r(buf);
  hudson::DecodeInfo(r, info_);
  return true;
}

bool THudsonBase::WriteInfo() {
  bytes::Writer w(hudson::kInfoSize);
  hudson::EncodeInfo(info_, w);
  lastIoError_ = fileutil::WriteAtRetry(files_[kInfo], 0, w.data());
  return lastIoError_ == 0;
}

// Resets the caches along with the handles: the cleared window keeps index records from before a
// reopen out of use, and textBlocksInUse_ = -1 forces a new header scan at the next append.
void THudsonBase::CloseFiles() {
  for (platform::File& f : files_) f.Close();
  open_ = false;
  textBlocksInUse_ = -1;
  window_.clear();
  atEnd_ = true;
  headerRecord_ = -1;
  loadedRecord_ = -1;
}

uint16_t THudsonBase::Open() {
  if (open_) return Fail(MsgBaseStatus::Ok);
  // Preset so that every early return reports OpenFailed; a file that fails to open closes the
  // ones already opened.
  Status = MsgBaseStatus::OpenFailed;
  if (!Exists()) return Status;
  for (int slot = 0; slot < kFileCount; ++slot) {
    if (!fileutil::ResetRetry(files_[slot], names_[slot])) {
      CloseFiles();
      return Status;
    }
  }
  if (!ReadInfo()) {
    CloseFiles();
    return Status;
  }
  open_ = true;
  return Fail(MsgBaseStatus::Ok);
}

uint16_t THudsonBase::Close() {
  // 0 when nothing was open; only a failed Unlock (info record not written) gives WriteError. The
  // destructor calls this.
  uint16_t result = 0;
  if (locked_ && !Unlock()) result = Fail(MsgBaseStatus::WriteError);
  CloseFiles();
  return result;
}

// A TMsgBase::Create failure gives CreateFailed. Only the info file gets content (an encoded empty
// InfoRecord); the other four stay zero length. kCreateNew fails on a file that is already there,
// and the loop stops at the first failure.
uint16_t THudsonBase::Create(uint16_t maxMsgs, uint16_t keepDays) {
  Close();
  if (TMsgBase::Create(maxMsgs, keepDays) != 0) return Fail(MsgBaseStatus::CreateFailed);
  info_ = hudson::InfoRecord{};
  bytes::Writer w(hudson::kInfoSize);
  hudson::EncodeInfo(info_, w);
  // Only files that are not there are made: one that is there holds the
  // boards' messages, perhaps those of a base another program is moving
  // into place just now (the cleaner's replace), and emptying it would lose
  // them all. Such a base is then not created.
  bool made = true;
  for (int slot = 0; slot < kFileCount && made; ++slot) {
    platform::File file;
    made = file.Open(names_[slot], platform::OpenMode::kCreateNew) == platform::kOsOk &&
           (slot != kInfo || file.Write(w.data().data(), w.data().size()) == platform::kOsOk) &&
           file.Close() == platform::kOsOk;
  }
  if (!made) return Fail(MsgBaseStatus::CreateFailed);
  return Open();
}

// ---------------------------------------------------------------------------
// Lock

bool THudsonBase::Lock() {
  // Cleared first, so the flag reports this call only.
  reopenedAfterReplace_ = false;
  if (locked_) return true;
  // The lock comes before any check; when it cannot be had, or the base is not open, nothing
  // changes.
  if (!open_ || fileutil::LockRegionRetry(files_[kInfo], 0, hudson::kInfoSize) != 0) return false;
  // IsAtPath checks that each open handle still belongs to the file at its path. If one does not,
  // the base is reopened from the new files, and the call still returns false;
  // reopenedAfterReplace_ tells the caller whether that reopen worked.
  if (!std::all_of(files_.begin(), files_.end(),
                   [](const platform::File& f) { return f.IsAtPath(f.Path()); })) {
    // Whatever went into these files now would vanish with them.
    fileutil::UnlockRegion(files_[kInfo], 0, hudson::kInfoSize);
    CloseFiles();
    reopenedAfterReplace_ = Open() == MsgBaseStatus::Ok;
    return false;
  }
  // Read under the lock so HighMsg and the counters include what other writers appended meanwhile.
  if (!ReadInfo()) {
    fileutil::UnlockRegion(files_[kInfo], 0, hudson::kInfoSize);
    return false;
  }
  locked_ = true;
  return true;
}

bool THudsonBase::Unlock() {
  if (!locked_) return true;
  // info_ is written back even when nothing changed; the lock is dropped and locked_ cleared even
  // when that write fails.
  const bool written = WriteInfo();
  fileutil::UnlockRegion(files_[kInfo], 0, hudson::kInfoSize);
  locked_ = false;
  return written;
}

// ---------------------------------------------------------------------------
// Navigation

int64_t THudsonBase::IndexCount() {
  // A closed file or a failed size query (negative) counts as empty; a partial record at the end
  // is not counted.
  const int64_t size = files_[kIdx].IsOpen() ? files_[kIdx].Size() : -1;
  return size < 0 ? 0 : size / static_cast<int64_t>(hudson::kIdxSize);
}

// Records inside [windowFirst_, windowFirst_ + window_.size()) come from memory; any other r
// refills the window.
bool THudsonBase::IndexRecord(int64_t r, hudson::IdxRecord& idx) {
  if (r < 0) return false;
  const int64_t windowEnd = windowFirst_ + static_cast<int64_t>(window_.size());
  if (r < windowFirst_ || r >= windowEnd) {
    // Backwards the window ends at r, forwards it starts there.
    const int64_t first = r < windowFirst_ ? std::max<int64_t>(0, r - IndexWindow + 1) : r;
    std::vector<uint8_t> buf(static_cast<size_t>(IndexWindow) * hudson::kIdxSize);
    size_t done = 0;
    window_.clear();
    windowFirst_ = first;
    lastIoError_ = fileutil::ReadAtRetry(files_[kIdx], first * static_cast<int64_t>(hudson::kIdxSize),
                          buf.data(), buf.size(), done);
    if (lastIoError_ != 0) return false;
    // Only whole records are decoded; an r at or past the end of the file returns false, which
    // ends the SeekNext and SeekPrev loops.
    bytes::Reader reader(buf.data(), done);
    while (reader.remaining() >= hudson::kIdxSize) window_.push_back(hudson::DecodeIdx(reader));
    if (r >= windowFirst_ + static_cast<int64_t>(window_.size())) return false;
  }
  idx = window_[static_cast<size_t>(r - windowFirst_)];
  return true;
}

// Sets current_ to n - 1 and the record to -1, so SeekNext finds the first message numbered n or
// higher from record 0 on; n below 1 counts as 1. The cleared window makes records changed since
// then be read anew.
void THudsonBase::SeekMsg(int32_t n) {
  window_.clear();
  windowFirst_ = 0;
  headerRecord_ = -1;
  current_ = std::max(n, 1) - 1;
  SeekNext();
}

// Scans from the record after the current one and takes the first record that is not deleted,
// belongs to the board and has a number above current_.
void THudsonBase::SeekNext() {
  hudson::IdxRecord idx;
  int64_t r = headerRecord_ + 1;
  for (; IndexRecord(r, idx); ++r) {
    if (idx.MsgNum != hudson::kDeletedNum && idx.MsgNum > current_ && BoardMatches(idx.Board)) {
      headerRecord_ = r;
      current_ = idx.MsgNum;
      atEnd_ = false;
      return;
    }
  }
  // At the end the record lies past the last one and current_ lies above every 16-bit number, so a
  // following SeekPrev starts at the last record and accepts any number.
  headerRecord_ = r;
  current_ = kBeyondLastNumber;
  atEnd_ = true;
}

void THudsonBase::SeekPrev() {
  hudson::IdxRecord idx;
  for (int64_t r = headerRecord_ - 1; IndexRecord(r, idx); --r) {
    if (idx.MsgNum != hudson::kDeletedNum && idx.MsgNum < current_ && BoardMatches(idx.Board)) {
      headerRecord_ = r;
      current_ = idx.MsgNum;
      atEnd_ = false;
      return;
    }
  }
  // Record -1 and number 0 let a following SeekNext start again at record 0 and accept any number.
  headerRecord_ = -1;
  current_ = 0;
  atEnd_ = true;
}

bool THudsonBase::Found() { return !atEnd_; }

// 0 while nothing is found.
int32_t THudsonBase::CurrentMsgNum() { return atEnd_ ? 0 : current_; }

int32_t THudsonBase::HighMsgNum() { return info_.HighMsg; }

uint16_t THudsonBase::SeekToEnd() {
  int result = 0;
  // All four files are moved to their end, even after an error; the first nonzero result is
  // returned. The info file is not moved.
  for (int slot : {kHdr, kTxt, kIdx, kToIdx}) {
    const int rc = files_[slot].SeekToEnd();
    if (result == 0) result = rc;
  }
  return static_cast<uint16_t>(result);
}

// Reads the info record from the file by name rather than using info_, so it shows other writers'
// counts without a lock; any read failure gives 0.
int32_t THudsonBase::MsgCount() {
  std::vector<uint8_t> buf(hudson::kInfoSize);
  size_t done = 0;
  if (fileutil::ReadFileStart(names_[kInfo], buf.data(), static_cast<uint16_t>(buf.size()),
                              &done) != 0 ||
      done < buf.size()) {
    return 0;
  }
  bytes::Reader r(buf);
  hudson::InfoRecord info;
  hudson::DecodeInfo(r, info);
  return board_ == 0 ? info.TotalMsgs : info.BoardMsgs[board_ - 1];
}

// Deleted records and records with a board outside 1..200 are skipped, e.g. index records (7,
// board 3) and (9, board 3) leave 9 at highest[2].
void THudsonBase::HighestPerBoard(std::array<uint16_t, hudson::kBoards>& highest) {
  highest.fill(0);
  hudson::IdxRecord idx;
  for (int64_t r = 0; IndexRecord(r, idx); ++r) {
    if (idx.MsgNum == hudson::kDeletedNum || idx.Board < 1 || idx.Board > hudson::kBoards) continue;
    uint16_t& top = highest[idx.Board - 1];
    top = std::max(top, idx.MsgNum);
  }
}

// ---------------------------------------------------------------------------
// Reading

bool THudsonBase::ReadHeaderAt(int64_t record) {
  // The header sits at record * kHdrSize. On any failure hdr_, loadedRecord_ and loadedBoard_ keep
  // the header loaded before.
  if (record < 0 || !open_) return false;
  std::vector<uint8_t> buf(hudson::kHdrSize);
  size_t done = 0;
  lastIoError_ = fileutil::ReadAtRetry(files_[kHdr], record * static_cast<int64_t>(hudson::kHdrSize), buf.data(),
                        buf.size(), done);
  if (lastIoError_ != 0 || done < buf.size()) return false;
  bytes::Reader r(buf);
  hudson::HdrRecord hdr;
  hudson::DecodeHdr(r, hdr);
  // The board number indexes the per-board counters and lastread words: one
  // outside 1..200 is damage, never an index.
  if (hdr.Board < 1 || hdr.Board > hudson::kBoards) return false;
  hdr_ = hdr;
  loadedRecord_ = record;
  loadedBoard_ = hdr_.Board;
  return true;
}

void THudsonBase::LoadCurrentHeader() {
  // A failure only sets Status; hdr_ still holds the previous header.
  if (!ReadHeaderAt(headerRecord_)) Fail(MsgBaseStatus::ReadError);
}

// True only for the exact number on this board: when n is missing, SeekMsg stops at the next
// higher message, which the number check turns away.
bool THudsonBase::LoadMessage(int32_t n) {
  SeekMsg(n);
  return Found() && CurrentMsgNum() == n && ReadHeaderAt(headerRecord_);
}

int32_t THudsonBase::GetReplyTo() { return hdr_.PrevReply; }
int32_t THudsonBase::GetFirstReply() { return hdr_.NextReply; }

void THudsonBase::HeaderToMem(TMsgHeader& header) {
  header.FromName = hdr_.WhoFrom;
  header.ToName = hdr_.WhoTo;
  header.Subject = hdr_.Subject;
  // The fourth address component is always 0.
  header.OrigAddr = {hdr_.OrigZone, hdr_.OrigNet, hdr_.OrigNode, 0};
  header.DestAddr = {hdr_.DestZone, hdr_.DestNet, hdr_.DestNode, 0};
  header.DateWritten = hudson::ParsePostDate(hdr_.PostDate, hdr_.PostTime);
  header.ReplyTo = hdr_.PrevReply;
  header.FirstReply = hdr_.NextReply;
  header.MsgType = hudson::KindFromHudson(hdr_.MsgAttr);
  header.Attr = hudson::AttrFromHudson(hdr_.MsgAttr, hdr_.NetAttr);
}

// Only whole blocks that fit into BufSize() - 1 bytes are read; a read error counts as nothing
// read and a partial block at the end is dropped. Each block is a length-prefixed string, so it
// adds only its stored length to the text.
void THudsonBase::LoadText(TMemMsg& msg) {
  if (!msg.HasBuffer()) return;
  const size_t fit = static_cast<size_t>(msg.BufSize() - 1) / hudson::kBlockText;
  const size_t blocks = std::min<size_t>(hdr_.NumBlocks, fit);
  std::vector<uint8_t> buf(blocks * hudson::kTxtSize);
  size_t done = 0;
  lastIoError_ = fileutil::ReadAtRetry(files_[kTxt], int64_t{hdr_.StartBlock} * hudson::kTxtSize, buf.data(),
                        buf.size(), done);
  if (lastIoError_ != 0) done = 0;
  bytes::Reader r(buf.data(), done - done % hudson::kTxtSize);
  size_t end = 0;
  while (r.remaining() > 0) {
    const std::string block = r.pstring(hudson::kBlockText);
    std::copy(block.begin(), block.end(), msg.Text() + end);
    end += block.size();
  }
  msg.SetTextEnd(end);
  // The kind is stored in the header; the text does not override it.
  msg.ParseKludges(true);
}

// ---------------------------------------------------------------------------
// Writing

void THudsonBase::MemToHeader(const TMsgHeader& header) {
  // The zone is narrowed to 8 bits and the reply numbers to 16 bits.
  hudson::AttrToHudson(header.Attr, header.MsgType, hdr_.MsgAttr, hdr_.NetAttr);
  hdr_.WhoFrom = header.FromName.substr(0, kMaxName);
  hdr_.WhoTo = header.ToName.substr(0, kMaxName);
  hdr_.Subject = header.Subject.substr(0, kMaxSubject);
  hdr_.OrigZone = static_cast<uint8_t>(header.OrigAddr.Zone);
  hdr_.OrigNet = header.OrigAddr.Net;
  hdr_.OrigNode = header.OrigAddr.Node;
  hdr_.DestZone = static_cast<uint8_t>(header.DestAddr.Zone);
  hdr_.DestNet = header.DestAddr.Net;
  hdr_.DestNode = header.DestAddr.Node;
  hudson::FormatPostDate(header.DateWritten, hdr_.PostDate, hdr_.PostTime);
  hdr_.PrevReply = static_cast<uint16_t>(header.ReplyTo);
  hdr_.NextReply = static_cast<uint16_t>(header.FirstReply);
}

// The header, addressee and index records share one record number. The index gets kDeletedNum for
// a deleted header, so navigation skips it. Writing stops at the first error, and the window is
// cleared so the next navigation reads the changed index record.
bool THudsonBase::WriteMessageRecords(int64_t record, const std::string& toName) {
  bytes::Writer hdr(hudson::kHdrSize);
  hudson::EncodeHdr(hdr_, hdr);
  bytes::Writer to(hudson::kToIdxSize);
  to.pstring(toName, hudson::kToIdxSize - 1);
  bytes::Writer idx(hudson::kIdxSize);
  const bool deleted = (hdr_.MsgAttr & hudson::MsgBit::Deleted) != 0;
  hudson::EncodeIdx({deleted ? hudson::kDeletedNum : hdr_.MsgNum, hdr_.Board}, idx);
  window_.clear();
  lastIoError_ = fileutil::WriteAtRetry(files_[kHdr], record * static_cast<int64_t>(hudson::kHdrSize), hdr.data());
  if (lastIoError_ == 0) {
    lastIoError_ =
        fileutil::WriteAtRetry(files_[kToIdx], record * static_cast<int64_t>(hudson::kToIdxSize), to.data());
  }
  if (lastIoError_ == 0) {
    lastIoError_ = fileutil::WriteAtRetry(files_[kIdx], record * static_cast<int64_t>(hudson::kIdxSize), idx.data());
  }
  return lastIoError_ == 0;
}

// The result is cached until CloseFiles. All headers are scanned, 1000 records per read, deleted
// ones too, so their blocks are never reused; a header with StartBlock 100 and NumBlocks 3 reaches
// 103. The scan stops on a read error or a short read.
int64_t THudsonBase::TextBlocksInUse() {
  if (textBlocksInUse_ >= 0) return textBlocksInUse_;
  constexpr int64_t kRecordsAtOnce = 1000;
  std::vector<uint8_t> buf(static_cast<size_t>(kRecordsAtOnce) * hudson::kHdrSize);
  int64_t end = 0;
  for (int64_t at = 0;; at += static_cast<int64_t>(buf.size())) {
    size_t done = 0;
    if (fileutil::ReadAtRetry(files_[kHdr], at, buf.data(), buf.size(), done) != 0) break;
    bytes::Reader r(buf.data(), done - done % hudson::kHdrSize);
    hudson::HdrRecord hdr;
    while (r.remaining() > 0) {
      hudson::DecodeHdr(r, hdr);
      end = std::max<int64_t>(end, int64_t{hdr.StartBlock} + hdr.NumBlocks);
    }
    if (done < buf.size()) break;
  }
  const int64_t fileBlocks = files_[kTxt].Size() / static_cast<int64_t>(hudson::kTxtSize);
  // The text file is shorter than the headers point to: this is reported, and new text then goes
  // behind the blocks in use.
  if (end > fileBlocks) {
    MessageProc(-1, files_[kTxt].Path() + " zu kurz: Header zeigen auf " + std::to_string(end) +
                        " Blöcke, die Datei hat " + std::to_string(fileBlocks) +
                        "; neue Texte kommen dahinter, die Texte dazwischen fehlen",
                4);
  }
  textBlocksInUse_ = end;
  return end;
}

// The board comes from GetBoard, so an object set to board 0 appends to the board of the message
// loaded last, and 0 (none loaded) fails. The text is cut into kBlockText pieces, each stored as a
// padded length-prefixed block, so 2.5 blocks of text take 3 blocks; a deleted message gets
// kDeletedTo in its addressee record.
uint16_t THudsonBase::AppendMsg(TMemMsg& msg) {
  if (!open_ || !msg.HasBuffer()) return Fail(MsgBaseStatus::WriteError);
  hdr_ = hudson::HdrRecord{};
  MemToHeader(msg.Header);
  const uint16_t board = GetBoard();
  if (board == 0) return Fail(MsgBaseStatus::WriteError);
  hdr_.Board = static_cast<uint8_t>(board);
  const std::string_view text = msg.TextView();
  bytes::Writer w((text.size() / hudson::kBlockText + 1) * hudson::kTxtSize);
  for (size_t at = 0; at < text.size(); at += hudson::kBlockText) {
    w.pstring(text.substr(at, hudson::kBlockText), hudson::kBlockText);
  }
  return AppendPrepared(w.data(), msg.TestAttr(MsgAttr::Deleted) ? kDeletedTo : hdr_.WhoTo);
}

uint16_t THudsonBase::AppendPrepared(std::span<const uint8_t> textBlocks, const std::string& toName) {
  // Checked before taking the lock, so a full text file is turned away without waiting.
  if (files_[kTxt].Size() / static_cast<int64_t>(hudson::kTxtSize) > MaxTextBlocks)
    return Fail(MsgBaseStatus::WriteError);
  const size_t blocks = textBlocks.size() / hudson::kTxtSize;
  const uint16_t board = hdr_.Board;

  // A lock held by the caller stays held; otherwise it is taken here and dropped again before
  // returning.
  const bool wasLocked = locked_;
  if (!LockFollowingReplace([this] { return Lock(); }, reopenedAfterReplace_))
    return Fail(MsgBaseStatus::Locked);
  // When HighMsg has reached kMaxMsgNum, no number below the deleted mark is left.
  if (SeekToEnd() != 0 || info_.HighMsg >= kMaxMsgNum) {
    if (!wasLocked) Unlock();
    return Fail(MsgBaseStatus::WriteError);
  }
  // Kept so that a failed write restores the counters, and Unlock then writes back the info record
  // as it was.
  const hudson::InfoRecord before = info_;
  // The new text starts behind both the file end and the blocks in use: a 120-block file with
  // headers reaching 103 gives 120; a file cut to 90 blocks with headers reaching 103 gives 103.
  const int64_t firstBlock =
      std::max(files_[kTxt].Size() / static_cast<int64_t>(hudson::kTxtSize), TextBlocksInUse());
  if (firstBlock > MaxTextBlocks) {
    if (!wasLocked) Unlock();
    return Fail(MsgBaseStatus::WriteError);
  }
  // The new record follows the last whole header record; index and addressee records use the same
  // number.
  const int64_t record = files_[kHdr].Size() / static_cast<int64_t>(hudson::kHdrSize);
  // Numbers run over the whole base, not per board.
  ++info_.HighMsg;
  hdr_.MsgNum = info_.HighMsg;
  hdr_.StartBlock = static_cast<uint16_t>(firstBlock);
  hdr_.NumBlocks = static_cast<uint16_t>(blocks);
  // A deleted message still gets a number and blocks but is not counted.
  if ((hdr_.MsgAttr & hudson::MsgBit::Deleted) == 0) {
    ++info_.TotalMsgs;
    ++info_.BoardMsgs[board - 1];
  }

  // The text is in place before any record points to it.
  lastIoError_ =
      fileutil::WriteAtRetry(files_[kTxt], firstBlock * static_cast<int64_t>(hudson::kTxtSize), textBlocks);
  const bool written = lastIoError_ == 0 && WriteMessageRecords(record, toName);
  if (!written) info_ = before;
  // The cursor is put on the new record even after a failure, but atEnd_ then reports nothing
  // found.
  headerRecord_ = record;
  current_ = hdr_.MsgNum;
  atEnd_ = !written;
  loadedRecord_ = record;
  // Unlock writes the counters; if that fails, the result is Locked even though the message
  // records were written.
  if (!wasLocked && !Unlock()) return Fail(MsgBaseStatus::Locked);
  return Fail(written ? MsgBaseStatus::Ok : MsgBaseStatus::WriteError);
}

uint16_t THudsonBase::CopyStoredMsg(TMsgBase& from, const TMsgNumberMap& links) {
  // Only a Hudson source works: its text blocks and addressee record are copied as stored, without
  // decoding.
  if (from.BaseType() != MsgBaseType::Hudson || !open_) return Fail(MsgBaseStatus::WriteError);
  THudsonBase& source = static_cast<THudsonBase&>(from);
  if (!source.Found() || !source.ReadHeaderAt(source.headerRecord_)) return Fail(MsgBaseStatus::ReadError);
  // The source's header is copied whole, its board and deleted bit included, so the copy keeps the
  // source board rather than this object's board.
  hudson::HdrRecord h = source.hdr_;
  std::vector<uint8_t> blocks(size_t{h.NumBlocks} * hudson::kTxtSize);
  uint8_t to[hudson::kToIdxSize];
  size_t textDone = 0, toDone = 0;
  source.lastIoError_ = fileutil::ReadAtRetry(source.files_[kTxt], int64_t{h.StartBlock} * hudson::kTxtSize,
                                              blocks.data(), blocks.size(), textDone);
  if (source.lastIoError_ == 0)
    source.lastIoError_ = fileutil::ReadAtRetry(source.files_[kToIdx], source.headerRecord_ * int64_t{hudson::kToIdxSize},
                                                to, sizeof to, toDone);
  if (source.lastIoError_ != 0 || textDone < blocks.size() || toDone < sizeof to) return Fail(MsgBaseStatus::ReadError);
  // Reply links are renumbered through links; 0 means no link and stays 0.
  auto link = [&links](uint16_t n) { return static_cast<uint16_t>(n == 0 ? 0 : links(n)); };
  h.PrevReply = link(h.PrevReply);
  h.NextReply = link(h.NextReply);
  hdr_ = h;
  bytes::Reader toName(to, sizeof to);
  // The addressee record is decoded as a length-prefixed string, so only its stored length is
  // passed on.
  return AppendPrepared(blocks, toName.pstring(hudson::kToIdxSize - 1));
}

// Only the first answer fits, as NextReply; replyTo 0 or no answers leaves that link as stored.
// When neither link changes, nothing is written.
bool THudsonBase::WriteReplyLinks(int32_t n, int32_t replyTo, std::span<const int32_t> answers) {
  Status = MsgBaseStatus::Ok;
  if (!open_ || !LoadMessage(n)) return false;
  hudson::HdrRecord h = hdr_;
  if (replyTo != 0) h.PrevReply = static_cast<uint16_t>(replyTo);
  if (!answers.empty()) h.NextReply = static_cast<uint16_t>(answers.front());
  if (h.PrevReply == hdr_.PrevReply && h.NextReply == hdr_.NextReply) return true;
  // Only the two link words of the stored record change.
  bytes::Writer w(4);
  w.u16(h.PrevReply);
  w.u16(h.NextReply);
  lastIoError_ = fileutil::WriteAtRetry(files_[kHdr], loadedRecord_ * static_cast<int64_t>(hudson::kHdrSize) + 2,
                                        w.data());
  if (lastIoError_ != 0) {
    Fail(MsgBaseStatus::WriteError);
    return false;
  }
  hdr_ = h;
  return true;
}

void THudsonBase::RewriteHeader(int32_t n, const TMsgHeader& header) {
  if (!open_) {
    Fail(MsgBaseStatus::WriteError);
    return;
  }
  // The header is read anew, so its block and board fields are message n's own.
  if (!LoadMessage(n)) return;
  MemToHeader(header);
  std::string toName = hdr_.WhoTo;
  if (header.Attr & MsgAttr::Read) toName = kReceivedTo;
  // Checked after Read, so Deleted wins when both are set.
  if (header.Attr & MsgAttr::Deleted) toName = kDeletedTo;
  Fail(WriteMessageRecords(loadedRecord_, toName) ? MsgBaseStatus::Ok : MsgBaseStatus::WriteError);
}

bool THudsonBase::DeleteMsg(int32_t n) {
  Status = MsgBaseStatus::Ok;
  if (!open_ || !LoadMessage(n)) return false;
  const int64_t record = loadedRecord_;
  const bool wasLocked = locked_;
  if (!Lock()) {
    Fail(MsgBaseStatus::Locked);
    return false;
  }
  // The header is read again under the lock, so a message another writer deleted meanwhile is not
  // counted twice; counters never go below 0.
  bool done = ReadHeaderAt(record);
  if (done && !(hdr_.MsgAttr & hudson::MsgBit::Deleted)) {
    if (info_.TotalMsgs > 0) --info_.TotalMsgs;
    if (hdr_.Board >= 1 && hdr_.Board <= hudson::kBoards && info_.BoardMsgs[hdr_.Board - 1] > 0) {
      --info_.BoardMsgs[hdr_.Board - 1];
    }
    hdr_.MsgAttr |= hudson::MsgBit::Deleted;
  }
  // The records are rewritten even when the message was already deleted.
  done = done && WriteMessageRecords(record, kDeletedTo);
  if (!wasLocked && !Unlock()) done = false;
  if (!done) Fail(MsgBaseStatus::WriteError);
  return done;
}

// ---------------------------------------------------------------------------
// Lastread

bool THudsonBase::ReadLastReadRecord(std::array<uint16_t, hudson::kBoards>& record,
                                     uint16_t user) {
  record.fill(0);
  // Each user has one record of kLastReadSize bytes at user * kLastReadSize: 200 words, board b at
  // index b - 1.
  const int32_t offset = static_cast<int32_t>(user) * static_cast<int32_t>(hudson::kLastReadSize);
  std::vector<uint8_t> buf(hudson::kLastReadSize);
  size_t done = 0;
  if (fileutil::ReadFileBlock(lastReadName_, buf.data(), static_cast<uint16_t>(buf.size()), offset,
                              &done) != 0 ||
      done < buf.size()) {
    return false;
  }
  bytes::Reader r(buf);
  for (uint16_t& word : record) word = r.u16();
  return true;
}

int32_t THudsonBase::GetLastRead(uint16_t user) {
  const uint16_t board = GetBoard();
  std::array<uint16_t, hudson::kBoards> record;
  // 0 when no board is set or loaded, or when the file does not hold the user's record.
  if (board == 0 || !ReadLastReadRecord(record, user)) return 0;
  return record[board - 1];
}

void THudsonBase::SetLastRead(uint16_t user, int32_t n) {
  const uint16_t board = GetBoard();
  if (board == 0) return;
  const int32_t offset = static_cast<int32_t>(user) * static_cast<int32_t>(hudson::kLastReadSize);
  std::array<uint16_t, hudson::kBoards> record;
  // The file is first extended to hold the user's record, so reading it cannot fail for a new
  // user; only this board's word changes, narrowed to 16 bits, and the other 199 are written back
  // as read.
  if (fileutil::ExtendFile(lastReadName_, offset + static_cast<int32_t>(hudson::kLastReadSize)) !=
          0 ||
      !ReadLastReadRecord(record, user)) {
    Fail(MsgBaseStatus::WriteError);
    return;
  }
  record[board - 1] = static_cast<uint16_t>(n);
  bytes::Writer w(hudson::kLastReadSize);
  for (uint16_t word : record) w.u16(word);
  if (fileutil::WriteFileBlock(lastReadName_, w.data().data(),
                               static_cast<uint16_t>(hudson::kLastReadSize), offset) != 0) {
    Fail(MsgBaseStatus::WriteError);
  }
}

MsgBaseType THudsonBase::BaseType() { return MsgBaseType::Hudson; }
