#include "shared/msgbase/squish_base.h"

#include <algorithm>
#include <map>
#include <new>
#include <unordered_set>

#include "platform/file_system.h"
#include "platform/os_error.h"
#include "shared/fileio/file_blocks.h"
#include "shared/fileio/file_retry.h"
#include "shared/fileio/file_time.h"
#include "shared/fileio/file_transfer.h"
#include "shared/fileio/message_proc.h"
#include "shared/msgbase/fido_date.h"
#include "shared/msgbase/mem_msg.h"
#include "support/znlib/filenames.h"

namespace {

// A record that ended early ("Handle EOF").
constexpr int kShortRead = 38;
constexpr size_t kMaxBaseName = 77;
constexpr size_t kMaxStoredName = 34;
constexpr size_t kMaxStoredSubject = 71;
constexpr size_t kMaxReadName = 35;
constexpr size_t kMaxPath = 255;

// A base header of 0 bytes, or a frame header size of 0, counts as the one
// last accepted by any base of the run.
uint16_t lastHeaderLen = squish::kBaseHeaderSize;
uint16_t lastFrameHeaderSize = squish::kFrameHeaderSize;

void PackDate(const zndate::TDateTime16& dt, uint16_t& date, uint16_t& time) {
  const uint32_t packed = static_cast<uint32_t>(fileutil::PackFileTime(dt));
  date = static_cast<uint16_t>(packed >> 16);
  time = static_cast<uint16_t>(packed & 0xFFFF);
}

zndate::TDateTime16 UnpackDate(uint16_t date, uint16_t time) {
  zndate::TDateTime16 dt{};
  fileutil::UnpackFileTime(static_cast<int32_t>((static_cast<uint32_t>(date) << 16) | time), dt);
  return dt;
}

std::string Cut(const std::string& s, size_t max) { return s.substr(0, max); }

uint32_t LoadU32(std::string_view data, size_t at) {
  bytes::Reader r(reinterpret_cast<const uint8_t*>(data.data()) + at, 4);
  return r.u32();
}

void StoreU32(std::string& data, size_t at, uint32_t value) {
  bytes::Writer w(4);
  w.u32(value);
  std::copy(w.data().begin(), w.data().end(), data.begin() + static_cast<std::ptrdiff_t>(at));
}

// The reply links of a message header: reply-to, then the reply slots.
constexpr size_t kLinksSize = 4 + 4 * squish::kReplyCount;

// For the free-frame table, sorted by length: a length before a frame.
constexpr auto kShorterThanFrame = [](uint32_t length, const auto& frame) { return length < frame.length; };

}  // namespace

TSquishBase::~TSquishBase() { Close(); }

uint16_t TSquishBase::Fail(uint16_t status) {
  Status = status;
  return status;
}

void TSquishBase::SetPath(const std::string& path) {
  TMsgBase::SetPath(Cut(znstring::FULLPATHNAME(path), kMaxPath));
  base_.BaseName = Cut(Path, kMaxBaseName);
  dataPath_ = Path + ".sqd";
  indexPath_ = Path + ".sqi";
  lastReadPath_ = Path + ".sql";
}

void TSquishBase::SetAreaName(const std::string& name) {
  const bool wasLocked = locked_;
  if (!Lock()) return;
  base_.BaseName = Cut(name, kMaxBaseName);
  if (!wasLocked && !Unlock()) Fail(MsgBaseStatus::WriteError);
}

// ---------------------------------------------------------------------------
// Opening, creating, closing

uint16_t TSquishBase::OpenIndex() {
  if (!fileutil::ResetRetry(index_, indexPath_)) return MsgBaseStatus::Locked;
  return MsgBaseStatus::Ok;
}

uint16_t TSquishBase::OpenData() {
  if (!fileutil::ResetRetry(data_, dataPath_)) return MsgBaseStatus::Locked;
  return static_cast<uint16_t>(ReadBaseHeader());
}

int TSquishBase::ReadBaseHeader() {
  uint8_t lenBytes[2];
  size_t done = 0;
  if (int rc = fileutil::ReadAtRetry(data_, 0, lenBytes, sizeof lenBytes, done)) return rc;
  if (done < sizeof lenBytes) return kShortRead;
  uint16_t len = static_cast<uint16_t>(lenBytes[0] | (lenBytes[1] << 8));
  if (len == 0) len = lastHeaderLen;
  // A shorter header cannot hold the fields; a longer one than 356 bytes is
  // not a Squish base we know.
  if (len > squish::kMaxHeaderLen || len < squish::kBaseHeaderSize) return HeaderTooLong;
  lastHeaderLen = len;
  headerLen_ = len;

  std::vector<uint8_t> buf(squish::kBaseHeaderSize);
  if (int rc = fileutil::ReadAtRetry(data_, 0, buf.data(), buf.size(), done)) return rc;
  if (done < buf.size()) return kShortRead;
  bytes::Reader r(buf);
  squish::DecodeBaseHeader(r, base_);
  if (base_.FrameHeaderSize == 0) base_.FrameHeaderSize = lastFrameHeaderSize;
  lastFrameHeaderSize = base_.FrameHeaderSize;
  return 0;
}

bool TSquishBase::WriteBaseHeader() {
  bytes::Writer w(squish::kBaseHeaderSize);
  squish::EncodeBaseHeader(base_, w);
  lastIoError_ = fileutil::WriteAtRetry(data_, 0, w.data());
  return lastIoError_ == 0;
}

bool TSquishBase::LoadIndex() {
  entries_.clear();
  entriesFrom_ = 0;
  const int64_t size = index_.IsOpen() ? index_.Size() : -1;
  if (size < 0) {
    lastIoError_ = platform::kOsInvalidHandle;
    return true;
  }
  // Every record of the file is kept, however many there are: rewriting the
  // index from a shorter table would drop the messages behind it.
  size_t records = static_cast<size_t>(size) / squish::kIndexEntrySize;
  records = std::min<size_t>(records, base_.NumMsg);
  std::vector<uint8_t> buf;
  try {
    buf.resize(records * squish::kIndexEntrySize);
    entries_.reserve(records + 100);
  } catch (const std::bad_alloc&) {
    Fail(MsgBaseStatus::NoMemory);
    return false;
  }
  size_t done = 0;
  lastIoError_ = fileutil::ReadAtRetry(index_, 0, buf.data(), buf.size(), done);
  bytes::Reader r(buf.data(), lastIoError_ == 0 ? done : 0);
  while (r.remaining() >= squish::kIndexEntrySize) entries_.push_back(squish::DecodeIndexEntry(r));
  // A file with other records than the table is written anew at the unlock.
  indexRewrite_ = static_cast<uint64_t>(size) != entries_.size() * squish::kIndexEntrySize;
  if (pos_ > entries_.size()) pos_ = 0;
  return true;
}

