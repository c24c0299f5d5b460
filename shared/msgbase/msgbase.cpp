/*
 * Default behaviour of TMsgBase, the passthrough base that stores nothing: its queries report no
 * messages, and Exists reports true. Composite operations such as reading, writing, deleting,
 * reply links and scan marks are built from the virtual seek, load, convert and rewrite calls, so
 * a format can override only those. Each call leaves its result in Status, and several clear it
 * first and judge their return value by it afterwards. Header conversion has no buffer here and
 * stops the program.
 */
#include "shared/msgbase/msgbase.h"

#include <cstdlib>

#include "platform/file_system.h"
#include "shared/fileio/message_proc.h"
#include "shared/msgbase/mem_msg.h"

namespace {

// SetPath cuts Path to this length.
constexpr size_t kMaxPath = 255;

// Never returns: after the report, the process is aborted.
[[noreturn]] void AbstractCall(const char* what) {
  MessageProc(-1, std::string("Runtime error 211: abstract TMsgBase.") + what, 255);
  std::abort();
}

}  // namespace

TMsgBase::~TMsgBase() { Status = MsgBaseStatus::Ok; }

void TMsgBase::SetPath(const std::string& path) { Path = path.substr(0, kMaxPath); }
void TMsgBase::SetAreaName(const std::string&) {}
void TMsgBase::SetBoard(uint16_t) {}

uint16_t TMsgBase::Open() {
  // Status comes from Exists, which is true here, so the bare base opens Ok; a format whose Exists
  // returns false gets NotFound.
  Status = Exists() ? MsgBaseStatus::Ok : MsgBaseStatus::NotFound;
  return Status;
}

uint16_t TMsgBase::Close() { return 0; }

uint16_t TMsgBase::Flush() { return MsgBaseStatus::Ok; }
size_t TMsgBase::GatheredMsgs() const { return 0; }

uint16_t TMsgBase::EraseBase() { return Close(); }

uint16_t TMsgBase::Create(uint16_t, uint16_t) {
  // The path may be a directory (folder bases) or a file stem (JAM, Squish):
  // the directories in front of the last delimiter are what must exist, and
  // a path ending in '/' is a directory itself.
  std::string dir = Path;
  // For example, "areas/jam/base" creates "areas/jam", "areas/msg/" creates "areas/msg", and a
  // path without '/' creates nothing and is Ok.
  size_t slash = dir.find_last_of('/');
  dir = slash == std::string::npos ? std::string() : dir.substr(0, slash);
  bool made = dir.empty() || platform::MakeDirectories(dir) == 0;
  Status = made ? MsgBaseStatus::Ok : MsgBaseStatus::CreateFailed;
  return Status;
}

uint16_t TMsgBase::CheckBase() { return 0; }
bool TMsgBase::Exists() { return true; }

bool TMsgBase::PartlyExists() { return false; }

int32_t TMsgBase::GetReplyTo() { return 0; }
int32_t TMsgBase::GetFirstReply() { return 0; }
int32_t TMsgBase::GetNextReply() { return 0; }
void TMsgBase::SetNextReply(int32_t) {}

int32_t TMsgBase::CurrentMsgNum() { return 0; }
void TMsgBase::SeekMsg(int32_t) {}
uint16_t TMsgBase::SeekToEnd() { return 0; }
void TMsgBase::SeekNext() {}
void TMsgBase::SeekPrev() {}
bool TMsgBase::Found() { return false; }
int32_t TMsgBase::HighMsgNum() { return 0; }
// LowMsgNum 1 and HighMsgNum 0 make a range from low to high empty.
int32_t TMsgBase::LowMsgNum() { return 1; }
uint16_t TMsgBase::GetBoard() { return 0; }

void TMsgBase::ExpectWalkFrom(int32_t, std::size_t, std::span<platform::WorkerThread>) {}
bool TMsgBase::HoldForWalk() { return true; }

// There is nothing to write here: the method only reloads the header of n when it is found,
// leaving Status as LoadCurrentHeader sets it.
void TMsgBase::RewriteHeader(int32_t n, const TMsgHeader&) {
  SeekMsg(n);
  if (Found()) LoadCurrentHeader();
}

void TMsgBase::MarkScanned(int32_t n, const TMsgHeader& read) {
  TMsgHeader marked = read;
  marked.Attr |= MsgAttr::Scanned | MsgAttr::Sent;
  RewriteHeader(n, marked);
}

std::optional<TFileMark> TMsgBase::ScannedFileMark(int32_t, const TMsgHeader&) { return std::nullopt; }

size_t TMsgBase::MarkScannedAll(const std::vector<std::pair<int32_t, TMsgHeader>>& messages) {
  if (messages.empty()) return 0;
  // This is false for formats that lock each change, and then no release is called at the end.
  const bool held = HoldForChanges();
  size_t failed = 0;
  for (const auto& [n, read] : messages) {
    // Each mark is judged by itself, not by a failure before it.
    ClearStatus();
    MarkScanned(n, read);
    // Failure is read from Status after each mark, which was cleared just before.
    if (Status != MsgBaseStatus::Ok) ++failed;
  }
  // What the release writes holds the marks: without it none is sure.
  if (held && !ReleaseChanges()) {
    Status = MsgBaseStatus::WriteError;
    // A failed release counts every message as failed, even those whose marks reported Ok.
    failed = messages.size();
  }
  return failed;
}

