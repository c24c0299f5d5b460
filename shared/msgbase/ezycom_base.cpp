/*
 * Keeps one board of the message base in a header file of fixed-size records plus a text file,
 * together with per-base files shared by all boards. SetPath and SetBoard derive the file names.
 * Open holds the header file read-write and the text file read-only, and the Seek methods move a
 * 1-based current_, with found_ telling whether it names a record. LoadCurrentHeader decodes
 * record current_ - 1 into hdr_, which HeaderToMem, LoadText and the attribute queries then read.
 * AppendMsg and RewriteHeader fill hdr_ through MemToHeader and encode it back to disk.
 */
#include "shared/msgbase/ezycom_base.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "platform/file_system.h"
#include "platform/os_error.h"
#include "shared/fileio/file_blocks.h"
#include "shared/fileio/file_paths.h"
#include "shared/fileio/file_retry.h"
#include "shared/fileio/file_time.h"
#include "shared/msgbase/mem_msg.h"

namespace {

// Spelt as written when the files are new; existing ones are found in any case.
constexpr const char* kFastName = "Msgfast.Bbs";
constexpr const char* kExportName = "MsgExprt.BBS";
constexpr const char* kCountName = "msgcount.bbs";
constexpr const char* kReplyName = "msgreply.bbs";
constexpr const char* kLastReadName = "LastComb.Bbs";
// SetPath cuts the path, including its added trailing backslash, to this many characters.
constexpr size_t kMaxPath = 255;
// A text needs room for 0x01 in front of each further SEEN-BY line; reading
// takes out no more than this many.
constexpr int kMaxSeenByMarks = 2000;
constexpr std::string_view kSeenBy = "SEEN-BY:";
// The stored form of each further SEEN-BY line; LoadText takes the leading 0x01 out again.
constexpr std::string_view kMarkedSeenBy = "\x01SEEN-BY:";

}  // namespace

TEzycomBase::~TEzycomBase() { Close(); }

// Records the status and hands it back, so callers can write return Fail(...), also for Ok.
uint16_t TEzycomBase::Fail(uint16_t status) {
  Status = status;
  return status;
}

void TEzycomBase::AssignNames() {
  // Board 0 means no board: the names stay empty, so Exists is false and Open, Create and
  // AppendMsg refuse.
  if (board_ == 0) {
    boardDir_.clear();
    hdrName_.clear();
    txtName_.clear();
    return;
  }
  boardDir_ = Path + ezycom::BoardDirectory(board_);
  hdrName_ = boardDir_ + ezycom::HeaderFileName(board_);
  txtName_ = boardDir_ + ezycom::TextFileName(board_);
}

void TEzycomBase::SetPath(const std::string& path) {
  Path = fileutil::AddBackslash(path).substr(0, kMaxPath);
  AssignNames();
}

void TEzycomBase::SetBoard(uint16_t board) {
  // A number above ezycom::kBoards is ignored; the test shows 1537 leaving board 250 in place.
  if (board > ezycom::kBoards) return;
  // The same nonzero board does nothing, so files already open are not reopened.
  if (board == board_ && board != 0) return;
  const std::string before = hdrName_;
  board_ = board;
  AssignNames();
  // Another board has other files, even in the same directory.
  if (open_ && hdrName_ != before) {
    // If the new board's header file does not exist, Open fails and the object stays closed with
    // Status OpenFailed.
    Close();
    Open();
  }
}

// ---------------------------------------------------------------------------
// Opening, creating, closing

bool TEzycomBase::Exists() { return board_ != 0 && platform::PathExists(hdrName_); }

uint16_t TEzycomBase::Open() {
  // An open base is not reopened; the position is kept.
  if (open_) return Fail(MsgBaseStatus::Ok);
  if (!Exists()) return Fail(MsgBaseStatus::OpenFailed);
  // If either file fails to open, both are closed, so the object is never half open.
  if (!fileutil::ResetRetry(hdrFile_, hdrName_, platform::OpenMode::kReadWrite) ||
      !fileutil::ResetRetry(txtFile_, txtName_, platform::OpenMode::kRead)) {
    hdrFile_.Close();
    txtFile_.Close();
    return Fail(MsgBaseStatus::OpenFailed);
  }
  open_ = true;
  // 0 is before the first message; found_ stays false until a Seek.
  current_ = 0;
  found_ = false;
  return Fail(MsgBaseStatus::Ok);
}

// Always returns 0 and leaves current_ as it is.
uint16_t TEzycomBase::Close() {
  hdrFile_.Close();
  txtFile_.Close();
  open_ = false;
  found_ = false;
  return 0;
}