bool TSquishBase::WholeIndex() {
  if (entriesFrom_ == 0) return true;
  std::vector<uint8_t> buf;
  std::vector<squish::IndexEntry> table;
  try {
    buf.resize(entriesFrom_ * squish::kIndexEntrySize);
    table.reserve(entriesFrom_ + entries_.size() + 100);
  } catch (const std::bad_alloc&) {
    Fail(MsgBaseStatus::NoMemory);
    return false;
  }
  size_t done = 0;
  lastIoError_ = fileutil::ReadAtRetry(index_, 0, buf.data(), buf.size(), done);
  if (lastIoError_ == 0 && done < buf.size()) lastIoError_ = kShortRead;
  if (lastIoError_ != 0) {
    Fail(MsgBaseStatus::ReadError);
    return false;
  }
  bytes::Reader r(buf);
  while (r.remaining() >= squish::kIndexEntrySize) table.push_back(squish::DecodeIndexEntry(r));
  table.insert(table.end(), entries_.begin(), entries_.end());
  entries_ = std::move(table);
  entriesFrom_ = 0;
  return true;
}

squish::IndexEntry* TSquishBase::Entry(size_t at) {
  if (at >= IndexedCount() || (at < entriesFrom_ && !WholeIndex())) return nullptr;
  return &entries_[at - entriesFrom_];
}

void TSquishBase::DropUncountedRecords() {
  const size_t count = IndexedCount();
  if (entriesFrom_ + entries_.size() <= count) return;
  entries_.resize(count - std::min(entriesFrom_, count));
  indexRewrite_ = true;
}

size_t TSquishBase::IndexedCount() const {
  return std::min<size_t>(entriesFrom_ + entries_.size(), base_.NumMsg);
}

bool TSquishBase::WriteIndexEntry(size_t record) {
  bytes::Writer w(squish::kIndexEntrySize);
  squish::EncodeIndexEntry(entries_[record - entriesFrom_], w);
  lastIoError_ = fileutil::WriteAtRetry(index_, static_cast<int64_t>(record * squish::kIndexEntrySize), w.data());
  if (lastIoError_ != 0) indexRewrite_ = true;
  return lastIoError_ == 0;
}

bool TSquishBase::WriteIndexTail(size_t record) {
  if (record >= entriesFrom_ + entries_.size()) return true;
  bytes::Writer w((entriesFrom_ + entries_.size() - record) * squish::kIndexEntrySize);
  squish::EncodeIndexEntries(&entries_[record - entriesFrom_], entriesFrom_ + entries_.size() - record, w);
  lastIoError_ = fileutil::WriteAtRetry(index_, static_cast<int64_t>(record * squish::kIndexEntrySize), w.data());
  if (lastIoError_ != 0) indexRewrite_ = true;
  return lastIoError_ == 0;
}

bool TSquishBase::RewriteIndexFile(bool cut) {
  // The records before the appended ones are read first: the file is
  // written whole.
  if (!WholeIndex()) return false;
  bytes::Writer w(entries_.size() * squish::kIndexEntrySize);
  squish::EncodeIndexEntries(entries_.data(), entries_.size(), w);
  // Written over the old records before the file is cut, so a kill in
  // between leaves the index whole.
  lastIoError_ = fileutil::WriteAtRetry(index_, 0, w.data());
  if (lastIoError_ == 0 && cut) lastIoError_ = index_.Truncate(static_cast<int64_t>(w.size()));
  if (lastIoError_ == 0) indexRewrite_ = false;
  return lastIoError_ == 0;
}

void TSquishBase::CloseFiles() {
  data_.Close();
  index_.Close();
  entries_.clear();
  entriesFrom_ = 0;
  freeFrames_.clear();
  freeListLoaded_ = false;
  pos_ = 0;
}

uint16_t TSquishBase::Open() {
  if (DataOpen() && locked_) return Fail(MsgBaseStatus::Ok);
  CloseFiles();  // what a refused Open left open
  Status = MsgBaseStatus::Ok;
  if (uint16_t rc = OpenIndex()) return Fail(rc);
  if (const uint16_t dataResult = OpenData(); dataResult != 0) {
    LoadIndex();
    return Fail(dataResult);
  }
  // Taking the lock reads the header and the index.
  if (!Lock()) return Fail(Status == MsgBaseStatus::NoMemory ? Status : MsgBaseStatus::Locked);
  return Fail(MsgBaseStatus::Ok);
}

uint16_t TSquishBase::Close() {
  uint16_t result = Flush();
  if (DataOpen()) {
    EnforceMaxMsgs();
    if (locked_ && !Unlock() && result == 0) result = Fail(MsgBaseStatus::WriteError);
  }
  CloseFiles();
  return result;
}

uint16_t TSquishBase::EraseBase() {
  uint16_t result = Close();
  for (const std::string* name : {&dataPath_, &indexPath_, &lastReadPath_}) {
    if (!fileutil::EraseFile(*name) && result == 0) result = MsgBaseStatus::WriteError;
  }
  return result;
}

uint16_t TSquishBase::Create(uint16_t maxMsgs, uint16_t keepDays) {
  if (!DataOpen()) {
    if (TMsgBase::Create(maxMsgs, keepDays) != 0) return Fail(MsgBaseStatus::CreateFailed);
    squish::BaseHeader fresh;
    fresh.BaseName = Cut(Path, kMaxBaseName);
    fresh.MaxMsg = maxMsgs;
    fresh.KeepDays = keepDays;
    bytes::Writer w(squish::kBaseHeaderSize);
    squish::EncodeBaseHeader(fresh, w);
    const std::string header(w.data().begin(), w.data().end());
    // The data file with its header makes the base exist, so it comes last:
    // a run killed before it leaves a base that is created again.
    if (platform::WriteWholeFile(indexPath_, "") != 0 ||
        platform::WriteWholeFile(lastReadPath_, "") != 0 ||
        platform::WriteWholeFile(dataPath_, header) != 0) {
      return Fail(MsgBaseStatus::CreateFailed);
    }
    base_ = fresh;
  }
  return Open();
}

// A data file shorter than its header (a create cut short) holds no
// message: it counts as no base, so the base is created again.
bool TSquishBase::Exists() {
  return platform::FileSize(dataPath_) >= static_cast<int64_t>(squish::kBaseHeaderSize);
}

// ---------------------------------------------------------------------------
// Lock

