// "<path>.HDR": one 325-byte record per message, little-endian; a string of
// N is a length byte and N bytes.
//     0 40 bytes kept as found           40 sender name (36)
//    77 sender name, second copy (36)   114 sender zone, net, node, point (u16 each)
//   122 40 bytes kept as found          162 addressee name (36)
//   199 addressee name, second copy    236 addressee zone, net, node, point
//   244 i32 text offset in ".DAT"       248 u16 text length (text, CR-ended lines, and its 0)
//   250 u16 reply-to number             252 5 bytes kept as found
//   257 u8 status flags: bit 0 Deleted, bit 1 Sent, bit 5 NetMail
//   258 2 bytes kept as found           260 subject (40)
//   301 21 bytes kept as found
//   322 u16 network flags, bit n set for flag n: 0 Private, 1 Crash, 2 Read,
//       3 Sent, 4 FileAttach, 5 InTransit, 6 Orphan, 7 KillSent, 8 Local,
//       9 Hold, 11 FileRequest, 12 ReceiptReq, 13 ConfirmReq
//   324 1 byte kept as found
// "<path>.DAT": the texts back to back, each closed by a 0 byte.
// The fields "kept as found" are zero in a new record and keep their bytes
// when a header is rewritten.
#include "shared/msgbase/hdr_dat_base.h"

#include <algorithm>
#include <limits>

#include "platform/byte_codec.h"
#include "platform/file_system.h"
#include "shared/fileio/file_retry.h"
#include "shared/msgbase/mem_msg.h"
#include "support/znlib/nodeaddr.h"

namespace {

// Byte offsets into one 325-byte header record, following the layout above. Each string field
// starts with its length byte, so a 36-character name takes 37 bytes: 40..76, with the copy
// starting at 77. An address takes four u16, 114..121, which puts the next kept-as-found block at
// 122.
constexpr size_t kSenderName = 40;
constexpr size_t kSenderCopy = 77;
constexpr size_t kSenderAddr = 114;
constexpr size_t kToName = 162;
constexpr size_t kToCopy = 199;
constexpr size_t kToAddr = 236;
constexpr size_t kTextOffset = 244;
constexpr size_t kTextLength = 248;
constexpr size_t kReplyTo = 250;
constexpr size_t kStatusFlags = 257;
constexpr size_t kSubject = 260;
constexpr size_t kNetFlagsAt = 322;
// Capacities handed to pstring on both read and write; longer names and subjects are cut, so a
// 40-character sender comes back as its first 36 characters.
constexpr size_t kMaxName = 36;
constexpr size_t kMaxSubject = 40;

namespace StatusBit {
constexpr uint8_t Deleted = 1 << 0;
constexpr uint8_t Sent = 1 << 1;
constexpr uint8_t NetMail = 1 << 5;
}  // namespace StatusBit

// Pairs one bit of the u16 network flags at 322 with an in-memory attribute. A false readBack
// means MemToHeader sets the bit but HeaderToMem ignores it.
struct NetFlag {
  uint16_t bit;
  TMsgAttr ours;
  bool readBack;
};

// Only InTransit has readBack false. Bit 10 has no entry, so MemToHeader always writes it as zero
// and HeaderToMem never looks at it.
constexpr NetFlag kNetFlags[] = {
    {1 << 0, MsgAttr::Private, true},      {1 << 1, MsgAttr::Crash, true},
    {1 << 2, MsgAttr::Read, true},         {1 << 3, MsgAttr::Sent, true},
    {1 << 4, MsgAttr::FileAttach, true},   {1 << 5, MsgAttr::InTransit, false},
    {1 << 6, MsgAttr::Orphan, true},       {1 << 7, MsgAttr::KillSent, true},
    {1 << 8, MsgAttr::Local, true},        {1 << 9, MsgAttr::Hold, true},
    {1 << 11, MsgAttr::FileRequest, true}, {1 << 12, MsgAttr::ReceiptReq, true},
    {1 << 13, MsgAttr::ConfirmReq, true},
};

// The reader spans from pos to the end of the record, so a field read cannot run past the 325
// bytes; pos must not exceed N.
template <size_t N>
bytes::Reader FieldReader(const std::array<uint8_t, N>& record, size_t pos) {
  return bytes::Reader(record.data() + pos, N - pos);
}

// The writer's bytes must fit between pos and the end of the record.
template <size_t N>
void Put(std::array<uint8_t, N>& record, size_t pos, const bytes::Writer& w) {
  std::copy(w.data().begin(), w.data().end(), record.begin() + static_cast<std::ptrdiff_t>(pos));
}

template <size_t N>
void PutU16(std::array<uint8_t, N>& record, size_t pos, uint16_t v) {
  bytes::Writer w(2);
  w.u16(v);
  Put(record, pos, w);
}

// The writer is sized for the length byte plus capacity characters, and pstring is given the same
// capacity.
template <size_t N>
void PutString(std::array<uint8_t, N>& record, size_t pos, const std::string& s, size_t capacity) {
  bytes::Writer w(capacity + 1);
  w.pstring(s, capacity);
  Put(record, pos, w);
}

// Writes zone, net, node and point, the four u16 at 114 or 236.
template <size_t N>
void PutAddr(std::array<uint8_t, N>& record, size_t pos, const TNodeAddr& a) {
  bytes::Writer w(kNodeAddrSize);
  WriteNodeAddr(w, a);
  Put(record, pos, w);
}

template <size_t N>
TNodeAddr AddrAt(const std::array<uint8_t, N>& record, size_t pos) {
  bytes::Reader r = FieldReader(record, pos);
  return ReadNodeAddr(r);
}

}  // namespace