uint16_t TEzycomBase::EraseBase() {
  const uint16_t result = Close();
  if (board_ != 0) {
    // Only this board's two files go; the shared files keep every board's marks.
    platform::RemoveFile(hdrName_);
    platform::RemoveFile(txtName_);
  }
  return result;
}

// Empties the board's header and text files even when they held messages, but creates each shared
// file only when it is missing.
uint16_t TEzycomBase::Create(uint16_t, uint16_t) {
  Close();
  if (board_ == 0 || !fileutil::MakePath(boardDir_)) return Fail(MsgBaseStatus::CreateFailed);
  bool made = platform::WriteWholeFile(hdrName_, "") == 0 &&
              platform::WriteWholeFile(txtName_, "") == 0;
  const struct {
    const char* name;
    size_t size;
  } shared[] = {{kFastName, 0},
                {kExportName, ezycom::kExportSize},
                {kCountName, ezycom::kCountSize},
                {kReplyName, ezycom::kReplySize}};
  // Once a write has failed, the remaining shared files are skipped.
  for (const auto& file : shared) {
    const std::string name = Path + file.name;
    if (made && !platform::PathExists(name)) {
      // Zero-filled, so every board starts with no marks; the test shows 1536 bytes for the export
      // and reply files and 3072 for the count file.
      made = platform::WriteWholeFile(name, std::string(file.size, '\0')) == 0;
    }
  }
  if (!made) return Fail(MsgBaseStatus::CreateFailed);
  return Open();
}

// ---------------------------------------------------------------------------
// Navigation

int32_t TEzycomBase::RecordCount() {
  // When closed, the size comes from the file name; a missing file gives a size of at most 0 and
  // so a count of 0.
  const int64_t size = open_ ? hdrFile_.Size() : platform::FileSize(hdrName_);
  if (size <= 0) return 0;
  // A trailing partial record is not counted: with 186-byte records, 400 bytes give 2.
  return static_cast<int32_t>(
      std::min<int64_t>(size / static_cast<int64_t>(ezycom::kHdrSize),
                        std::numeric_limits<int32_t>::max()));
}

void TEzycomBase::SeekMsg(int32_t n) {
  // current_ is set to n - 1, and SeekNext steps to n if that record exists; n below 1 is taken as
  // 1. With 2 records, SeekMsg(3) leaves current_ 2 and found_ false.
  current_ = std::max(n, 1) - 1;
  SeekNext();
}

void TEzycomBase::SeekNext() {
  // When nothing follows, current_ stays where it is.
  found_ = current_ < RecordCount();
  if (found_) ++current_;
}

void TEzycomBase::SeekPrev() {
  // From 1 it goes to 0 with found_ false; from 0 it stays at 0.
  current_ = std::max(current_ - 1, 0);
  found_ = current_ >= 1 && current_ <= RecordCount();
}

// ---------------------------------------------------------------------------
// Reading

void TEzycomBase::LoadCurrentHeader() {
  // A number out of range keeps Status Ok and leaves hdr_ as the last read left it.
  Status = MsgBaseStatus::Ok;
  if (current_ < 1 || current_ > RecordCount()) return;
  std::vector<uint8_t> buf(ezycom::kHdrSize);
  size_t done = 0;
  // Message n starts at (n - 1) * kHdrSize, computed in 64 bits.
  lastIoError_ = fileutil::ReadAtRetry(hdrFile_, int64_t{current_ - 1} * static_cast<int64_t>(ezycom::kHdrSize),
                        buf.data(), buf.size(), done);
  // A short read counts as an error just like an I/O failure.
  if (lastIoError_ != 0 || done < buf.size()) {
    Fail(MsgBaseStatus::ReadError);
    return;
  }
  bytes::Reader r(buf);
  ezycom::DecodeHdr(r, hdr_);
}

void TEzycomBase::HeaderToMem(TMsgHeader& header) {
  // Copies only from hdr_, so LoadCurrentHeader must have run first.
  header.OrigAddr = hdr_.Orig;
  header.DestAddr = hdr_.Dest;
  header.FromName = hdr_.WhoFrom;
  header.ToName = hdr_.WhoTo;
  header.Subject = hdr_.Subject;
  fileutil::UnpackFileTime(static_cast<int32_t>(hdr_.DateWritten), header.DateWritten);
  fileutil::UnpackFileTime(static_cast<int32_t>(hdr_.DateReceived), header.DateArrived);
  header.ReplyTo = hdr_.ReplyTo;
  header.FirstReply = hdr_.SeeAlso;
  header.Attr = ezycom::AttrFromEzycom(hdr_.MsgAttr, hdr_.NetAttr);
}