bool TMsgBase::HoldForChanges() { return false; }
bool TMsgBase::ReleaseChanges() { return true; }

bool TMsgBase::DeleteMsg(int32_t n) {
  Status = MsgBaseStatus::Ok;
  SeekMsg(n);
  if (!Found()) return false;
  LoadCurrentHeader();
  // The message found must be n itself; a seek that ends on another number deletes nothing.
  if (CurrentMsgNum() != n) return false;
  TMemMsg msg(0);
  // The header goes out of and back into the format's buffer with Deleted set, and is then
  // rewritten in place.
  HeaderToMem(msg.Header);
  msg.SetAttr(MsgAttr::Deleted, true);
  MemToHeader(msg.Header);
  RewriteHeader(n, msg.Header);
  return Status == MsgBaseStatus::Ok;
}

bool TMsgBase::WriteReplyLinks(int32_t n, int32_t replyTo, std::span<const int32_t> answers) {
  ClearStatus();
  SeekMsg(n);
  if (!Found() || CurrentMsgNum() != n) return false;
  TMemMsg msg(0);
  ReadMsg(&msg);
  if (Status != MsgBaseStatus::Ok) return false;
  TMsgHeader header = msg.Header;
  if (replyTo != 0) header.ReplyTo = replyTo;
  if (!answers.empty()) header.FirstReply = answers.front();
  // For example, with stored links ReplyTo 12 and FirstReply 0, answers {15, 20} set FirstReply to
  // 15 and force a rewrite; with replyTo 0 and no answers, nothing differs and true returns
  // without a write.
  if (header.ReplyTo == msg.Header.ReplyTo && header.FirstReply == msg.Header.FirstReply) return true;
  RewriteHeader(n, header);
  return Status == MsgBaseStatus::Ok;
}

uint16_t TMsgBase::CopyStoredMsg(TMsgBase&, const TMsgNumberMap&) {
  // The bare base has no stored copy, so every copy fails.
  Status = MsgBaseStatus::WriteError;
  return Status;
}

bool TMsgBase::CopyStoredBaseHeader(TMsgBase&, const TMsgNumberMap&) { return true; }

int32_t TMsgBase::MsgCount() { return 0; }
int32_t TMsgBase::GetLastRead(uint16_t) { return 0; }
void TMsgBase::SetLastRead(uint16_t, int32_t) {}

int32_t TMsgBase::LastMsgNum() {
  SeekMsg(HighMsgNum());
  // If the highest number is not there, one step back is taken; the result is 0 when neither is
  // found.
  if (!Found()) SeekPrev();
  return Found() ? CurrentMsgNum() : 0;
}

MsgBaseType TMsgBase::BaseType() { return MsgBaseType::Passthrough; }

uint16_t TMsgBase::ReadMsg(TMemMsg* msg) {
  if (msg == nullptr) return 1;
  LoadMsg(*msg);
  // Text is loaded only when the header loaded Ok.
  if (Status == MsgBaseStatus::Ok) LoadText(*msg);
  TMsgHeader& h = msg->Header;
  // Zone 0 addresses take DefaultZone, even when the load failed.
  if (h.OrigAddr.Zone == 0) h.OrigAddr.Zone = DefaultZone;
  if (h.DestAddr.Zone == 0) h.DestAddr.Zone = DefaultZone;
  return Status;
}

uint16_t TMsgBase::WriteMsg(TMemMsg* msg) {
  if (msg == nullptr || !msg->HasBuffer()) return Status;
  const TMsgHeader& h = msg->Header;
  // For netmail, a non-zero point of either address is put into the FMPT or TOPT kludge before the
  // append; a point of 0 adds nothing.
  if (h.MsgType == MsgType::Netmail) {
    if (h.OrigAddr.Point != 0) msg->SetKludge("\x01" "FMPT", std::to_string(h.OrigAddr.Point));
    if (h.DestAddr.Point != 0) msg->SetKludge("\x01" "TOPT", std::to_string(h.DestAddr.Point));
  }
  AppendMsg(*msg);
  return Status;
}

void TMsgBase::HeaderToMem(TMsgHeader&) { AbstractCall("HeaderToMem"); }
void TMsgBase::MemToHeader(const TMsgHeader&) { AbstractCall("MemToHeader"); }

void TMsgBase::LoadMsg(TMemMsg& msg) {
  Status = MsgBaseStatus::Ok;
  // The message is reset as a Local one first, so fields that HeaderToMem does not set keep their
  // defaults.
  msg.Clear(MsgType::Local);
  LoadCurrentHeader();
  HeaderToMem(msg.Header);
}

void TMsgBase::LoadText(TMemMsg& msg) { msg.ParseKludges(); }

uint16_t TMsgBase::AppendMsg(TMemMsg& msg) {
  // Here it only converts the header into the format's buffer; nothing is stored.
  MemToHeader(msg.Header);
  return Status;
}

void TMsgBase::LoadCurrentHeader() { Status = MsgBaseStatus::Ok; }