bool TSquishBase::Lock() {
  if (locked_ || !DataOpen()) return locked_;
  if (fileutil::LockRegionRetry(data_, 0, 1) != 0) return false;
  // Another program (a pack) may have moved a rebuilt base over the files
  // opened before the lock: whatever went into those would vanish with
  // them, so the lock goes to the files now at the paths. Nothing read
  // before counts once the lock is taken.
  for (int replaced = 0; !data_.IsAtPath(data_.Path()) || !index_.IsAtPath(index_.Path());
       ++replaced) {
    fileutil::UnlockRegion(data_, 0, 1);
    CloseFiles();
    if (replaced == 3 || OpenIndex() != 0 || OpenData() != 0 ||
        fileutil::LockRegionRetry(data_, 0, 1) != 0)
      return false;
  }
  // What another program wrote while we did not hold the lock counts now:
  // its header's count says where our appends go. An index file that holds
  // other than one record per message is read at once, so that the unlock
  // writes it anew.
  if (ReadBaseHeader() != 0) {
    fileutil::UnlockRegion(data_, 0, 1);
    return false;
  }
  const int64_t indexSize = index_.IsOpen() ? index_.Size() : -1;
  if (indexSize == int64_t{base_.NumMsg} * static_cast<int64_t>(squish::kIndexEntrySize)) {
    entries_.clear();
    entriesFrom_ = base_.NumMsg;
    indexRewrite_ = false;
    if (pos_ > base_.NumMsg) pos_ = 0;
  } else if (!LoadIndex()) {
    fileutil::UnlockRegion(data_, 0, 1);
    return false;
  }
  freeListLoaded_ = false;
  freeFrames_.clear();
  locked_ = true;
  return true;
}

bool TSquishBase::Unlock() {
  if (!locked_) return true;
  // Appends and header rewrites write their own index records; only a
  // table that changed otherwise is written whole.
  const bool written = WriteHeaderAndIndex();
  fileutil::UnlockRegion(data_, 0, 1);
  locked_ = false;
  return written;
}

// ---------------------------------------------------------------------------
// Frames

bool TSquishBase::ReadFrame(uint32_t offset, squish::FrameHeader& frame) {
  if (offset < headerLen_) return false;
  if (const auto held = heldFrames_.find(offset); held != heldFrames_.end()) {
    frame = held->second;
    return true;
  }
  if (frameRuns_.Read(offset, frame)) return frame.Id == squish::kFrameId;
  std::vector<uint8_t> buf(squish::kFrameHeaderSize);
  size_t done = 0;
  lastIoError_ = fileutil::ReadAtRetry(data_, offset, buf.data(), buf.size(), done);
  if (lastIoError_ == 0 && done < buf.size()) lastIoError_ = kShortRead;
  if (lastIoError_ != 0) return false;
  bytes::Reader r(buf);
  squish::DecodeFrameHeader(r, frame);
  return frame.Id == squish::kFrameId;
}

bool TSquishBase::WriteFrame(uint32_t offset, const squish::FrameHeader& frame) {
  if (holdFrames_) {
    heldFrames_[offset] = frame;
    return true;
  }
  bytes::Writer w(squish::kFrameHeaderSize);
  squish::EncodeFrameHeader(frame, w);
  lastIoError_ = fileutil::WriteAtRetry(data_, offset, w.data());
  return lastIoError_ == 0;
}

bool TSquishBase::RelinkFrame(uint32_t offset, bool next, uint32_t target) {
  squish::FrameHeader frame;
  if (!ReadFrame(offset, frame)) return false;
  (next ? frame.NextFrame : frame.PrevFrame) = target;
  return WriteFrame(offset, frame);
}

void TSquishBase::LoadFreeList() {
  freeFrames_.clear();
  std::unordered_set<uint32_t> seen;
  uint32_t offset = base_.FreeFrame;
  // The walk is bounded, so a chain that loops back on itself ends too.
  while (offset != 0 && freeFrames_.size() < MaxFreeFrames) {
    squish::FrameHeader frame;
    if (!ReadFrame(offset, frame) || frame.FrameType != squish::kFrameFree) break;
    const uint64_t end = uint64_t{offset} + squish::kFrameHeaderSize + frame.FrameLength;
    if (end > base_.EndFrame || !seen.insert(offset).second) break;
    freeFrames_.push_back({offset, frame.FrameLength});
    offset = frame.NextFrame;
  }
  std::stable_sort(freeFrames_.begin(), freeFrames_.end(),
                   [](const FreeFrame& a, const FreeFrame& b) { return a.length < b.length; });
  freeListLoaded_ = true;
}

uint32_t TSquishBase::EndOfFrames() const {
  // An end beyond the file's real size is damage: the file's end is taken.
  const int64_t fileSize = data_.Size();
  int64_t end = base_.EndFrame;
  if (fileSize >= 0 && end > fileSize) end = fileSize;
  return static_cast<uint32_t>(std::max<int64_t>(end, headerLen_));
}

std::vector<TSquishBase::FreeFrame>::iterator TSquishBase::BestFreeFrame(std::vector<FreeFrame>& table,
                                                                         uint32_t needed) {
  // The first of the shortest that are longer: the one taken first of
  // those on the free chain.
  return std::upper_bound(table.begin(), table.end(), needed, kShorterThanFrame);
}

bool TSquishBase::FindFreeFrame(uint32_t needed, uint32_t& offset, uint32_t& length) {
  if (!freeListLoaded_) LoadFreeList();
  length = 0;
  offset = 0;
  const auto best = BestFreeFrame(freeFrames_, needed);
  if (best == freeFrames_.end()) return true;
  const FreeFrame chosen = *best;
  freeFrames_.erase(best);
  squish::FrameHeader frame;
  if (!ReadFrame(chosen.offset, frame) || frame.FrameType != squish::kFrameFree) {
    // Not the free frame the table remembered: leave it alone.
    return lastIoError_ == 0;
  }
  if (frame.PrevFrame != 0) {
    if (!RelinkFrame(frame.PrevFrame, true, frame.NextFrame)) return false;
  } else {
    base_.FreeFrame = frame.NextFrame;
  }
  if (frame.NextFrame != 0) {
    if (!RelinkFrame(frame.NextFrame, false, frame.PrevFrame)) return false;
  } else {
    base_.LastFreeFrame = frame.PrevFrame;
  }
  offset = chosen.offset;
  length = chosen.length;
  return true;
}

// ---------------------------------------------------------------------------
// Navigation

void TSquishBase::SeekMsg(int32_t n) {
  Flush();
  // While we hold the lock, the index in memory is the current one.
  if (!locked_ && index_.IsOpen()) LoadIndex();
  pos_ = 1;
  const size_t count = IndexedCount();
  for (const squish::IndexEntry* e; pos_ <= count && (e = Entry(pos_ - 1)) && static_cast<int64_t>(e->Uid) < n;)
    ++pos_;
}

void TSquishBase::SeekNext() {
  Flush();
  ++pos_;
}

void TSquishBase::SeekPrev() {
  Flush();
  pos_ = pos_ < 2 ? 0 : pos_ - 1;
}