void TEzycomBase::LoadText(TMemMsg& msg) {
  if (!msg.HasBuffer()) return;
  // A closed base gives -1 and so a ReadError.
  const int64_t size = open_ ? txtFile_.Size() : -1;
  // TextStart is signed: a stored 0x80000000 reads as negative and is refused, as is any start
  // past the file's end.
  if (hdr_.TextStart < 0 || size < 0 || hdr_.TextStart > size) {
    Fail(MsgBaseStatus::ReadError);
    return;
  }
  // One byte of the buffer is kept back: with BufSize 20, at most 19 bytes are read.
  const size_t room = static_cast<size_t>(msg.BufSize()) - 1;
  const size_t want = std::min<size_t>(hdr_.TextLength, room);
  size_t done = 0;
  lastIoError_ = fileutil::ReadAtRetry(txtFile_, hdr_.TextStart, msg.Text(), want, done);
  // A failed read leaves an empty text; lastIoError_ keeps the code.
  if (lastIoError_ != 0) done = 0;
  std::string text(msg.Text(), done);
  // The closing 0, and anything a damaged file holds behind an earlier one.
  text.resize(std::min(text.size(), text.find('\0')));
  size_t at = 0;
  // Each pass removes the 0x01 from one marked line. The search resumes at the same position,
  // because the erase moves the rest one byte to the left.
  for (int removed = 0; removed < kMaxSeenByMarks; ++removed) {
    at = text.find(kMarkedSeenBy, at);
    if (at == std::string::npos) break;
    text.erase(at, 1);
  }
  // The text is never longer than what was read, so it fits back into the buffer.
  std::copy(text.begin(), text.end(), msg.Text());
  msg.SetTextEnd(text.size());
}

// ---------------------------------------------------------------------------
// Writing

void TEzycomBase::MemToHeader(const TMsgHeader& header) {
  // Both the attributes and the message kind decide both stored attribute bytes.
  ezycom::AttrToEzycom(header.Attr, header.MsgType, hdr_.MsgAttr, hdr_.NetAttr);
  hdr_.DateWritten = static_cast<uint32_t>(fileutil::PackFileTime(header.DateWritten));
  hdr_.DateReceived = static_cast<uint32_t>(fileutil::PackFileTime(header.DateArrived));
  hdr_.WhoFrom = header.FromName.substr(0, ezycom::kMaxName);
  hdr_.WhoTo = header.ToName.substr(0, ezycom::kMaxName);
  hdr_.Subject = header.Subject.substr(0, ezycom::kMaxSubject);
  hdr_.Orig = header.OrigAddr;
  hdr_.Dest = header.DestAddr;
  // Reply numbers are cut to 16 bits.
  hdr_.ReplyTo = static_cast<uint16_t>(header.ReplyTo);
  hdr_.SeeAlso = static_cast<uint16_t>(header.FirstReply);
}

std::string TEzycomBase::StoredText(TMemMsg& msg) {
  // Everything before the body offset, which holds the leading control lines, is kept byte for
  // byte.
  const size_t body = msg.GotoBody();
  std::string stored(msg.TextView().substr(0, body));
  bool lineStart = true;
  bool seenByMet = false;
  std::string piece;
  while (!msg.EndOfText()) {
    msg.ReadWrappedLineAlt(piece, StoredLineWidth);
    // Only a real line start counts, so a wrapped piece that starts with SEEN-BY: is never marked.
    if (lineStart && piece.starts_with(kSeenBy)) {
      // Readers that show SEEN-BY lines would show all but the first.
      if (seenByMet) stored += '\x01';
      seenByMet = true;
    }
    stored += piece;
    // An open last line means the piece was cut from a longer line and ends with a soft CR; every
    // other piece gets a CR, so a text without a closing CR gains one.
    lineStart = !msg.LastLineOpen();
    stored += lineStart ? TMemMsg::CR : TMemMsg::SoftCR;
  }
  // This 0 is part of TextLength: "Hallo\r" is stored as 7 bytes.
  stored += '\0';
  return stored;
}