THdrDatBase::~THdrDatBase() { Close(); }

// Both names derive from Path. Only Open and Create call this, so a new Path takes effect at the
// next Open.
void THdrDatBase::AssignNames() {
  hdrName_ = Path + ".HDR";
  datName_ = Path + ".DAT";
}

// Checks only the header file; Open also needs the text file.
bool THdrDatBase::Exists() { return platform::PathExists(Path + ".HDR"); }

// Status reads OpenFailed until both files exist and both resets succeed. If either reset fails,
// both handles are closed so the base is never half open.
uint16_t THdrDatBase::Open() {
  if (open_) Close();
  AssignNames();
  Status = MsgBaseStatus::OpenFailed;
  if (!platform::PathExists(hdrName_) || !platform::PathExists(datName_)) return Status;
  if (!fileutil::ResetRetry(hdrFile_, hdrName_) || !fileutil::ResetRetry(datFile_, datName_)) {
    hdrFile_.Close();
    datFile_.Close();
    return Status;
  }
  open_ = true;
  Status = MsgBaseStatus::Ok;
  return Status;
}

// Always returns 0, also when nothing was open.
uint16_t THdrDatBase::Close() {
  if (open_) {
    hdrFile_.Close();
    datFile_.Close();
    open_ = false;
  }
  return 0;
}

// Removes files only if an earlier Open or Create assigned the names. The result is Close's 0
// whatever the removals do.
uint16_t THdrDatBase::EraseBase() {
  const uint16_t result = Close();
  if (!hdrName_.empty()) {
    platform::RemoveFile(hdrName_);
    platform::RemoveFile(datName_);
  }
  return result;
}

// The result only tells whether both empty files were written. Open runs afterwards and records
// its outcome in Status, not in the return value.
uint16_t THdrDatBase::Create(uint16_t maxMsgs, uint16_t keepDays) {
  Close();
  TMsgBase::Create(maxMsgs, keepDays);
  AssignNames();
  const bool made = platform::WriteWholeFile(hdrName_, "") == 0 &&
                    platform::WriteWholeFile(datName_, "") == 0;
  const uint16_t result = made ? MsgBaseStatus::Ok : MsgBaseStatus::CreateFailed;
  Open();
  return result;
}

// Whole records only, rounded down: a 985-byte header file (3 × 325 + 10) counts 3. The open
// handle's size is used when open, the size on disk otherwise. The count is capped at the int32
// maximum.
int32_t THdrDatBase::RecordCount() {
  const int64_t size = open_ ? hdrFile_.Size() : platform::FileSize(Path + ".HDR");
  if (size <= 0) return 0;
  return static_cast<int32_t>(std::min<int64_t>(size / static_cast<int64_t>(RecordSize),
                                                std::numeric_limits<int32_t>::max()));
}

// ---------------------------------------------------------------------------
// Navigation

void THdrDatBase::SeekMsg(int32_t n) {
  // current_ holds the 1-based number of the current message, and 0 means before the first.
  // Numbers below 1 become 0, so SeekMsg(0) and SeekMsg(-5) both land on message 1 through
  // SeekNext. SeekMsg(5) on 3 records leaves current_ at 4 and not found.
  current_ = std::max(n, 1) - 1;
  SeekNext();
}

// With current_ = k, message k+1 exists exactly when k is below the count. A miss leaves current_
// unchanged, so SeekNext from 3 of 3 stays at 3.
void THdrDatBase::SeekNext() {
  found_ = current_ < RecordCount();
  if (found_) ++current_;
}