int32_t TSquishBase::CurrentMsgNum() {
  const squish::IndexEntry* e = pos_ == 0 ? nullptr : Entry(pos_ - 1);
  return e ? static_cast<int32_t>(e->Uid & 0x7FFFFFFF) : -1;
}

bool TSquishBase::Found() { return CurrentMsgNum() >= 0; }

int32_t TSquishBase::HighMsgNum() {
  Flush();
  return static_cast<int32_t>((base_.NextUid - 1) & 0x7FFFFFFF);
}

int32_t TSquishBase::LowMsgNum() {
  Flush();
  // Numbers are the identifiers: a base trimmed to its cap starts far above 1.
  const squish::IndexEntry* first = IndexedCount() > 0 ? Entry(0) : nullptr;
  return first ? static_cast<int32_t>(first->Uid & 0x7FFFFFFF) : 1;
}

uint16_t TSquishBase::GetBoard() { return 0; }

uint32_t TSquishBase::CurrentFrameOfs() {
  const squish::IndexEntry* e = pos_ == 0 ? nullptr : Entry(pos_ - 1);
  return e ? e->FrameOffset : 0;
}

uint32_t TSquishBase::CurrentHash() {
  const squish::IndexEntry* e = pos_ == 0 ? nullptr : Entry(pos_ - 1);
  return e ? e->NameHash : 0;
}

int32_t TSquishBase::MsgCount() {
  Flush();
  if (DataOpen()) return static_cast<int32_t>(base_.NumMsg & 0x7FFFFFFF);
  uint8_t buf[8];
  size_t done = 0;
  if (fileutil::ReadFileStart(dataPath_, buf, sizeof buf, &done) != 0 || done < sizeof buf) {
    return 0;
  }
  bytes::Reader r(buf, sizeof buf);
  r.skip(4);
  return static_cast<int32_t>(r.u32() & 0x7FFFFFFF);
}

// ---------------------------------------------------------------------------
// Reading

void TSquishBase::LoadCurrentHeader() {
  frame_ = squish::FrameHeader{};
  xmsg_ = squish::MsgHeader{};
  loadedOffset_ = 0;
  loadedUid_ = 0;
  if (!Found()) {
    Fail(MsgBaseStatus::ReadError);
    return;
  }
  const squish::IndexEntry& entry = *Entry(pos_ - 1);
  std::vector<uint8_t> buf(squish::kFrameHeaderSize + squish::kMsgHeaderSize);
  size_t done = 0;
  lastIoError_ = fileutil::ReadAtRetry(data_, entry.FrameOffset, buf.data(), buf.size(), done);
  if (lastIoError_ != 0 || done < buf.size() || entry.FrameOffset < headerLen_) {
    Fail(MsgBaseStatus::ReadError);
    return;
  }
  bytes::Reader r(buf);
  squish::DecodeFrameHeader(r, frame_);
  squish::DecodeMsgHeader(r, xmsg_);
  if (frame_.Id != squish::kFrameId) {
    frame_ = squish::FrameHeader{};
    xmsg_ = squish::MsgHeader{};
    Fail(MsgBaseStatus::ReadError);
    return;
  }
  loadedOffset_ = entry.FrameOffset;
  loadedUid_ = entry.Uid;
}

int32_t TSquishBase::GetReplyTo() { return static_cast<int32_t>(xmsg_.ReplyTo & 0x7FFFFFFF); }

int32_t TSquishBase::GetFirstReply() {
  return static_cast<int32_t>(xmsg_.Replies[0] & 0x7FFFFFFF);
}

void TSquishBase::HeaderToMem(TMsgHeader& header) {
  header.FromName = Cut(xmsg_.From, kMaxReadName);
  header.ToName = Cut(xmsg_.To, kMaxReadName);
  header.Subject = xmsg_.Subject;
  header.OrigAddr = xmsg_.Orig;
  header.DestAddr = xmsg_.Dest;
  header.DateWritten = UnpackDate(xmsg_.WrittenDate, xmsg_.WrittenTime);
  header.DateArrived = UnpackDate(xmsg_.ArrivedDate, xmsg_.ArrivedTime);
  header.ReplyTo = GetReplyTo();
  header.FirstReply = GetFirstReply();
  header.Attr = squish::AttrFromSquish(xmsg_.Attr);
}

void TSquishBase::LoadText(TMemMsg& msg) {
  if (!msg.HasBuffer() || loadedOffset_ == 0) return;
  // The message data is the control information and the text behind the
  // message header; what does not fit into the buffer stays unread.
  const uint32_t stored = std::min(frame_.MsgLength, frame_.FrameLength);
  const size_t dataLen = stored > squish::kMsgHeaderSize ? stored - squish::kMsgHeaderSize : 0;
  std::string data(std::min<size_t>(dataLen, static_cast<size_t>(msg.BufSize() - 1)), '\0');
  size_t done = 0;
  lastIoError_ = fileutil::ReadAtRetry(data_, uint64_t{loadedOffset_} + squish::kFrameHeaderSize +
                                   squish::kMsgHeaderSize,
                        data.data(), data.size(), done);
  if (lastIoError_ != 0) {
    Fail(MsgBaseStatus::ReadError);
    return;
  }
  data.resize(done);

  // The control information ends in a 0 byte, or (as other programs write
  // it) its length covers the control lines exactly: either way its last
  // line ends there, before the first line of the text.
  const size_t control = frame_.ControlLength;
  size_t from = 0;
  if (control > 0 && control <= data.size()) {
    from = control - 1;
    if (data[from] == '\0')
      data[from] = TMemMsg::CR;
    else if (data[from] != TMemMsg::CR && data[from] != TMemMsg::LF)
      data.insert(data.begin() + static_cast<std::ptrdiff_t>(control), TMemMsg::CR);
  } else if (control > data.size()) {
    from = data.size();
  }
  const size_t nul = data.find('\0', from);
  if (nul != std::string::npos) data.resize(nul);

  // Control lines stored run together each get a line of their own.
  size_t controlEnd = std::min(control, data.size());
  if (control == 0) {
    std::copy(data.begin(), data.end(), msg.Text());
    msg.SetTextEnd(data.size());
    controlEnd = msg.GotoBody();
  }
  std::string text;
  text.reserve(data.size() + 16);
  for (size_t i = 0; i < data.size(); ++i) {
    if (i > 0 && i < controlEnd && data[i] == '\x01' && data[i - 1] != TMemMsg::CR &&
        data[i - 1] != TMemMsg::LF) {
      text.push_back(TMemMsg::CR);
    }
    text.push_back(data[i]);
  }
  const size_t kept = std::min<size_t>(text.size(), static_cast<size_t>(msg.BufSize() - 1));
  std::copy(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(kept), msg.Text());
  msg.SetTextEnd(kept);
}