uint16_t TEzycomBase::AppendMsg(TMemMsg& msg) {
  // Without a buffer, nothing is written and Status is left alone.
  if (!msg.HasBuffer()) return 0;
  if (board_ == 0) {
    Fail(MsgBaseStatus::WriteError);
    return NoBoardResult;
  }
  if (!open_) return Fail(MsgBaseStatus::WriteError);
  // Cleared, so no field of the last read message carries over.
  hdr_ = ezycom::HdrRecord{};
  MemToHeader(msg.Header);
  const std::string text = StoredText(msg);

  platform::File out;
  // txtFile_ is read-only, so the text file is opened again read-write, retrying while access is
  // denied.
  const int opened = fileutil::RetryWhile(platform::kOsAccessDenied, 0, [&] {
    return out.Open(txtName_, platform::OpenMode::kReadWrite);
  });
  if (opened != 0) {
    // Any failure to open returns kOsAccessDenied; only Status tells the two cases apart.
    Fail(opened == platform::kOsAccessDenied ? MsgBaseStatus::Locked : MsgBaseStatus::WriteError);
    return platform::kOsAccessDenied;
  }
  // Writers of this system take turns at the text file's end.
  if (fileutil::LockRegionRetry(out, 0, 1) != 0) {
    Fail(MsgBaseStatus::Locked);
    return platform::kOsAccessDenied;
  }
  // The end of the text file is read under the lock, so two writers do not pick the same start.
  const int64_t start = out.Size();
  // The new record goes behind the last whole record; its message number is record + 1.
  const int64_t record = hdrFile_.Size() / static_cast<int64_t>(ezycom::kHdrSize);
  // The text must end within the signed 32-bit TextStart range, and the record must stay below
  // 65535, because numbers are written as 16-bit values.
  if (start < 0 || start > std::numeric_limits<int32_t>::max() - static_cast<int64_t>(text.size()) ||
      record < 0 || record >= std::numeric_limits<uint16_t>::max()) {
    fileutil::UnlockRegion(out, 0, 1);
    return Fail(MsgBaseStatus::WriteError);
  }
  hdr_.TextStart = static_cast<int32_t>(start);
  hdr_.TextLength = static_cast<uint32_t>(text.size());
  // The text is in place before the header points to it.
  lastIoError_ = fileutil::WriteAtRetry(out, start, text.data(), text.size());
  if (lastIoError_ == 0) {
    bytes::Writer w(ezycom::kHdrSize);
    ezycom::EncodeHdr(hdr_, w);
    lastIoError_ = fileutil::WriteAtRetry(hdrFile_, record * static_cast<int64_t>(ezycom::kHdrSize),
                           w.data().data(), w.size());
  }
  // If only the header write failed, the text stays in the file without a record pointing to it.
  if (lastIoError_ != 0) {
    fileutil::UnlockRegion(out, 0, 1);
    Fail(MsgBaseStatus::WriteError);
    return static_cast<uint16_t>(lastIoError_);
  }
  current_ = static_cast<int32_t>(record + 1);
  found_ = true;
  // Still under the lock, so appends of this system update the shared counts one at a time.
  UpdateSharedFiles(current_);
  fileutil::UnlockRegion(out, 0, 1);
  return Fail(MsgBaseStatus::Ok);
}

void TEzycomBase::UpdateSharedFiles(int32_t number) {
  // Board n is entry n - 1 in every shared per-board file.
  const int32_t boardAt = board_ - 1;
  // Only mail without the Received bit enters the addressee index; the test shows that a message
  // written as Read adds no entry.
  if (!(hdr_.MsgAttr & hudson::MsgBit::Received)) {
    bytes::Writer w(ezycom::kFastSize);
    // The 8-byte entry holds the addressee CRC, the board and the number; the test checks the CRC
    // of the name in upper case.
    w.u32(ezycom::AddresseeCrc(hdr_.WhoTo));
    w.u16(board_);
    w.u16(static_cast<uint16_t>(number));
    platform::File fast;
    // Open and write failures here are ignored.
    if (fast.Open(Path + kFastName, platform::OpenMode::kAppend) == 0) {
      fast.Write(w.data().data(), w.size());
    }
  }
  const uint8_t one = 1;
  const bool unmoved = hdr_.MsgAttr & (hudson::MsgBit::UnmovedNet | hudson::MsgBit::UnmovedEcho);
  // The export mark is set only for a message that is unmoved and not deleted.
  if (!(hdr_.MsgAttr & hudson::MsgBit::Deleted) && unmoved) {
    fileutil::WriteFileBlock(Path + kExportName, &one, 1, boardAt);
  }
  fileutil::WriteFileBlock(Path + kReplyName, &one, 1, boardAt);
  uint8_t word[2] = {0, 0};
  size_t done = 0;
  const std::string countName = Path + kCountName;
  // A missing or short count reads as 0.
  if (fileutil::ReadFileBlock(countName, word, 2, 2 * boardAt, &done) != 0 || done < 2) {
    word[0] = word[1] = 0;
  }
  // A little-endian 16-bit count, raised by one; 65535 wraps to 0.
  const uint16_t count = static_cast<uint16_t>((word[0] | word[1] << 8) + 1);
  word[0] = static_cast<uint8_t>(count & 0xFF);
  word[1] = static_cast<uint8_t>(count >> 8);
  fileutil::WriteFileBlock(countName, word, 2, 2 * boardAt);
}

