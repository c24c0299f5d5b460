/*
 * Keeps a JAM message base in four files derived from one path: headers (.jhr), texts (.jdt),
 * index (.jdx) and lastread records (.jlr). Reading goes from a message number through a cached
 * window of index entries to a header offset, then to the header with its subfields, which
 * LoadText turns back into kludge and trailer lines around the stored text. Every write takes a
 * lock on byte 0 of the header file, rereads the fixed header, writes texts and headers before
 * index entries, and writes the fixed header back in Unlock. With GatherAppends set, appends
 * collect in memory and Flush writes them as one batch, so most public calls flush first.
 */
#include "shared/msgbase/jam_base.h"

#include <algorithm>
#include <limits>

#include "platform/file_system.h"
#include "platform/os_error.h"
#include "shared/fileio/file_retry.h"
#include "shared/fileio/message_proc.h"
#include "shared/msgbase/mem_msg.h"
#include "support/znlib/zndate.h"
#include "support/znlib/znstring.h"

namespace {

// Attributes stored as they are; Scanned has no JAM bit and is kept as Sent.
constexpr TMsgAttr kWrittenAttrs =
    MsgAttr::Local | MsgAttr::InTransit | MsgAttr::Private | MsgAttr::Read | MsgAttr::Sent |
    MsgAttr::KillSent | MsgAttr::Hold | MsgAttr::Crash | MsgAttr::Immediate | MsgAttr::Direct |
    MsgAttr::FileRequest | MsgAttr::FileAttach | MsgAttr::TruncFile | MsgAttr::KillFile |
    MsgAttr::ReceiptReq | MsgAttr::ConfirmReq | MsgAttr::Orphan | MsgAttr::Deleted;
// Attributes a message read from the base gets.
constexpr TMsgAttr kReadAttrs =
    MsgAttr::Local | MsgAttr::InTransit | MsgAttr::Private | MsgAttr::Read | MsgAttr::Sent |
    MsgAttr::KillSent | MsgAttr::Hold | MsgAttr::Crash | MsgAttr::Direct | MsgAttr::FileRequest |
    MsgAttr::FileAttach | MsgAttr::ReceiptReq | MsgAttr::ConfirmReq | MsgAttr::Deleted;
// The type bits are cleared and set anew by FillJamHeader, so a rewritten header carries exactly
// the type of the memory header.
constexpr uint32_t kTypeAttrs = jam::Attr::TypeLocal | jam::Attr::TypeEcho | jam::Attr::TypeNet;

// Also the upper size per message that CheckBase accepts.
constexpr size_t kHeaderBufferSize = jam::kMsgHeaderSize + 4000;  // one read covers most headers
// The index cache reads 500 entries starting 30 before the one asked for, so stepping back a
// little stays cached: entry 100 loads entries 70 to 569.
constexpr int64_t kIndexWindow = 500;
constexpr int64_t kIndexLead = 30;
// GetLastRead reads the lastread file 100 records at a time.
constexpr size_t kLastReadBatch = 100;
// Kludge values are cut to 240 characters when they become text lines.
constexpr size_t kMaxKludgeValue = 240;
constexpr size_t kMaxStringField = 255;

// Strings shorter than max come back whole.
std::string Cut(std::string_view s, size_t max) { return std::string(s.substr(0, max)); }

// Numbers outside the int32 range are pinned to its ends: 3000000000 gives 2147483647.
int32_t ClampToInt32(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

uint32_t UnixNow() {
  zndate::TDateTime16 now{};
  zndate::GETACTDATETIME16(now);
  return static_cast<uint32_t>(zndate::DTTOUNIXDATE(now));
}

// One line of a text: [start, end) without its CR; next is the start of the
// line behind it.
struct TextLine {
  // start and end bound the visible line; next is where the caller continues.
  size_t start, end, next;
};

// The line starting at pos, which is before to.
TextLine LineAt(std::string_view text, size_t pos, size_t to) {
  // Without a CR before `to`, the line runs to `to`. For "ab\r\ncd" with pos 0 and to 6, cr is 2,
  // next moves past the LF to 4, giving {0,2,4}; from pos 4 there is no CR, giving {4,6,6}.
  size_t cr = text.find('\r', pos);
  if (cr == std::string_view::npos || cr >= to) cr = to;
  size_t next = cr < to ? cr + 1 : to;
  if (next < to && text[next] == '\n') ++next;
  return {pos, cr, next};
}

// A line as it is classified: the LF of a CR LF line end stays out.
std::string_view LineText(std::string_view text, const TextLine& l) {
  // LFs at the start of a line that LineAt did not skip are dropped so the line classifies by its
  // first real character.
  std::string_view s = text.substr(l.start, l.end - l.start);
  while (!s.empty() && s.front() == '\n') s.remove_prefix(1);
  return s;
}

bool IsTrailerLine(std::string_view line) {
  // Trailer lines are control lines and SEEN-BY lines; SplitText stores a final run of them as
  // subfields.
  return line.starts_with('\x01') || line.starts_with("SEEN-BY:");
}

// True when the control line (without its 0x01) has the given name, which
// must end there or be followed by a blank.
bool HasName(std::string_view line, std::string_view name) {
  // "INTL 1:2/3 ..." and a bare "INTL" match the name INTL; "INTLX" does not.
  return line.starts_with(name) && (line.size() == name.size() || line[name.size()] == ' ');
}

}  // namespace

// Close writes any gathered batch and releases the lock before the files go.
TJamBase::~TJamBase() { Close(); }

// The four file names all derive from the base path; only the lastread file is not held open.
void TJamBase::SetPath(const std::string& path) {
  TMsgBase::SetPath(path);
  hdrPath_ = Path + ".jhr";
  txtPath_ = Path + ".jdt";
  idxPath_ = Path + ".jdx";
  lrdPath_ = Path + ".jlr";
}

// Sets Status and returns it, so error paths can report and return in one statement.
uint16_t TJamBase::Fail(uint16_t status) {
  Status = status;
  return status;
}

// ---------------------------------------------------------------------------
// Opening, creating, closing

bool TJamBase::ReadFixedHeader() {
  // Leaves fixed_ unchanged unless the whole fixed header is read and decodes; Lock uses it to
  // pick up counters other writers changed.
  std::vector<uint8_t> buf(jam::kFixedHeaderSize);
  size_t done = 0;
  lastIoError_ = fileutil::ReadAtRetry(hdr_, 0, buf.data(), buf.size(), done);
  if (lastIoError_ != 0 || done < buf.size()) return false;
  bytes::Reader r(buf);
  jam::FixedHeader h;
  if (jam::DecodeFixedHeader(r, h) != jam::DecodeResult::kOk) return false;
  fixed_ = h;
  return true;
}

// Touches neither open_ nor locked_; callers adjust those themselves.
void TJamBase::CloseFiles() {
  hdr_.Close();
  txt_.Close();
  idx_.Close();
}

uint16_t TJamBase::Open() {
  // An already open base returns Ok without changing Status.
  if (open_) return MsgBaseStatus::Ok;
  if (OpenFiles() == MsgBaseStatus::Ok) ClearCurrentHeader();
  return Status;
}

uint16_t TJamBase::OpenFiles() {
  // Preset so each early failure below reports OpenFailed.
  Status = MsgBaseStatus::OpenFailed;
  // All three files are opened read-write; if any fails, the ones already opened are closed again.
  if (hdr_.Open(hdrPath_, platform::OpenMode::kReadWrite) != 0 ||
      txt_.Open(txtPath_, platform::OpenMode::kReadWrite) != 0 ||
      idx_.Open(idxPath_, platform::OpenMode::kReadWrite) != 0) {
    CloseFiles();
    return Status;
  }
  std::vector<uint8_t> buf(jam::kFixedHeaderSize);
  size_t done = 0;
  if (fileutil::ReadAtRetry(hdr_, 0, buf.data(), buf.size(), done) != 0 || done < buf.size()) {
    CloseFiles();
    return Status;
  }
  bytes::Reader r(buf);
  // A fixed header that does not decode gives BadFormat rather than OpenFailed.
  if (jam::DecodeFixedHeader(r, fixed_) != jam::DecodeResult::kOk) {
    CloseFiles();
    return Fail(MsgBaseStatus::BadFormat);
  }
  open_ = true;
  // A fresh open starts before the first message, and the cache is dropped because the files may
  // differ from those last read.
  current_ = 0;
  DropIndexCache();
  indexError_ = false;
  return Fail(MsgBaseStatus::Ok);
}

uint16_t TJamBase::Close() {
  // Closing a closed base returns 0.
  if (!open_) return 0;
  // Flush runs first so a gathered batch is written while the files are still open.
  const uint16_t flushed = Flush();
  if (locked_) {
    fileutil::UnlockRegion(hdr_, 0, 1);
    locked_ = false;
  }
  int result = 0;
  for (platform::File* f : {&hdr_, &txt_, &idx_}) {
    int rc = f->Close();
    // The first nonzero close result is kept.
    if (result == 0) result = rc;
  }
  open_ = false;
  DropIndexCache();
  lastIoError_ = result;
  // A failed flush is reported ahead of any close error.
  return flushed != MsgBaseStatus::Ok ? flushed : static_cast<uint16_t>(result);
}

// Writes an empty base with a fresh creation date and reopens it; any step failing gives
// CreateFailed.
uint16_t TJamBase::Create(uint16_t maxMsgs, uint16_t keepDays) {
  Close();
  if (TMsgBase::Create(maxMsgs, keepDays) != 0) return Fail(MsgBaseStatus::CreateFailed);
  fixed_ = jam::FixedHeader{};
  fixed_.DateCreated = UnixNow();
  bytes::Writer w(jam::kFixedHeaderSize);
  jam::EncodeFixedHeader(fixed_, w);
  const std::string header(w.data().begin(), w.data().end());
  // The header goes last: a base counts as there once its header is, so a
  // run killed half-way through leaves files the next run creates again,
  // not a header without texts or index that no run can open.
  if (platform::WriteWholeFile(lrdPath_, "") != 0 || platform::WriteWholeFile(txtPath_, "") != 0 ||
      platform::WriteWholeFile(idxPath_, "") != 0 || platform::WriteWholeFile(hdrPath_, header) != 0) {
    return Fail(MsgBaseStatus::CreateFailed);
  }
  if (Open() != 0) return Fail(MsgBaseStatus::CreateFailed);
  return Status;
}

uint16_t TJamBase::EraseBase() {
  uint16_t result = Close();
  // A file that is already gone is not an error; the first other failure, including one from
  // Close, is returned.
  for (const std::string* name : {&hdrPath_, &txtPath_, &idxPath_, &lrdPath_}) {
    int rc = platform::RemoveFile(*name);
    if (result == 0 && rc != 0 && rc != platform::kOsFileNotFound) result = static_cast<uint16_t>(rc);
  }
  return result;
}

bool TJamBase::Exists() {
  // A header file shorter than the fixed header counts as no base.
  return platform::FileSize(hdrPath_) >= static_cast<int64_t>(jam::kFixedHeaderSize);
}

// Returns 0 when sizes look plausible, 1 when the header file size is outside the expected range,
// 2 when the files cannot be read or the index holds fewer entries than active messages. The
// header file is opened separately for reading, so the check works on a closed base.
uint16_t TJamBase::CheckBase() {
  Flush();
  const int64_t hdrSize = platform::FileSize(hdrPath_);
  const int64_t idxSize = platform::FileSize(idxPath_);
  if (hdrSize < 0 || idxSize < 0) return 2;
  platform::File f;
  std::vector<uint8_t> buf(jam::kFixedHeaderSize);
  size_t done = 0;
  jam::FixedHeader h;
  if (f.Open(hdrPath_, platform::OpenMode::kRead) != 0 ||
      fileutil::ReadAtRetry(f, 0, buf.data(), buf.size(), done) != 0) {
    return 2;
  }
  bytes::Reader r(buf.data(), done);
  if (jam::DecodeFixedHeader(r, h) != jam::DecodeResult::kOk) return 2;
  // Each index entry stands for one number, deleted or not, so there can be no fewer entries than
  // active messages.
  const int64_t entries = idxSize / static_cast<int64_t>(jam::kIndexEntrySize);
  if (entries < static_cast<int64_t>(h.ActiveMsgs)) return 2;
  // With 10 entries, the header file must lie between the fixed header plus 10 message headers and
  // the fixed header plus 10 times (message header + 4000).
  const int64_t low = jam::kFixedHeaderSize + jam::kMsgHeaderSize * entries;
  const int64_t high = jam::kFixedHeaderSize + static_cast<int64_t>(kHeaderBufferSize) * entries;
  if (hdrSize < low || hdrSize > high) return 1;
  return 0;
}

// ---------------------------------------------------------------------------
// Numbers, index and positioning

int64_t TJamBase::IndexEntryCount() const {
  // A closed base or an unknown size counts as no entries; a partial trailing entry is ignored.
  if (!open_) return 0;
  const int64_t size = idx_.Size();
  return size < 0 ? 0 : size / static_cast<int64_t>(jam::kIndexEntrySize);
}

int32_t TJamBase::HighMsgNum() {
  // Flush first so gathered messages count.
  Flush();
  return ClampToInt32(HighNumber());
}

int32_t TJamBase::LowMsgNum() { return ClampToInt32(LowNumber()); }

int32_t TJamBase::MsgCount() {
  Flush();
  return ClampToInt32(fixed_.ActiveMsgs);
}

uint16_t TJamBase::GetBoard() { return 0; }

MsgBaseType TJamBase::BaseType() { return MsgBaseType::Jam; }

int32_t TJamBase::CurrentMsgNum() { return ClampToInt32(current_); }

// Gives an empty entry when n lies below LowNumber, the base is closed, the index cannot be read,
// or n lies behind the last entry. A read error also sets indexError_, which stops the seek loops
// and makes Found false.
jam::IndexEntry TJamBase::IndexEntryOf(int64_t n) {
  const int64_t entry = n - LowNumber();
  if (entry < 0 || !open_) return jam::IndexEntry{};
  if (entry >= cacheFirst_ && entry < cacheFirst_ + static_cast<int64_t>(cache_.size())) {
    return cache_[entry - cacheFirst_];
  }
  cache_.clear();
  // For n = LowNumber() + 100, entry is 100 and the window starts at entry 70.
  cacheFirst_ = std::max<int64_t>(0, entry - kIndexLead);
  std::vector<uint8_t> buf(kIndexWindow * jam::kIndexEntrySize);
  size_t done = 0;
  lastIoError_ = fileutil::ReadAtRetry(idx_, cacheFirst_ * jam::kIndexEntrySize, buf.data(), buf.size(), done);
  indexError_ = lastIoError_ != 0;
  if (indexError_) return jam::IndexEntry{};
  // A read that ends at the end of the file may be short; a trailing part of an entry is not
  // decoded.
  bytes::Reader r(buf.data(), done - done % jam::kIndexEntrySize);
  while (r.remaining() > 0) cache_.push_back(jam::DecodeIndexEntry(r));
  if (entry - cacheFirst_ < static_cast<int64_t>(cache_.size())) return cache_[entry - cacheFirst_];
  return jam::IndexEntry{};
}

void TJamBase::SeekMsg(int32_t n) {
  Flush();
  // Starts one before n, but not below LowNumber() - 1, and steps forward, so a deleted n lands on
  // the next present message.
  current_ = std::max<int64_t>(static_cast<int64_t>(n) - 1, LowNumber() - 1);
  SeekNext();
}

void TJamBase::SeekNext() {
  Flush();
  const int64_t high = HighNumber();
  // Already past the end: stays there.
  if (current_ > high) return;
  ++current_;
  while (current_ <= high && IndexEntryOf(current_).Missing() && !indexError_) ++current_;
}

void TJamBase::SeekPrev() {
  Flush();
  const int64_t low = LowNumber();
  if (current_ < low) return;
  --current_;
  while (current_ >= low && IndexEntryOf(current_).Missing() && !indexError_) --current_;
}

bool TJamBase::Found() {
  // Reached through the seek calls, a number in range without index error has a present entry,
  // since the loops stop only on one.
  return open_ && !indexError_ && current_ >= LowNumber() && current_ <= HighNumber();
}

// ---------------------------------------------------------------------------
// Reading

void TJamBase::ClearCurrentHeader() {
  header_ = jam::MsgHeader{};
  // kNoOffset marks that no message is loaded; RewriteHeader and DeleteMsg check it.
  headerOffset_ = jam::kNoOffset;
  subfields_.clear();
  fromName_.clear();
  toName_.clear();
  subject_.clear();
  origAddr_ = NullAddr;
  destAddr_ = NullAddr;
}

// Leaves buf sized exactly to header plus subfields. Sets Status to ReadError on short or failed
// reads and to BadFormat on a bad signature.
bool TJamBase::ReadStoredHeader(uint32_t offset, jam::MsgHeader& h, std::vector<uint8_t>& buf) {
  buf.resize(kHeaderBufferSize);
  size_t done = 0;
  lastIoError_ = fileutil::ReadAtRetry(hdr_, offset, buf.data(), buf.size(), done);
  if (lastIoError_ != 0 || done < jam::kMsgHeaderSize) {
    Fail(MsgBaseStatus::ReadError);
    return false;
  }
  bytes::Reader head(buf.data(), done);
  // Only a bad signature is rejected here; other decode results pass on to the size checks.
  if (jam::DecodeMsgHeader(head, h) == jam::DecodeResult::kBadSignature) {
    Fail(MsgBaseStatus::BadFormat);
    return false;
  }
  if (h.SubfieldLen > jam::kMaxSubfieldLen) {
    Fail(MsgBaseStatus::ReadError);
    return false;
  }
  const size_t need = jam::kMsgHeaderSize + h.SubfieldLen;
  // When the first read filled the buffer but the subfields go on, the rest is read behind it:
  // SubfieldLen 6000 needs about 2000 bytes more. A read that came back short means the file ended
  // early and fails below.
  if (done < need && done == buf.size()) {
    // Subfields beyond the usual buffer: read the rest behind what we have.
    buf.resize(need);
    size_t more = 0;
    lastIoError_ = fileutil::ReadAtRetry(hdr_, offset + done, buf.data() + done, need - done, more);
    done += more;
  }
  if (lastIoError_ != 0 || done < need) {
    Fail(MsgBaseStatus::ReadError);
    return false;
  }
  buf.resize(need);
  return true;
}

void TJamBase::LoadCurrentHeader() {
  // Cleared first, so after any failure the fields are empty and headerOffset_ stays kNoOffset.
  ClearCurrentHeader();
  if (!Found()) return;
  const jam::IndexEntry entry = IndexEntryOf(current_);
  if (entry.Missing()) return;

  jam::MsgHeader h;
  std::vector<uint8_t> buf;
  if (!ReadStoredHeader(entry.HeaderOffset, h, buf)) return;
  header_ = h;
  headerOffset_ = entry.HeaderOffset;
  bytes::Reader block(buf.data() + jam::kMsgHeaderSize, h.SubfieldLen);
  jam::DecodeSubfields(block, subfields_);

  // A later subfield of the same kind replaces an earlier one. An attached or requested file name
  // replaces the subject only when the matching attribute is set.
  for (const jam::SubfieldEntry& sf : subfields_) {
    switch (sf.Id) {
      case jam::Subfield::OAddress:
        // Addresses are cut to 128 characters before parsing, with NullAddr as the default.
        znstring::PARSEADDR(Cut(sf.Data, 128), NullAddr, origAddr_);
        break;
      case jam::Subfield::DAddress:
        znstring::PARSEADDR(Cut(sf.Data, 128), NullAddr, destAddr_);
        break;
      case jam::Subfield::SenderName: fromName_ = Cut(sf.Data, kMaxStringField); break;
      case jam::Subfield::ReceiverName: toName_ = Cut(sf.Data, kMaxStringField); break;
      case jam::Subfield::Subject: subject_ = Cut(sf.Data, kMaxStringField); break;
      case jam::Subfield::EnclosedFile:
        if (header_.Attribute & MsgAttr::FileAttach) subject_ = Cut(sf.Data, 100);
        break;
      case jam::Subfield::EnclosedFreq:
        if (header_.Attribute & MsgAttr::FileRequest) subject_ = Cut(sf.Data, 100);
        break;
      default: break;  // control lines: LoadText
    }
  }
}

void TJamBase::HeaderToMem(TMsgHeader& header) {
  header.OrigAddr = origAddr_;
  header.DestAddr = destAddr_;
  header.FromName = fromName_;
  header.ToName = toName_;
  header.Subject = subject_;
  zndate::UNIXTODT(static_cast<int32_t>(header_.DateWritten), header.DateWritten);
  zndate::UNIXTODT(static_cast<int32_t>(header_.DateProcessed), header.DateArrived);
  header.ReplyTo = static_cast<int32_t>(header_.ReplyTo);
  header.FirstReply = static_cast<int32_t>(header_.Reply1st);
  // An echo bit wins over a net bit; neither gives a local message.
  if (header_.Attribute & jam::Attr::TypeEcho)
    header.MsgType = MsgType::Echomail;
  else if (header_.Attribute & jam::Attr::TypeNet)
    header.MsgType = MsgType::Netmail;
  else
    header.MsgType = MsgType::Local;
  header.Attr = header_.Attribute & kReadAttrs;
  // Sent also reads as Scanned, the other half of FillJamHeader storing Scanned as Sent.
  if (header_.Attribute & MsgAttr::Sent) header.Attr |= MsgAttr::Scanned;
}

void TJamBase::SubfieldsToKludges(TMemMsg& msg) {
  auto put = [&msg](std::string_view name, std::string_view value) {
    std::string line(name);
    // A subfield with no data becomes the bare name.
    if (!value.empty()) line += ' ' + Cut(value, kMaxKludgeValue);
    msg.GotoBody();
    msg.InsertLine(line);
  };
  for (const jam::SubfieldEntry& sf : subfields_) {
    switch (sf.Id) {
      case jam::Subfield::MsgId: put("\x01MSGID:", sf.Data); break;
      case jam::Subfield::ReplyId: put("\x01REPLY:", sf.Data); break;
      case jam::Subfield::Pid: put("\x01PID:", sf.Data); break;
      // The literal is split because "\x01FLAGS" would read \x01F as one hex escape.
      case jam::Subfield::Flags: put("\x01" "FLAGS", sf.Data); break;
      case jam::Subfield::TzUtcInfo: put("\x01TZUTC:", sf.Data); break;
      case jam::Subfield::FtsKludge: {
        // The name ends with its colon, or before the blank when a blank
        // comes first ("Via 2:240/1 ..." keeps its address whole).
        const std::string_view data = sf.Data;
        // "Via 2:240/1 ..." has its blank at 3 before the colon at 5, so the name is "Via"; "TID:
        // abc" has its colon first and the name "TID:"; data with neither becomes a name alone.
        const size_t colon = data.find(':');
        const size_t blank = data.find(' ');
        size_t nameEnd = data.size();
        if (colon != std::string_view::npos && (blank == std::string_view::npos || colon < blank))
          nameEnd = colon + 1;
        else if (blank != std::string_view::npos)
          nameEnd = blank;
        std::string name(1, '\x01');
        name.append(data.substr(0, nameEnd));
        put(name, znstring::TRIM(data.substr(nameEnd)));
        break;
      }
      default: break;
    }
  }
}

void TJamBase::LoadText(TMemMsg& msg) {
  // Without a buffer nothing is loaded, not even the kludges.
  if (!msg.HasBuffer()) return;
  SubfieldsToKludges(msg);
  const size_t pos = msg.TextEnd();
  const size_t last = static_cast<size_t>(msg.BufSize()) - 1;
  // One byte of the buffer is kept spare: with BufSize 1000 and the text starting at 200, at most
  // 799 of the stored bytes are read.
  const size_t want = std::min<size_t>(header_.TextLength, last > pos ? last - pos : 0);
  size_t done = 0;
  if (want > 0) {
    lastIoError_ = fileutil::ReadAtRetry(txt_, header_.TextOffset, msg.Text() + pos, want, done);
    // On a read error the text stays empty and Status becomes ReadError.
    if (lastIoError_ != 0) {
      Fail(MsgBaseStatus::ReadError);
      done = 0;
    }
  }
  msg.SetTextEnd(pos + done);
  // Kludge parsing fills in addresses whose zone the address subfields left at 0.
  if (msg.Header.OrigAddr.Zone == 0 || msg.Header.DestAddr.Zone == 0) msg.ParseKludges(true);
  for (const jam::SubfieldEntry& sf : subfields_) {
    const std::string value = Cut(sf.Data, kMaxKludgeValue);
    switch (sf.Id) {
      // Via, SEEN-BY and PATH subfields become trailer lines again, the reverse of SplitText.
      case jam::Subfield::Trace: msg.AppendLine("\x01Via " + value); break;
      case jam::Subfield::SeenBy2D: msg.AppendLine("SEEN-BY: " + value); break;
      case jam::Subfield::Path2D: msg.AppendLine("\x01PATH: " + value); break;
      default: break;
    }
  }
  msg.SetCursor(0);
}

int32_t TJamBase::GetReplyTo() { return static_cast<int32_t>(header_.ReplyTo); }
int32_t TJamBase::GetFirstReply() { return static_cast<int32_t>(header_.Reply1st); }
int32_t TJamBase::GetNextReply() { return static_cast<int32_t>(header_.ReplyNext); }
// Changes only the header held in memory.
void TJamBase::SetNextReply(int32_t n) { header_.ReplyNext = static_cast<uint32_t>(n); }

bool TJamBase::HasReceiptReq() const { return header_.Attribute & MsgAttr::ReceiptReq; }
bool TJamBase::HasConfirmReq() const { return header_.Attribute & MsgAttr::ConfirmReq; }
bool TJamBase::HasFileRequest() const { return header_.Attribute & MsgAttr::FileRequest; }

// ---------------------------------------------------------------------------
// Writing

bool TJamBase::FilesAtPaths() {
  // Checks that each open file is still the one at its path, recording into lockedSizes_ the sizes
  // that Flush takes as where the files end.
  return hdr_.IsAtPath(hdr_.Path(), lockedSizes_.hdr) && txt_.IsAtPath(txt_.Path(), lockedSizes_.txt) &&
         idx_.IsAtPath(idx_.Path(), lockedSizes_.idx);
}

// Locks byte 0 of the header file, then rereads the fixed header so counters from other writers
// are current. Any failure releases the lock and sets Status to Locked.
bool TJamBase::Lock() {
  reopenedAfterReplace_ = false;
  if (!open_ || fileutil::LockRegionRetry(hdr_, 0, 1) != 0) {
    Fail(MsgBaseStatus::Locked);
    return false;
  }
  if (!FilesAtPaths()) {
    // Whatever went into these files now would vanish with them.
    fileutil::UnlockRegion(hdr_, 0, 1);
    CloseFiles();
    open_ = false;
    // The header of a message being appended stays for the next lock.
    reopenedAfterReplace_ = OpenFiles() == MsgBaseStatus::Ok;
    Fail(MsgBaseStatus::Locked);
    return false;
  }
  locked_ = true;
  if (!ReadFixedHeader()) {
    fileutil::UnlockRegion(hdr_, 0, 1);
    locked_ = false;
    Fail(MsgBaseStatus::Locked);
    return false;
  }
  return true;
}

// The lock is released even when writing the fixed header failed; the result only reports that
// write.
bool TJamBase::Unlock() {
  bytes::Writer w(jam::kFixedHeaderSize);
  jam::EncodeFixedHeader(fixed_, w);
  lastIoError_ = fileutil::WriteAtRetry(hdr_, 0, w.data());
  fileutil::UnlockRegion(hdr_, 0, 1);
  locked_ = false;
  return lastIoError_ == 0;
}

void TJamBase::FillJamHeader(const TMsgHeader& header) {
  header_.Revision = 1;
  header_.ReservedWord = 0;
  header_.Attribute2 = 0;
  // Scanned has no stored bit of its own and goes in as Sent.
  uint32_t attr = header.Attr & kWrittenAttrs;
  if (header.Attr & MsgAttr::Scanned) attr |= MsgAttr::Sent;
  switch (header.MsgType) {
    case MsgType::Echomail: attr |= jam::Attr::TypeEcho; break;
    case MsgType::Netmail: attr |= jam::Attr::TypeNet; break;
    default: attr |= jam::Attr::TypeLocal; break;
  }
  // Bits a message read from here never carries (set by other programs)
  // survive a rewrite.
  header_.Attribute = (header_.Attribute & ~(kReadAttrs | kTypeAttrs)) | attr;
  header_.DateWritten = static_cast<uint32_t>(zndate::DTTOUNIXDATE(header.DateWritten));
  header_.DateReceived = 0;
  header_.DateProcessed = static_cast<uint32_t>(zndate::DTTOUNIXDATE(header.DateArrived));
  header_.ReplyTo = static_cast<uint32_t>(header.ReplyTo);
  // The next-reply link belongs to the chain of this message's siblings and
  // is not the header's to change.
  header_.Reply1st = static_cast<uint32_t>(header.FirstReply);
}

// Also resets the new subfield block and the count of dropped subfields.
void TJamBase::MemToHeader(const TMsgHeader& header) {
  // A new message starts from a clean header, never from the one read last.
  header_ = jam::MsgHeader{};
  newSubfields_.clear();
  subfieldsCut_ = 0;
  FillJamHeader(header);
}

void TJamBase::AddSubfield(uint16_t id, std::string_view data) {
  // A subfield that would take the block past kMaxSubfieldLen is dropped and counted; a smaller
  // one after it may still fit.
  if (newSubfields_.size() + jam::kSubfieldHeadSize + data.size() > jam::kMaxSubfieldLen) {
    ++subfieldsCut_;
    return;
  }
  jam::EncodeSubfield(id, data, newSubfields_);
}

void TJamBase::AddStdSubfields(const TMsgHeader& header) {
  if (!(header.OrigAddr == NullAddr))
    AddSubfield(jam::Subfield::OAddress, znstring::ADDRTOADDRSTR(header.OrigAddr));
  if (!(header.DestAddr == NullAddr))
    AddSubfield(jam::Subfield::DAddress, znstring::ADDRTOADDRSTR(header.DestAddr));
  if (!header.FromName.empty()) AddSubfield(jam::Subfield::SenderName, header.FromName);
  if (!header.ToName.empty()) AddSubfield(jam::Subfield::ReceiverName, header.ToName);
  // The subject goes in as an attached file name, a requested file name or a subject, in that
  // order of preference, matching how LoadCurrentHeader maps them back.
  if (!header.Subject.empty()) {
    uint16_t id = jam::Subfield::Subject;
    if (header.Attr & MsgAttr::FileAttach)
      id = jam::Subfield::EnclosedFile;
    else if (header.Attr & MsgAttr::FileRequest)
      id = jam::Subfield::EnclosedFreq;
    AddSubfield(id, header.Subject);
  }
}

// Lines before the body become subfields, as does the final run of control and SEEN-BY lines; the
// text between is handed out as [textStart, textEnd). The cursor is restored after finding the
// body.
void TJamBase::SplitText(TMemMsg& msg, size_t& textStart, size_t& textEnd) {
  const std::string_view text = msg.TextView();
  const size_t saved = msg.Cursor();
  textStart = msg.GotoBody();
  msg.SetCursor(saved);

  auto toSubfield = [this](std::string_view line) {
    if (line.starts_with("SEEN-BY:")) {
      AddSubfield(jam::Subfield::SeenBy2D, znstring::TRIM(line.substr(8)));
      return;
    }
    if (!line.starts_with('\x01')) return;
    line.remove_prefix(1);
    if (line.starts_with("PID:")) {
      // PID is cut to 40 characters, MSGID and REPLY to 100; the last two also set the CRCs kept
      // in the header.
      AddSubfield(jam::Subfield::Pid, Cut(znstring::TRIM(line.substr(4)), 40));
    } else if (line.starts_with("MSGID:")) {
      const std::string value = Cut(znstring::TRIM(line.substr(6)), 100);
      header_.MsgIdCrc = jam::NameCrc(value);
      AddSubfield(jam::Subfield::MsgId, value);
    } else if (line.starts_with("REPLY:")) {
      const std::string value = Cut(znstring::TRIM(line.substr(6)), 100);
      header_.ReplyCrc = jam::NameCrc(value);
      AddSubfield(jam::Subfield::ReplyId, value);
    } else if (line.starts_with("PATH:")) {
      AddSubfield(jam::Subfield::Path2D, znstring::TRIM(line.substr(5)));
    } else if (HasName(line, "INTL") || HasName(line, "TOPT") || HasName(line, "FMPT")) {
      // The address subfields carry zones and points.
    } else {
      AddSubfield(jam::Subfield::FtsKludge, znstring::TRIM(line));
    }
  };

  for (size_t pos = 0; pos < textStart;) {
    const TextLine l = LineAt(text, pos, textStart);
    toSubfield(LineText(text, l));
    pos = l.next;
  }

  // The trailing run of control and SEEN-BY lines is stored as subfields.
  textEnd = text.size();
  // Each ordinary line resets textEnd to the end, and the first trailer line of a run sets it to
  // its start. For "Hello\r\x01Via x\rSEEN-BY: 1/2\r", textEnd ends at the start of the Via line,
  // leaving "Hello\r" as text.
  for (size_t pos = textStart; pos < text.size();) {
    const TextLine l = LineAt(text, pos, text.size());
    const bool trailer = IsTrailerLine(LineText(text, l));
    if (!trailer) textEnd = text.size();
    else if (textEnd == text.size()) textEnd = l.start;
    pos = l.next;
  }
  for (size_t pos = textEnd; pos < text.size();) {
    const TextLine l = LineAt(text, pos, text.size());
    toSubfield(LineText(text, l));
    pos = l.next;
  }
}

// Writes only the fixed part; the stored subfields stay as they are, so SubfieldLen must match
// them.
bool TJamBase::WriteMsgHeaderAt(uint32_t offset) {
  bytes::Writer w(jam::kMsgHeaderSize);
  jam::EncodeMsgHeader(header_, w);
  lastIoError_ = fileutil::WriteAtRetry(hdr_, offset, w.data());
  return lastIoError_ == 0;
}

bool TJamBase::WriteIndexEntry(int64_t n, const jam::IndexEntry& entry) {
  bytes::Writer w(jam::kIndexEntrySize);
  jam::EncodeIndexEntry(entry, w);
  const int64_t pos = (n - LowNumber()) * static_cast<int64_t>(jam::kIndexEntrySize);
  lastIoError_ = fileutil::WriteAtRetry(idx_, pos, w.data());
  // The cache is dropped even when the write failed.
  DropIndexCache();
  return lastIoError_ == 0;
}

uint16_t TJamBase::AppendMsg(TMemMsg& msg) {
  if (!open_ && Open() != 0) return Fail(MsgBaseStatus::WriteError);
  Status = MsgBaseStatus::Ok;
  MemToHeader(msg.Header);
  AddStdSubfields(msg.Header);
  size_t textStart = 0, textEnd = 0;
  SplitText(msg, textStart, textEnd);
  // A warning through MessageProc reports how many kludges were left out.
  if (subfieldsCut_ > 0)
    MessageProc(-1, "JAM " + Path + ": " + std::to_string(subfieldsCut_) +
                        " Kludges passen nicht in den Header, die Nachricht wird ohne sie gespeichert",
                2);
  // A deleted message is still stored, but its index entry stays empty.
  const bool deleted = msg.Header.Attr & MsgAttr::Deleted;
  return AppendPrepared(msg.TextView().substr(textStart, textEnd - textStart), jam::NameCrc(msg.Header.ToName),
                        deleted);
}

// Sets the lengths, then either gathers the message or writes it at once under the lock. The
// number is HighNumber() + 1 read after locking, and the offsets are the current file ends.
uint16_t TJamBase::AppendPrepared(std::string_view text, uint32_t toCrc, bool deleted) {
  header_.SubfieldLen = static_cast<uint32_t>(newSubfields_.size());
  header_.TextLength = static_cast<uint32_t>(text.size());
  if (GatherAppends) return GatherMsg(text, toCrc, deleted);
  // A pending batch is written first so numbers and offsets stay in order.
  if (Flush() != MsgBaseStatus::Ok) return Status;

  if (!LockAppending()) return Status;
  const int64_t number = HighNumber() + 1;
  const int64_t textOffset = txt_.Size();
  const int64_t headerOffset = hdr_.Size();
  // Offsets are 32 bits, and a header offset with the top bit set would read
  // as a deleted message.
  const bool fits = textOffset >= 0 && headerOffset >= 0 &&
                    textOffset + header_.TextLength <= 0xFFFFFFFFLL &&
                    headerOffset + jam::kMsgHeaderSize + header_.SubfieldLen <= 0x7FFFFFFFLL &&
                    number > 0 && number <= std::numeric_limits<int32_t>::max();
  bool ok = fits;
  if (ok) {
    header_.TextOffset = static_cast<uint32_t>(textOffset);
    header_.MessageNumber = static_cast<uint32_t>(number);
    // Text and header first, the index entry last: until the entry is there,
    // no reader sees the message, so a failure leaves only unused bytes.
    if (header_.TextLength > 0) {
      lastIoError_ = fileutil::WriteAtRetry(txt_, textOffset, text.data(), header_.TextLength);
      ok = lastIoError_ == 0;
    }
  }
  if (ok) {
    bytes::Writer w(jam::kMsgHeaderSize + header_.SubfieldLen);
    jam::EncodeMsgHeader(header_, w);
    w.raw(newSubfields_.data().data(), newSubfields_.size());
    lastIoError_ = fileutil::WriteAtRetry(hdr_, headerOffset, w.data());
    ok = lastIoError_ == 0;
  }
  if (ok) {
    jam::IndexEntry entry;
    if (!deleted) {
      entry.ToCrc = toCrc;
      entry.HeaderOffset = static_cast<uint32_t>(headerOffset);
    }
    ok = WriteIndexEntry(number, entry);
  }
  // Counters change only after all writes succeeded; on failure the lock is dropped without
  // writing the fixed header, so the stored counters stay unchanged.
  if (ok) {
    if (!deleted) ++fixed_.ActiveMsgs;
    ++fixed_.ModCounter;
    current_ = number;
    headerOffset_ = static_cast<uint32_t>(headerOffset);
    ok = Unlock();
  } else {
    fileutil::UnlockRegion(hdr_, 0, 1);
    locked_ = false;
  }
  return Fail(ok ? MsgBaseStatus::Ok : MsgBaseStatus::WriteError);
}

// Subfields and texts of all gathered messages go into shared vectors; each message keeps where
// its subfields start. Numbers and offsets are assigned only in Flush.
uint16_t TJamBase::GatherMsg(std::string_view text, uint32_t toCrc, bool deleted) {
  // The lock is taken with the first message of a batch and kept until it
  // is written: a base another program holds refuses the message at once.
  if (gathered_.empty() && !locked_ && !LockAppending()) return Status;
  GatheredMsg g;
  g.header = header_;
  g.subfieldsAt = gatheredSubfields_.size();
  g.toCrc = toCrc;
  g.deleted = deleted;
  const std::vector<uint8_t>& subfields = newSubfields_.data();
  gatheredSubfields_.insert(gatheredSubfields_.end(), subfields.begin(), subfields.end());
  // As bytes, so the text is copied whole rather than char by char.
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  gatheredText_.insert(gatheredText_.end(), bytes, bytes + text.size());
  gathered_.push_back(g);
  return Fail(MsgBaseStatus::Ok);
}

uint16_t TJamBase::Flush() {
  if (gathered_.empty()) return MsgBaseStatus::Ok;
  // Whatever happens, the batch is written at most once.
  const std::vector<GatheredMsg> batch = std::move(gathered_);
  const std::vector<uint8_t> subfields = std::move(gatheredSubfields_);
  const std::vector<uint8_t> text = std::move(gatheredText_);
  // Clearing after the move leaves the moved-from vectors in a known empty state.
  gathered_.clear();
  gatheredSubfields_.clear();
  gatheredText_.clear();
  // A batch whose lock cannot be taken is lost, reported as WriteError.
  if (!open_ || (!locked_ && !LockAppending())) return Fail(MsgBaseStatus::WriteError);

  // The batch is the first write under this lock: the files end where the
  // lock found them.
  const int64_t first = lockedSizes_.idx / static_cast<int64_t>(jam::kIndexEntrySize) + LowNumber();
  const int64_t textStart = lockedSizes_.txt;
  const int64_t headerStart = lockedSizes_.hdr;
  bytes::Writer headers(subfields.size() + batch.size() * jam::kMsgHeaderSize);
  bytes::Writer index(batch.size() * jam::kIndexEntrySize);
  int64_t textOffset = textStart, headerOffset = headerStart;
  uint32_t active = 0;
  // Offsets are 32 bits, and a header offset with the top bit set would read
  // as a deleted message.
  bool ok = textStart >= 0 && headerStart >= 0 && first > 0 &&
            first + static_cast<int64_t>(batch.size()) - 1 <= std::numeric_limits<int32_t>::max();
  for (size_t i = 0; ok && i < batch.size(); ++i) {
    jam::MsgHeader h = batch[i].header;
    // A message that goes past the limits ends the loop; the writes below are then skipped.
    ok = textOffset + h.TextLength <= 0xFFFFFFFFLL &&
         headerOffset + jam::kMsgHeaderSize + h.SubfieldLen <= 0x7FFFFFFFLL;
    h.TextOffset = static_cast<uint32_t>(textOffset);
    h.MessageNumber = static_cast<uint32_t>(first + static_cast<int64_t>(i));
    jam::EncodeMsgHeader(h, headers);
    headers.raw(subfields.data() + batch[i].subfieldsAt, h.SubfieldLen);
    jam::IndexEntry entry;
    if (!batch[i].deleted) {
      entry.ToCrc = batch[i].toCrc;
      entry.HeaderOffset = static_cast<uint32_t>(headerOffset);
      ++active;
    }
    jam::EncodeIndexEntry(entry, index);
    textOffset += h.TextLength;
    headerOffset += jam::kMsgHeaderSize + h.SubfieldLen;
  }
  // Texts and headers first, the index entries last: until they are there,
  // no reader sees the messages, so a failure leaves only unused bytes.
  if (ok) lastIoError_ = fileutil::WriteAtRetry(txt_, textStart, text);
  ok = ok && lastIoError_ == 0;
  if (ok) lastIoError_ = fileutil::WriteAtRetry(hdr_, headerStart, headers.data());
  ok = ok && lastIoError_ == 0;
  if (ok) {
    const int64_t indexAt = (first - LowNumber()) * static_cast<int64_t>(jam::kIndexEntrySize);
    lastIoError_ = fileutil::WriteAtRetry(idx_, indexAt, index.data());
    DropIndexCache();
    ok = lastIoError_ == 0;
    // Entries written before the failure would show messages the caller
    // takes for lost: the index goes back to where it was.
    if (!ok) idx_.Truncate(indexAt);
  }
  if (ok) {
    fixed_.ActiveMsgs += active;
    // Each gathered message counts as one change, deleted ones included.
    fixed_.ModCounter += static_cast<uint32_t>(batch.size());
    ok = Unlock();
  } else {
    fileutil::UnlockRegion(hdr_, 0, 1);
    locked_ = false;
  }
  return Fail(ok ? MsgBaseStatus::Ok : MsgBaseStatus::WriteError);
}

// Only the fixed part of the stored header changes; names, addresses and subject live in subfields
// and stay as stored.
void TJamBase::RewriteHeader(int32_t n, const TMsgHeader& header) {
  SeekMsg(n);
  // Only message n itself: the next one behind a deleted n is not its to change.
  if (!Found() || current_ != n) return;
  // The stored header is reloaded so unchanged fields and the offset come from the file, not from
  // whatever was read last.
  LoadCurrentHeader();
  if (Status != MsgBaseStatus::Ok || headerOffset_ == jam::kNoOffset) return;
  FillJamHeader(header);
  // A caller holding the lock over many changes keeps it.
  const bool wasLocked = locked_;
  if (!wasLocked && !Lock()) return;
  const bool written = WriteMsgHeaderAt(headerOffset_);
  const bool unlocked = wasLocked || Unlock();
  if (!written || !unlocked) Fail(MsgBaseStatus::WriteError);
}

// Refuses a message already deleted or whose stored number differs from n. Marks the header
// deleted and empties its index entry, with the active count kept from going below 0.
bool TJamBase::DeleteMsg(int32_t n) {
  Status = MsgBaseStatus::Ok;
  SeekMsg(n);
  if (!Found() || current_ != n) return false;
  LoadCurrentHeader();
  if (Status != MsgBaseStatus::Ok || headerOffset_ == jam::kNoOffset) return false;
  if (header_.MessageNumber != static_cast<uint32_t>(n) || (header_.Attribute & MsgAttr::Deleted))
    return false;
  if (!Lock()) return false;
  header_.Attribute |= MsgAttr::Deleted;
  if (fixed_.ActiveMsgs > 0) --fixed_.ActiveMsgs;
  ++fixed_.ModCounter;
  bool ok = WriteMsgHeaderAt(headerOffset_) && WriteIndexEntry(n, jam::IndexEntry{});
  // Unlock comes first in this expression, so the lock is released even when a write failed.
  ok = Unlock() && ok;
  if (!ok) Fail(MsgBaseStatus::WriteError);
  return ok;
}

// Reads the 4 bytes at the given offset into the stored header and writes only when they differ.
// Called by WriteReplyLinks under the lock.
bool TJamBase::WriteHeaderField(int32_t n, size_t at, uint32_t value) {
  const jam::IndexEntry entry = IndexEntryOf(n);
  if (n < LowNumber() || n > HighNumber() || entry.Missing() || indexError_) return false;
  uint8_t stored[4];
  size_t done = 0;
  lastIoError_ = fileutil::ReadAtRetry(hdr_, int64_t{entry.HeaderOffset} + static_cast<int64_t>(at), stored,
                                       sizeof stored, done);
  if (lastIoError_ != 0 || done < sizeof stored) return false;
  bytes::Reader r(stored, sizeof stored);
  if (r.u32() == value) return true;
  bytes::Writer w(4);
  w.u32(value);
  lastIoError_ =
      fileutil::WriteAtRetry(hdr_, int64_t{entry.HeaderOffset} + static_cast<int64_t>(at), w.data());
  return lastIoError_ == 0;
}

// A nonzero replyTo is written to n; answers form a chain: for {7, 9, 12}, n points to 7, 7 to 9,
// 9 to 12 and 12 to 0. Empty answers leave the reply links alone.
bool TJamBase::WriteReplyLinks(int32_t n, int32_t replyTo, std::span<const int32_t> answers) {
  // Byte offsets from the start of a stored header.
  constexpr size_t kReplyToAt = 24, kReply1stAt = 28, kReplyNextAt = 32;
  Status = MsgBaseStatus::Ok;
  if (Flush() != MsgBaseStatus::Ok) return false;
  const bool wasLocked = locked_;
  if (!wasLocked && !Lock()) return false;
  bool ok = n >= LowNumber() && n <= HighNumber() && !IndexEntryOf(n).Missing() && !indexError_;
  if (ok && replyTo != 0) ok = WriteHeaderField(n, kReplyToAt, static_cast<uint32_t>(replyTo));
  if (ok && !answers.empty()) {
    ok = WriteHeaderField(n, kReply1stAt, static_cast<uint32_t>(answers.front()));
    for (size_t i = 0; ok && i + 1 < answers.size(); ++i)
      ok = WriteHeaderField(answers[i], kReplyNextAt, static_cast<uint32_t>(answers[i + 1]));
    if (ok) ok = WriteHeaderField(answers.back(), kReplyNextAt, 0);
  }
  const bool unlocked = wasLocked || Unlock();
  if (!ok || !unlocked) Fail(MsgBaseStatus::WriteError);
  return ok && unlocked;
}

// Copies the current message of another JAM base with its header and subfields as stored, remaps
// its reply numbers and appends it here, keeping its ToCrc and deleted state. The text is read
// whole, up to kMaxStoredText bytes.
uint16_t TJamBase::CopyStoredMsg(TMsgBase& from, const TMsgNumberMap& links) {
  if (from.BaseType() != MsgBaseType::Jam) return Fail(MsgBaseStatus::WriteError);
  TJamBase& source = static_cast<TJamBase&>(from);
  if (!source.Found()) return Fail(MsgBaseStatus::ReadError);
  const jam::IndexEntry entry = source.IndexEntryOf(source.current_);
  if (entry.Missing()) return Fail(MsgBaseStatus::ReadError);
  jam::MsgHeader h;
  std::vector<uint8_t> stored;
  if (!source.ReadStoredHeader(entry.HeaderOffset, h, stored)) return Fail(source.Status);
  if (h.TextLength > kMaxStoredText) return Fail(MsgBaseStatus::ReadError);
  std::string text(h.TextLength, '\0');
  size_t done = 0;
  source.lastIoError_ = fileutil::ReadAtRetry(source.txt_, h.TextOffset, text.data(), text.size(), done);
  if (source.lastIoError_ != 0 || done < text.size()) return Fail(MsgBaseStatus::ReadError);
  // 0 means no link and stays 0; other numbers go through the map.
  auto link = [&links](uint32_t n) { return static_cast<uint32_t>(n == 0 ? 0 : links(static_cast<int32_t>(n))); };
  h.ReplyTo = link(h.ReplyTo);
  h.Reply1st = link(h.Reply1st);
  h.ReplyNext = link(h.ReplyNext);
  if (!open_ && Open() != 0) return Fail(MsgBaseStatus::WriteError);
  Status = MsgBaseStatus::Ok;
  header_ = h;
  newSubfields_.clear();
  newSubfields_.raw(stored.data() + jam::kMsgHeaderSize, h.SubfieldLen);
  return AppendPrepared(text, entry.ToCrc, (h.Attribute & MsgAttr::Deleted) != 0);
}

// Takes creation date, password CRC and reserved bytes from the source base under the lock.
bool TJamBase::CopyStoredBaseHeader(TMsgBase& from, const TMsgNumberMap&) {
  if (from.BaseType() != MsgBaseType::Jam || Flush() != MsgBaseStatus::Ok) return false;
  const jam::FixedHeader& source = static_cast<TJamBase&>(from).fixed_;
  if (!Lock()) return false;
  fixed_.DateCreated = source.DateCreated;
  fixed_.PasswordCrc = source.PasswordCrc;
  fixed_.Reserved = source.Reserved;
  // Readers that keep the counter see a change.
  fixed_.ModCounter += source.ModCounter + 1;
  return Unlock();
}

// ---------------------------------------------------------------------------
// Lastread records

int32_t TJamBase::GetLastRead(uint16_t user) {
  platform::File f;
  if (f.Open(lrdPath_, platform::OpenMode::kRead) != 0) return 0;
  std::vector<uint8_t> buf(kLastReadBatch * jam::kLastReadSize);
  for (;;) {
    size_t done = 0;
    if (f.Read(buf.data(), buf.size(), done) != 0 || done < jam::kLastReadSize) return 0;
    bytes::Reader r(buf.data(), done - done % jam::kLastReadSize);
    while (r.remaining() > 0) {
      const jam::LastReadRecord rec = jam::DecodeLastRead(r);
      if (rec.UserId == user) return static_cast<int32_t>(rec.HighReadMsg);
    }
    // A chunk shorter than the buffer means the file ended.
    if (done < buf.size()) return 0;
  }
}

// Reads the whole file to find the user's record; without one, a new record goes at the end, right
// behind the last whole record. Both read marks are set to n.
void TJamBase::SetLastRead(uint16_t user, int32_t n) {
  platform::File f;
  lastIoError_ = f.Open(lrdPath_, platform::OpenMode::kOpenOrCreate);
  if (lastIoError_ != 0) {
    Fail(MsgBaseStatus::WriteError);
    return;
  }
  std::string all;
  lastIoError_ = f.ReadRest(all);
  if (lastIoError_ != 0) {
    Fail(MsgBaseStatus::WriteError);
    return;
  }
  const size_t records = all.size() / jam::kLastReadSize;
  bytes::Reader r(all);
  size_t slot = records;
  jam::LastReadRecord rec;
  for (size_t i = 0; i < records; ++i) {
    jam::LastReadRecord candidate = jam::DecodeLastRead(r);
    if (candidate.UserId == user) {
      slot = i;
      rec = candidate;
      break;
    }
  }
  if (slot == records) {
    // A new record carries the user number as its CRC as well.
    rec.UserCrc = user;
    rec.UserId = user;
  }
  rec.LastReadMsg = static_cast<uint32_t>(n);
  rec.HighReadMsg = static_cast<uint32_t>(n);
  bytes::Writer w(jam::kLastReadSize);
  jam::EncodeLastRead(rec, w);
  lastIoError_ = fileutil::WriteAtRetry(f, static_cast<int64_t>(slot * jam::kLastReadSize), w.data());
  // The close result counts too, so a failure that shows only on closing is reported.
  if (lastIoError_ == 0) lastIoError_ = f.Close();
  if (lastIoError_ != 0) Fail(MsgBaseStatus::WriteError);
}