// ---------------------------------------------------------------------------
// Writing

void TSquishBase::MemToHeader(const TMsgHeader& header) {
  // Bits we have no attribute for stay as the header had them.
  xmsg_.Attr = (xmsg_.Attr & ~squish::Attr::Mapped) | squish::AttrToSquish(header.Attr);
  xmsg_.Orig = header.OrigAddr;
  xmsg_.Dest = header.DestAddr;
  xmsg_.From = Cut(header.FromName, kMaxStoredName);
  xmsg_.To = Cut(header.ToName, kMaxStoredName);
  xmsg_.Subject = Cut(header.Subject, kMaxStoredSubject);
  PackDate(header.DateWritten, xmsg_.WrittenDate, xmsg_.WrittenTime);
  PackDate(header.DateArrived, xmsg_.ArrivedDate, xmsg_.ArrivedTime);
  zndate::TDateTime16 written = header.DateWritten;
  written.Sec = 0;
  TFidoDateField field{};
  FormatFidoDate(written, field);
  std::copy(field.begin(), field.end(), xmsg_.FtsDate.begin());
  xmsg_.ReplyTo = static_cast<uint32_t>(header.ReplyTo);
  if (header.FirstReply == 0) {
    xmsg_.Replies.fill(0);
  } else {
    const uint32_t reply = static_cast<uint32_t>(header.FirstReply);
    // A header read and written back carries its first reply again: it is
    // listed once.
    if (std::find(xmsg_.Replies.begin(), xmsg_.Replies.end(), reply) == xmsg_.Replies.end()) {
      auto freeSlot = std::find(xmsg_.Replies.begin(), xmsg_.Replies.end(), 0u);
      if (freeSlot != xmsg_.Replies.end()) *freeSlot = reply;
    }
  }
}

uint16_t TSquishBase::AppendMsg(TMemMsg& msg) {
  if (!msg.HasBuffer()) return 0;
  if (!DataOpen() && Open() != 0) return Status;
  Status = MsgBaseStatus::Ok;
  if (GatherAppends) {
    // The lock is held from the first gathered message until Flush, which
    // also makes room in a full base for the whole batch at once.
    if (!Lock()) {
      Fail(MsgBaseStatus::Locked);
      return AppendLockFailed;
    }
    xmsg_ = squish::MsgHeader{};
    MemToHeader(msg.Header);
    size_t bodyAt = 0;
    const std::string control = squish::ControlInfoOf(msg.TextView(), bodyAt);
    gathered_.push_back({xmsg_, gatheredText_.size(), control.size() + msg.TextEnd() - bodyAt, control.size()});
    gatheredText_.append(control);
    gatheredText_.append(msg.TextView().substr(bodyAt));
    return Fail(MsgBaseStatus::Ok);
  }
  if (IndexedCount() >= MaxMessages) {
    const squish::IndexEntry* oldest = Entry(0);
    DeleteMsg(oldest ? static_cast<int32_t>(oldest->Uid & 0x7FFFFFFF) : 0);
    MessageProc(-1, "Squish Msg-Count Limit erreicht " + Path, 1);
    Status = MsgBaseStatus::Ok;
  }
  if (Flush() != MsgBaseStatus::Ok) return Status;
  const bool wasLocked = locked_;
  if (!Lock()) {
    Fail(MsgBaseStatus::Locked);
    return AppendLockFailed;
  }
  const uint16_t result = WriteNewMessage(msg);
  if (!wasLocked && !Unlock() && result == 0) return Fail(MsgBaseStatus::WriteError);
  return result;
}

std::string TSquishBase::MessageData(const squish::MsgHeader& header, std::string_view text,
                                     uint32_t& controlLength) {
  size_t bodyAt = 0;
  const std::string control = squish::ControlInfoOf(text, bodyAt);
  controlLength = static_cast<uint32_t>(control.size());
  bytes::Writer w(squish::kMsgHeaderSize + control.size() + text.size() - bodyAt + 1);
  squish::EncodeMsgHeader(header, w);
  w.raw(control);
  w.raw(text.substr(bodyAt));
  w.u8(0);
  return std::string(w.data().begin(), w.data().end());
}

uint16_t TSquishBase::WriteNewMessage(TMemMsg& msg) {
  xmsg_ = squish::MsgHeader{};
  MemToHeader(msg.Header);
  uint32_t controlLength = 0;
  std::string data = MessageData(xmsg_, msg.TextView(), controlLength);
  return WriteNewFrame(data, controlLength, squish::SquishHash(xmsg_.To));
}

uint16_t TSquishBase::WriteNewFrame(std::string& data, uint32_t controlLength, uint32_t nameHash) {
  StoreU32(data, squish::kUidAt, base_.NextUid);
  const uint64_t needed64 = data.size();
  uint32_t offset = 0;
  uint32_t freeLength = 0;
  if (needed64 > UINT32_MAX ||
      !FindFreeFrame(static_cast<uint32_t>(needed64), offset, freeLength)) {
    return Fail(MsgBaseStatus::WriteError);
  }
  if (freeLength == 0) offset = EndOfFrames();
  const uint32_t needed = static_cast<uint32_t>(needed64);
  const uint32_t frameLength = freeLength != 0 ? freeLength : needed;
  const uint64_t frameEnd = uint64_t{offset} + squish::kFrameHeaderSize + frameLength;
  if (frameEnd > UINT32_MAX) return Fail(MsgBaseStatus::WriteError);

  squish::FrameHeader frame;
  frame.PrevFrame = base_.LastFrame;
  frame.FrameLength = frameLength;
  frame.MsgLength = needed;
  frame.ControlLength = controlLength;
  bytes::Reader header(reinterpret_cast<const uint8_t*>(data.data()), squish::kMsgHeaderSize);
  squish::DecodeMsgHeader(header, xmsg_);

  bytes::Writer w(squish::kFrameHeaderSize + needed);
  squish::EncodeFrameHeader(frame, w);
  w.raw(data);
  // The frame is whole on disk before anything points to it.
  lastIoError_ = fileutil::WriteAtRetry(data_, offset, w.data());
  if (lastIoError_ != 0) return Fail(MsgBaseStatus::WriteError);
  if (base_.LastFrame != 0) {
    if (!RelinkFrame(base_.LastFrame, true, offset)) return Fail(MsgBaseStatus::WriteError);
  } else {
    base_.BeginFrame = offset;
  }
  base_.LastFrame = offset;
  if (freeLength == 0) base_.EndFrame = static_cast<uint32_t>(frameEnd);

  DropUncountedRecords();
  entries_.push_back({offset, base_.NextUid, nameHash});
  ++base_.NextUid;
  base_.NumMsg = static_cast<uint32_t>(entriesFrom_ + entries_.size());
  base_.HighMsg = base_.NumMsg;
  pos_ = base_.NumMsg;
  frame_ = frame;
  loadedOffset_ = offset;
  loadedUid_ = entries_.back().Uid;
  if (!WriteIndexEntry(base_.NumMsg - 1) || !WriteBaseHeader()) {
    return Fail(MsgBaseStatus::WriteError);
  }
  return 0;
}