// Steps down to no lower than 0. found_ is only cleared on reaching 0; otherwise it keeps its
// earlier value. From 2 this gives 1, found; a second step gives 0, not found.
void THdrDatBase::SeekPrev() {
  if (current_ > 0) --current_;
  if (current_ < 1) found_ = false;
}

// ---------------------------------------------------------------------------
// Reading

void THdrDatBase::LoadCurrentHeader() {
  // An out-of-range current message returns with Status Ok and record_ still holding whatever it
  // held before.
  Status = MsgBaseStatus::Ok;
  if (current_ < 1 || current_ > RecordCount()) return;
  // Reading into a local buffer means record_ is replaced only by a complete 325-byte record. A
  // short read leaves it untouched and reports ReadError.
  std::array<uint8_t, RecordSize> buf{};
  size_t done = 0;
  lastIoResult_ = hdrFile_.Seek(int64_t{current_ - 1} * static_cast<int64_t>(RecordSize));
  if (lastIoResult_ == 0) lastIoResult_ = fileutil::BlockReadRetry(hdrFile_, buf.data(), buf.size(), done);
  if (lastIoResult_ != 0 || done < buf.size()) {
    Status = MsgBaseStatus::ReadError;
    return;
  }
  record_ = buf;
}

// Comes from the record last loaded or written. MemToHeader never sets this field.
int32_t THdrDatBase::GetReplyTo() { return FieldReader(record_, kReplyTo).u16(); }

// Either the status bit or network bit 3 counts. A record written for Scanned alone sets only the
// status bit.
bool THdrDatBase::IsSent() const {
  const uint16_t net = FieldReader(record_, kNetFlagsAt).u16();
  return (record_[kStatusFlags] & StatusBit::Sent) || (net & (1 << 3));
}

// Reads only the first copy of each name, and sets no message type. Attributes come from three
// places: Deleted from the status byte, read-back network bits, and Scanned whenever IsSent holds.
// Writing Sent sets both bits, so it reads back as Sent|Scanned. Writing Scanned sets only the
// status bit, so it reads back as Scanned alone.
void THdrDatBase::HeaderToMem(TMsgHeader& header) {
  header.OrigAddr = AddrAt(record_, kSenderAddr);
  header.DestAddr = AddrAt(record_, kToAddr);
  header.FromName = FieldReader(record_, kSenderName).pstring(kMaxName);
  header.ToName = FieldReader(record_, kToName).pstring(kMaxName);
  header.Subject = FieldReader(record_, kSubject).pstring(kMaxSubject);
  TMsgAttr attr = 0;
  if (record_[kStatusFlags] & StatusBit::Deleted) attr |= MsgAttr::Deleted;
  const uint16_t net = FieldReader(record_, kNetFlagsAt).u16();
  for (const NetFlag& f : kNetFlags) {
    if (f.readBack && (net & f.bit)) attr |= f.ours;
  }
  if (IsSent()) attr |= MsgAttr::Scanned;
  header.Attr = attr;
}

// The stored offset must lie within the text file. An offset equal to the file size passes and
// reads nothing. A negative or larger offset sets BadOffsetResult and ReadError before any seek.
void THdrDatBase::LoadText(TMemMsg& msg) {
  if (!msg.HasBuffer()) return;
  const int32_t offset = FieldReader(record_, kTextOffset).i32();
  const int64_t size = open_ ? datFile_.Size() : -1;
  if (offset < 0 || size < 0 || offset > size) {
    lastIoResult_ = BadOffsetResult;
    Status = MsgBaseStatus::ReadError;
    return;
  }
  const size_t length = FieldReader(record_, kTextLength).u16();
  // The read takes at most one byte less than the buffer: a 5-byte buffer takes "open" from "open
  // end\r".
  const size_t want = std::min(length, static_cast<size_t>(msg.BufSize()) - 1);
  size_t done = 0;
  lastIoResult_ = datFile_.Seek(offset);
  if (lastIoResult_ == 0) lastIoResult_ = fileutil::BlockReadRetry(datFile_, msg.Text(), want, done);
  // A failed read leaves the message's text as it was.
  if (lastIoResult_ != 0) return;
  const std::string_view text(msg.Text(), done);
  // The text ends at the first 0 byte read, or at the bytes read if none came. Stored "Text\r"
  // plus its 0 with length 6 ends at 5.
  msg.SetTextEnd(std::min(done, text.find('\0')));
}

// ---------------------------------------------------------------------------
// Writing