void TEzycomBase::RewriteHeader(int32_t n, const TMsgHeader& header) {
  if (!open_) {
    Fail(MsgBaseStatus::WriteError);
    return;
  }
  TMsgBase::RewriteHeader(n, header);
  // Only message n itself: a number past the last one must not hit another.
  if (!found_ || current_ != n || Status != MsgBaseStatus::Ok) return;
  // Saved before MemToHeader overwrites both bytes.
  const uint8_t storedMsgAttr = hdr_.MsgAttr;
  const uint8_t storedNetAttr = hdr_.NetAttr;
  MemToHeader(header);
  // Messages read back carry no kind. Clearing the network byte of such a
  // netmail would drop Sent, and the scan would send it again every run: an
  // echomail keeps its stored byte, anything else is written as netmail.
  if (header.MsgType != MsgType::Echomail && header.MsgType != MsgType::Netmail) {
    const uint8_t unmoved = storedMsgAttr & (hudson::MsgBit::UnmovedNet | hudson::MsgBit::UnmovedEcho);
    uint8_t ignored = 0;
    // Only a stored unmoved-echo bit without the unmoved-net bit keeps the old network byte;
    // unmoved netmail, both bits or neither bit is recomputed as netmail.
    if (unmoved == hudson::MsgBit::UnmovedEcho)
      hdr_.NetAttr = storedNetAttr;
    else
      ezycom::AttrToEzycom(header.Attr, MsgType::Netmail, ignored, hdr_.NetAttr);
  }
  bytes::Writer w(ezycom::kHdrSize);
  ezycom::EncodeHdr(hdr_, w);
  // Overwrites record n - 1 in place; the text and its position are untouched.
  lastIoError_ = fileutil::WriteAtRetry(hdrFile_, int64_t{n - 1} * static_cast<int64_t>(ezycom::kHdrSize),
                         w.data().data(), w.size());
  if (lastIoError_ != 0) Fail(MsgBaseStatus::WriteError);
}

bool TEzycomBase::IsMovedOrDeleted() const {
  // A record with neither unmoved bit also counts, as the hand-made netmail record in the test
  // shows.
  return (hdr_.MsgAttr & hudson::MsgBit::Deleted) ||
         !(hdr_.MsgAttr & (hudson::MsgBit::UnmovedNet | hudson::MsgBit::UnmovedEcho));
}

// ---------------------------------------------------------------------------
// Lastread

int32_t TEzycomBase::GetLastRead(uint16_t user) {
  if (board_ == 0) return 0;
  // Offset = user * record size + the board's word offset. In the test, user 1 on board 250 is
  // byte 3264 + 2 * 265.
  const int32_t offset = static_cast<int32_t>(user * ezycom::kLastReadRecordSize +
                                              ezycom::LastReadWordOffset(board_));
  uint8_t word[2] = {0, 0};
  size_t done = 0;
  if (fileutil::ReadFileBlock(Path + kLastReadName, word, 2, offset, &done) != 0 || done < 2) {
    return 0;
  }
  // The word holds the number + 1; 0 is a board never read.
  return std::max(0, (word[0] | word[1] << 8) - 1);
}

void TEzycomBase::SetLastRead(uint16_t user, int32_t n) {
  if (board_ == 0) return;
  const size_t record = user * ezycom::kLastReadRecordSize;
  const std::string name = Path + kLastReadName;
  // Stored as n + 1 in 16 bits: 5 becomes 6.
  const uint16_t value = static_cast<uint16_t>(n + 1);
  const uint8_t word[2] = {static_cast<uint8_t>(value & 0xFF), static_cast<uint8_t>(value >> 8)};
  // The file is first extended to cover the user's whole record, so writing user 1 makes it 2 *
  // 3264 bytes.
  if (fileutil::ExtendFile(name, static_cast<int32_t>(record + ezycom::kLastReadRecordSize)) != 0 ||
      fileutil::WriteFileBlock(name, word, 2,
                               static_cast<int32_t>(record + ezycom::LastReadWordOffset(board_))) != 0) {
    Fail(MsgBaseStatus::WriteError);
  }
}