bool TSquishBase::PlaceFrames(const std::vector<GatheredMsg>& batch, std::vector<Placed>& placed, uint32_t& end,
                              bool& grown) {
  if (!freeListLoaded_) LoadFreeList();
  // The free frames the batch will take, read a run at a time, and every
  // free-chain change held until they are all made.
  std::vector<uint32_t> reused;
  std::vector<FreeFrame> table = freeFrames_;
  for (const GatheredMsg& g : batch) {
    const auto best = BestFreeFrame(table, static_cast<uint32_t>(std::min<uint64_t>(
                                               uint64_t{g.textLength} + 1 + squish::kMsgHeaderSize, UINT32_MAX)));
    if (best == table.end()) continue;
    reused.push_back(best->offset);
    table.erase(best);
  }
  frameRuns_.Load(data_, std::move(reused));
  holdFrames_ = true;
  placed.reserve(batch.size());
  bool ok = true;
  for (const GatheredMsg& g : batch) {
    const uint64_t needed = uint64_t{g.textLength} + 1 + squish::kMsgHeaderSize;
    uint32_t offset = 0, freeLength = 0;
    if (needed > UINT32_MAX || !FindFreeFrame(static_cast<uint32_t>(needed), offset, freeLength)) {
      ok = false;
      break;
    }
    if (freeLength == 0) offset = end;
    squish::FrameHeader frame;
    frame.MsgLength = static_cast<uint32_t>(needed);
    frame.ControlLength = static_cast<uint32_t>(g.controlLength);
    frame.FrameLength = freeLength != 0 ? freeLength : frame.MsgLength;
    const uint64_t frameEnd = uint64_t{offset} + squish::kFrameHeaderSize + frame.FrameLength;
    if (frameEnd > UINT32_MAX) {
      ok = false;
      break;
    }
    if (freeLength == 0) {
      end = static_cast<uint32_t>(frameEnd);
      grown = true;
    }
    frame.PrevFrame = placed.empty() ? base_.LastFrame : placed.back().offset;
    if (!placed.empty()) placed.back().frame.NextFrame = offset;
    placed.push_back({offset, frame});
  }
  holdFrames_ = false;
  // The free chain without the taken frames is on disk before they are
  // overwritten, as when each was taken on its own.
  ok = WriteHeldFrames() && ok;
  frameRuns_.Clear();
  return ok;
}

uint16_t TSquishBase::Flush() {
  if (gathered_.empty()) return MsgBaseStatus::Ok;
  // Whatever happens, the batch is written at most once.
  std::vector<GatheredMsg> batch = std::move(gathered_);
  const std::string text = std::move(gatheredText_);
  gathered_.clear();
  gatheredText_.clear();
  if (!DataOpen() || !Lock()) return Fail(MsgBaseStatus::WriteError);
  Status = MsgBaseStatus::Ok;

  // A full base keeps its newest messages: messages of the batch beyond the
  // limit are never written, and the oldest of the base go, at least a
  // TrimStep of them, so the index and the header are written once for
  // many batches.
  if (batch.size() > MaxMessages) {
    const size_t dropped = batch.size() - MaxMessages;
    batch.erase(batch.begin(), batch.begin() + static_cast<std::ptrdiff_t>(dropped));
    base_.NextUid += static_cast<uint32_t>(dropped);
  }
  if (IndexedCount() + batch.size() > MaxMessages) {
    const size_t over = IndexedCount() + batch.size() - MaxMessages;
    const size_t kills = std::min(IndexedCount(), std::max<size_t>(over, TrimStep));
    const size_t killed = KillEntries(0, kills);
    for (size_t k = 0; k < killed; ++k) MessageProc(-1, "Squish Msg-Count Limit erreicht " + Path, 1);
    // The batch's records cover those the kills leave behind the new end of
    // the index, so the file is not cut and grown again in between; should
    // the batch fail, the next lock finds the file longer than the count
    // and writes it anew.
    if (killed != kills || !WriteBaseHeader() || !RewriteIndexFile(kills > batch.size()))
      return Fail(MsgBaseStatus::WriteError);
  }
  DropUncountedRecords();

  std::vector<Placed> placed;
  uint32_t end = EndOfFrames();
  bool grown = false;
  if (!PlaceFrames(batch, placed, end, grown)) return Fail(MsgBaseStatus::WriteError);
  // The frames are whole on disk before anything points to them; frames
  // that follow each other in the file go with one write.
  const size_t firstNew = entriesFrom_ + entries_.size();
  bytes::Writer run(text.size() + batch.size() * (squish::kFrameHeaderSize + squish::kMsgHeaderSize + 1));
  uint32_t runAt = 0;
  for (size_t i = 0; i < batch.size(); ++i) {
    if (run.size() > 0 && runAt + run.size() != placed[i].offset) {
      lastIoError_ = fileutil::WriteAtRetry(data_, runAt, run.data());
      if (lastIoError_ != 0) return Fail(MsgBaseStatus::WriteError);
      run = bytes::Writer();
    }
    if (run.size() == 0) runAt = placed[i].offset;
    squish::MsgHeader header = batch[i].header;
    header.Uid = base_.NextUid++;
    squish::EncodeFrameHeader(placed[i].frame, run);
    squish::EncodeMsgHeader(header, run);
    run.raw(std::string_view(text).substr(batch[i].textAt, batch[i].textLength));
    run.u8(0);
    entries_.push_back({placed[i].offset, header.Uid, squish::SquishHash(header.To)});
    xmsg_ = header;
  }
  lastIoError_ = fileutil::WriteAtRetry(data_, runAt, run.data());
  if (lastIoError_ != 0) return Fail(MsgBaseStatus::WriteError);
  if (base_.LastFrame != 0) {
    if (!RelinkFrame(base_.LastFrame, true, placed.front().offset)) return Fail(MsgBaseStatus::WriteError);
  } else {
    base_.BeginFrame = placed.front().offset;
  }
  base_.LastFrame = placed.back().offset;
  if (grown) base_.EndFrame = end;
  base_.NumMsg = static_cast<uint32_t>(entriesFrom_ + entries_.size());
  base_.HighMsg = base_.NumMsg;
  pos_ = base_.NumMsg;
  frame_ = placed.back().frame;
  loadedOffset_ = placed.back().offset;
  loadedUid_ = entries_.back().Uid;
  // The index records, then the header: until they are there, no reader
  // finds the new frames.
  const bool written = indexRewrite_ ? WriteHeaderAndIndex() : WriteIndexTail(firstNew) && WriteBaseHeader();
  return Fail(written ? MsgBaseStatus::Ok : MsgBaseStatus::WriteError);
}