void THdrDatBase::MemToHeader(const TMsgHeader& header) {
  // Both copies of each name are written. The text offset, length, reply-to and kept-as-found
  // bytes are left as they are in record_, which is what lets a rewrite keep them.
  PutString(record_, kSenderName, header.FromName, kMaxName);
  PutString(record_, kSenderCopy, header.FromName, kMaxName);
  PutString(record_, kToName, header.ToName, kMaxName);
  PutString(record_, kToCopy, header.ToName, kMaxName);
  PutAddr(record_, kSenderAddr, header.OrigAddr);
  PutAddr(record_, kToAddr, header.DestAddr);
  PutString(record_, kSubject, header.Subject, kMaxSubject);
  // The status byte is rebuilt from zero: Sent or Scanned both set bit 1, and bits other than 0, 1
  // and 5 end up clear.
  uint8_t status = 0;
  if (header.Attr & MsgAttr::Deleted) status |= StatusBit::Deleted;
  if (header.Attr & (MsgAttr::Sent | MsgAttr::Scanned)) status |= StatusBit::Sent;
  if (header.MsgType == MsgType::Netmail) status |= StatusBit::NetMail;
  record_[kStatusFlags] = status;
  // Likewise rebuilt from zero from the table, including InTransit.
  uint16_t net = 0;
  for (const NetFlag& f : kNetFlags) {
    if (header.Attr & f.ours) net |= f.bit;
  }
  PutU16(record_, kNetFlagsAt, net);
}

// The index is 0-based. Writing at the current record count appends a record.
bool THdrDatBase::WriteRecord(int32_t index) {
  lastIoResult_ = hdrFile_.Seek(int64_t{index} * static_cast<int64_t>(RecordSize));
  if (lastIoResult_ == 0) lastIoResult_ = fileutil::BlockWriteRetry(hdrFile_, record_.data(), record_.size());
  return lastIoResult_ == 0;
}

// Steps run in order: close an open last line, build the stored text, check the field limits,
// build a fresh record, write the text, then write the header. A message gets a record only after
// its text write succeeds.
uint16_t THdrDatBase::AppendMsg(TMemMsg& msg) {
  if (!open_ || !msg.HasBuffer()) {
    Status = MsgBaseStatus::WriteError;
    return open_ ? NoBufferResult : NotOpenResult;
  }
  // "open end" gets a CR here, so 8 characters plus CR plus the 0 are stored as length 10.
  if (msg.TextEnd() > 1 && msg.LastLineOpen() && msg.TextView().back() != TMemMsg::CR) {
    msg.SetCursor(msg.TextEnd());
    msg.PutChar(TMemMsg::CR);
  }
  // The stored length counts the closing 0: "Hallo\r" is stored as 7.
  std::string stored(msg.TextView());
  stored += '\0';
  // Texts go at the current end of the text file. After 7 and 6 stored bytes, the third text
  // starts at 13.
  const int64_t offset = datFile_.Size();
  const int64_t records = RecordCount();
  // The length field has 16 bits and the offset 31: a text that cannot be
  // found again is not written at all.
  if (stored.size() > std::numeric_limits<uint16_t>::max() || offset < 0 ||
      offset > std::numeric_limits<int32_t>::max() || records >= std::numeric_limits<int32_t>::max()) {
    Status = MsgBaseStatus::WriteError;
    return Status;
  }
  // A new record holds nothing of the one read or written before.
  record_.fill(0);
  MemToHeader(msg.Header);
  // The offset (i32 at 244) and the length (u16 at 248) are adjacent, so one 6-byte writer covers
  // both.
  bytes::Writer w(6);
  w.i32(static_cast<int32_t>(offset));
  w.u16(static_cast<uint16_t>(stored.size()));
  Put(record_, kTextOffset, w);
  lastIoResult_ = datFile_.Seek(offset);
  if (lastIoResult_ == 0) lastIoResult_ = fileutil::BlockWriteRetry(datFile_, stored.data(), stored.size());
  // A failed header write also leaves a nonzero lastIoResult_, which becomes the return value.
  if (lastIoResult_ != 0 || !WriteRecord(static_cast<int32_t>(records))) {
    Status = MsgBaseStatus::WriteError;
    return static_cast<uint16_t>(lastIoResult_);
  }
  // The new message is current: its number is the old record count plus one.
  current_ = static_cast<int32_t>(records + 1);
  found_ = true;
  Status = MsgBaseStatus::Ok;
  return 0;
}

// Writes only when n is the found current message and the last operation left Status Ok. record_
// must then hold message n's loaded record, whose untouched bytes survive the rewrite. The record
// is written at index n-1.
void THdrDatBase::RewriteHeader(int32_t n, const TMsgHeader& header) {
  TMsgBase::RewriteHeader(n, header);
  if (!open_ || !found_ || current_ != n || Status != MsgBaseStatus::Ok) return;
  MemToHeader(header);
  if (!WriteRecord(n - 1)) Status = MsgBaseStatus::WriteError;
}