void TSquishBase::RewriteHeader(int32_t n, const TMsgHeader& header) {
  if (!DataOpen()) {
    Fail(MsgBaseStatus::WriteError);
    return;
  }
  const bool wasLocked = locked_;
  if (!Lock()) {
    Fail(MsgBaseStatus::Locked);
    return;
  }
  SeekMsg(n);
  if (Found() && CurrentMsgNum() == n) {
    Status = MsgBaseStatus::Ok;
    // The frame written back must be message n's own, whatever was loaded.
    squish::IndexEntry& entry = *Entry(pos_ - 1);
    if (loadedUid_ != entry.Uid || loadedOffset_ != entry.FrameOffset) LoadCurrentHeader();
    if (Status == MsgBaseStatus::Ok) {
      MemToHeader(header);
      entry.NameHash = (header.Attr & MsgAttr::Read) ? 0 : squish::SquishHash(xmsg_.To);
      bytes::Writer w(squish::kFrameHeaderSize + squish::kMsgHeaderSize);
      squish::EncodeFrameHeader(frame_, w);
      squish::EncodeMsgHeader(xmsg_, w);
      lastIoError_ = fileutil::WriteAtRetry(data_, loadedOffset_, w.data());
      if (lastIoError_ != 0 || !WriteIndexEntry(pos_ - 1)) Fail(MsgBaseStatus::WriteError);
    }
  }
  if (!wasLocked && !Unlock()) Fail(MsgBaseStatus::WriteError);
}

bool TSquishBase::ReadStoredData(std::string& data) {
  LoadCurrentHeader();
  if (Status != MsgBaseStatus::Ok) return false;
  const squish::FrameHeader& f = frame_;
  if (f.MsgLength > f.FrameLength || f.MsgLength < squish::kMsgHeaderSize ||
      f.ControlLength > f.MsgLength - squish::kMsgHeaderSize ||
      f.MsgLength - squish::kMsgHeaderSize - f.ControlLength > kMaxStoredText + 1) {
    Fail(MsgBaseStatus::ReadError);
    return false;
  }
  data.assign(f.MsgLength, '\0');
  size_t done = 0;
  lastIoError_ = fileutil::ReadAtRetry(data_, uint64_t{loadedOffset_} + squish::kFrameHeaderSize, data.data(),
                                       data.size(), done);
  if (lastIoError_ != 0 || done < data.size()) {
    Fail(MsgBaseStatus::ReadError);
    return false;
  }
  return true;
}

uint16_t TSquishBase::CopyStoredMsg(TMsgBase& from, const TMsgNumberMap& links) {
  if (from.BaseType() != MsgBaseType::Squish) return Fail(MsgBaseStatus::WriteError);
  TSquishBase& source = static_cast<TSquishBase&>(from);
  std::string data;
  if (!source.ReadStoredData(data)) return Fail(source.Status);
  auto link = [&links](uint32_t n) {
    n &= 0x7FFFFFFF;
    return static_cast<uint32_t>(n == 0 ? 0 : links(static_cast<int32_t>(n)));
  };
  StoreU32(data, squish::kReplyToAt, link(LoadU32(data, squish::kReplyToAt)));
  // Answers dropped by the copy leave no gap among the slots.
  size_t kept = 0;
  for (size_t slot = 0; slot < squish::kReplyCount; ++slot) {
    const uint32_t answer = link(LoadU32(data, squish::kReplyToAt + 4 + 4 * slot));
    if (answer != 0) StoreU32(data, squish::kReplyToAt + 4 + 4 * kept++, answer);
  }
  for (; kept < squish::kReplyCount; ++kept) StoreU32(data, squish::kReplyToAt + 4 + 4 * kept, 0);
  if (!DataOpen() && Open() != 0) return Status;
  Status = MsgBaseStatus::Ok;
  if (Flush() != MsgBaseStatus::Ok) return Status;
  const bool wasLocked = locked_;
  if (!Lock()) return Fail(MsgBaseStatus::Locked);
  const uint16_t result = WriteNewFrame(data, source.frame_.ControlLength, source.CurrentHash());
  if (!wasLocked && !Unlock() && result == 0) return Fail(MsgBaseStatus::WriteError);
  return result;
}

bool TSquishBase::CopyStoredBaseHeader(TMsgBase& from, const TMsgNumberMap& pointers) {
  if (from.BaseType() != MsgBaseType::Squish || !DataOpen() || Flush() != MsgBaseStatus::Ok) return false;
  const squish::BaseHeader& source = static_cast<TSquishBase&>(from).base_;
  const bool wasLocked = locked_;
  if (!Lock()) return false;
  base_.Reserved1 = source.Reserved1;
  base_.SkipMsg = source.SkipMsg;
  base_.HighWater = source.HighWater == 0 ? 0 : static_cast<uint32_t>(pointers(static_cast<int32_t>(source.HighWater & 0x7FFFFFFF)));
  base_.BaseName = source.BaseName;
  base_.MaxMsg = source.MaxMsg;
  base_.KeepDays = source.KeepDays;
  base_.Reserved2 = source.Reserved2;
  return wasLocked || Unlock();
}

bool TSquishBase::WriteReplyLinks(int32_t n, int32_t replyTo, std::span<const int32_t> answers) {
  Status = MsgBaseStatus::Ok;
  if (!DataOpen() || Flush() != MsgBaseStatus::Ok) return false;
  const bool wasLocked = locked_;
  if (!Lock()) return false;
  SeekMsg(n);
  const squish::IndexEntry* entry = Found() && CurrentMsgNum() == n ? Entry(pos_ - 1) : nullptr;
  bool ok = entry != nullptr;
  const int64_t at = entry ? int64_t{entry->FrameOffset} + squish::kFrameHeaderSize + squish::kReplyToAt : 0;
  std::string links(kLinksSize, '\0');
  size_t done = 0;
  if (ok) lastIoError_ = fileutil::ReadAtRetry(data_, at, links.data(), links.size(), done);
  ok = ok && lastIoError_ == 0 && done == links.size();
  if (ok) {
    const std::string stored = links;
    if (replyTo != 0) StoreU32(links, 0, static_cast<uint32_t>(replyTo));
    if (!answers.empty())
      for (size_t slot = 0; slot < squish::kReplyCount; ++slot)
        StoreU32(links, 4 + 4 * slot, slot < answers.size() ? static_cast<uint32_t>(answers[slot]) : 0);
    if (links != stored) {
      lastIoError_ = fileutil::WriteAtRetry(data_, at, links.data(), links.size());
      ok = lastIoError_ == 0;
    }
  }
  const bool unlocked = wasLocked || Unlock();
  if (!ok || !unlocked) Fail(MsgBaseStatus::WriteError);
  return ok && unlocked;
}

bool TSquishBase::DeleteMsg(int32_t n) {
  Status = MsgBaseStatus::Ok;
  return n > 0 && KillMsg(static_cast<uint32_t>(n));
}

bool TSquishBase::UnlinkFrame(const squish::FrameHeader& frame) {
  if (frame.PrevFrame != 0) {
    if (!RelinkFrame(frame.PrevFrame, true, frame.NextFrame)) return false;
  } else {
    base_.BeginFrame = frame.NextFrame;
  }
  if (frame.NextFrame != 0) {
    if (!RelinkFrame(frame.NextFrame, false, frame.PrevFrame)) return false;
  } else {
    base_.LastFrame = frame.PrevFrame;
  }
  return true;
}

bool TSquishBase::AppendFreeFrame(uint32_t offset, squish::FrameHeader frame) {
  frame.FrameType = squish::kFrameFree;
  frame.PrevFrame = base_.LastFreeFrame;
  frame.NextFrame = 0;
  if (!WriteFrame(offset, frame)) return false;
  if (base_.LastFreeFrame != 0) {
    if (!RelinkFrame(base_.LastFreeFrame, true, offset)) return false;
  } else {
    base_.FreeFrame = offset;
  }
  base_.LastFreeFrame = offset;
  if (freeListLoaded_ && freeFrames_.size() < MaxFreeFrames) {
    freeFrames_.insert(
        std::upper_bound(freeFrames_.begin(), freeFrames_.end(), frame.FrameLength, kShorterThanFrame),
        {offset, frame.FrameLength});
  }
  return true;
}

size_t TSquishBase::KillEntries(size_t at, size_t n) {
  const size_t count = IndexedCount();
  if (n == 0 || at >= count || !WholeIndex()) return 0;
  n = std::min(n, count - at);
  // Each frame header the kills change is written once, when they are done:
  // a run of neighbours in the chain relinks each other in memory. The
  // frames and their neighbours are read a run at a time.
  std::vector<uint32_t> touched;
  touched.reserve(n + 3);
  for (size_t k = (at > 0 ? at - 1 : at); k < std::min(count, at + n + 1); ++k)
    touched.push_back(entries_[k].FrameOffset);
  if (base_.LastFreeFrame != 0) touched.push_back(base_.LastFreeFrame);
  frameRuns_.Load(data_, std::move(touched));
  holdFrames_ = true;
  size_t killed = 0;
  for (; killed < n; ++killed) {
    const uint32_t offset = entries_[at + killed].FrameOffset;
    squish::FrameHeader frame;
    if (!ReadFrame(offset, frame) || frame.FrameType != squish::kFrameMessage || !UnlinkFrame(frame) ||
        !AppendFreeFrame(offset, frame)) {
      Fail(lastIoError_ != 0 ? MsgBaseStatus::WriteError : MsgBaseStatus::ReadError);
      break;
    }
  }
  holdFrames_ = false;
  const bool written = WriteHeldFrames();
  frameRuns_.Clear();
  if (!written) {
    Fail(MsgBaseStatus::WriteError);
    killed = 0;
  }
  if (killed == 0) return 0;
  entries_.resize(count);
  entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(at),
                 entries_.begin() + static_cast<std::ptrdiff_t>(at + killed));
  indexRewrite_ = true;
  base_.NumMsg = static_cast<uint32_t>(entries_.size());
  base_.HighMsg = base_.NumMsg;
  return killed;
}

bool TSquishBase::WriteHeldFrames() {
  std::map<uint32_t, squish::FrameHeader> held = std::move(heldFrames_);
  heldFrames_.clear();
  const int rc = frameRuns_.Write(data_, held);
  if (rc != 0) lastIoError_ = rc;
  return rc == 0;
}

bool TSquishBase::WriteHeaderAndIndex() {
  return WriteBaseHeader() && (!indexRewrite_ || RewriteIndexFile());
}

bool TSquishBase::KillMsg(uint32_t uid) {
  Flush();
  const bool wasLocked = locked_;
  if (!Lock()) {
    Fail(MsgBaseStatus::Locked);
    return false;
  }
  const size_t count = WholeIndex() ? IndexedCount() : 0;
  size_t at = 0;
  while (at < count && entries_[at].Uid != uid) ++at;
  const bool killed = at < count && KillEntries(at, 1) == 1;
  // The header and the index reach the files now. A caller that holds the
  // lock keeps it: giving it up would only make the next step read back the
  // index just written.
  const bool written = wasLocked ? WriteHeaderAndIndex() : Unlock();
  if (!written) {
    Fail(MsgBaseStatus::WriteError);
    return false;
  }
  return killed;
}

void TSquishBase::EnforceMaxMsgs() {
  Flush();
  const uint32_t max = base_.MaxMsg;
  const uint32_t skip = base_.SkipMsg;
  if (max == 0 || max <= skip || IndexedCount() <= max) return;
  const bool wasLocked = locked_;
  if (!Lock()) {
    Fail(MsgBaseStatus::Locked);
    return;
  }
  // All of them, then the index once. The count read under the lock is the
  // one that holds: another program may have deleted messages meanwhile.
  if (IndexedCount() > max) KillEntries(skip, IndexedCount() - max);
  if (!(wasLocked ? WriteHeaderAndIndex() : Unlock())) Fail(MsgBaseStatus::WriteError);
}

// ---------------------------------------------------------------------------
// Lastread

int32_t TSquishBase::GetLastRead(uint16_t user) {
  uint8_t buf[squish::kLastReadSize];
  size_t done = 0;
  const int32_t offset = static_cast<int32_t>(user) * static_cast<int32_t>(squish::kLastReadSize);
  if (fileutil::ReadFileBlock(lastReadPath_, buf, sizeof buf, offset, &done) != 0 ||
      done < sizeof buf) {
    return 0;
  }
  bytes::Reader r(buf, sizeof buf);
  return r.i32();
}

void TSquishBase::SetLastRead(uint16_t user, int32_t n) {
  const int32_t offset = static_cast<int32_t>(user) * static_cast<int32_t>(squish::kLastReadSize);
  bytes::Writer w(squish::kLastReadSize);
  w.i32(n);
  if (fileutil::ExtendFile(lastReadPath_, offset) != 0 ||
      fileutil::WriteFileBlock(lastReadPath_, w.data().data(), squish::kLastReadSize, offset) != 0) {
    Fail(MsgBaseStatus::WriteError);
  }
}

MsgBaseType TSquishBase::BaseType() { return MsgBaseType::Squish; }
