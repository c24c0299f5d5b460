#include "shared/msgbase/html_base.h"

#include <algorithm>

#include "platform/file.h"
#include "platform/file_system.h"
#include "platform/os_error.h"
#include "shared/config/file_paths.h"
#include "shared/msgbase/html_page.h"
#include "shared/msgbase/mem_msg.h"

namespace {

constexpr size_t kMaxPath = 255;

std::string NameOnly(const std::string& path) { return path.substr(path.rfind('/') + 1); }

}  // namespace

void THtmlBase::SetPath(const std::string& path) {
  Path = fileutil::AddBackslash(path).substr(0, kMaxPath);
  Folder.SetDirectory(Path);
}

bool THtmlBase::Exists() { return platform::DirectoryExists(Path); }

uint16_t THtmlBase::Open() {
  if (!Exists()) {
    Status = MsgBaseStatus::NotFound;
    return Status;
  }
  Folder.Rescan();
  Status = MsgBaseStatus::Ok;
  return Status;
}

uint16_t THtmlBase::Create(uint16_t maxMsgs, uint16_t keepDays) {
  if (Exists()) {
    Status = MsgBaseStatus::Ok;
  } else {
    TMsgBase::Create(maxMsgs, keepDays);
  }
  if (Status == MsgBaseStatus::Ok) Folder.Rescan();
  return Status;
}

uint16_t THtmlBase::EraseBase() {
  Close();
  fileutil::CleanDirectory(Path);
  Folder.Clear();
  SetCurrent(0);
  return 0;
}

void THtmlBase::SetCurrent(int32_t n) {
  Current = n;
  IsFound = n != 0;
  CurrentPage = n != 0 ? Folder.FileName(n) : std::string();
}

void THtmlBase::SeekMsg(int32_t n) {
  Current = std::max(n, 1) - 1;
  SeekNext();
}

void THtmlBase::SeekNext() { SetCurrent(Folder.Next(Current)); }
void THtmlBase::SeekPrev() { SetCurrent(Folder.Prev(Current)); }

void THtmlBase::HeaderToMem(TMsgHeader& header) {
  header.OrigAddr = TNodeAddr{};
  header.DestAddr = TNodeAddr{};
  header.Attr = MsgAttr::Sent | MsgAttr::Scanned;
}

// A page keeps no header of its own.
void THtmlBase::MemToHeader(const TMsgHeader&) {}

void THtmlBase::LoadMsg(TMemMsg& msg) {
  msg.Clear(MsgType::Local);
  Status = MsgBaseStatus::Ok;
  platform::File file;
  const int rc = file.Open(CurrentPage, platform::OpenMode::kRead);
  if (rc != platform::kOsOk) {
    Status = rc == platform::kOsAccessDenied ? MsgBaseStatus::Locked : MsgBaseStatus::ReadError;
    return;
  }
  if (msg.HasBuffer()) {
    size_t read = 0;
    if (file.Read(msg.Text(), static_cast<size_t>(msg.BufSize()) - 1, read) != platform::kOsOk) {
      Status = MsgBaseStatus::ReadError;
      read = 0;
    }
    const std::string_view text(msg.Text(), read);
    msg.SetTextEnd(std::min(read, text.find('\0')));
  }
  HeaderToMem(msg.Header);
  msg.ParseKludges();
}

uint16_t THtmlBase::AppendMsg(TMemMsg& msg) {
  MemToHeader(msg.Header);
  const int32_t n = Folder.WriteNext(htmlpage::MessagePage(msg));
  if (n == 0) {
    Status = MsgBaseStatus::WriteError;
    return Status;
  }
  LastPage = NameOnly(Folder.FileName(n));
  // The page is written; a lost index entry only hides it from the index.
  platform::File index;
  if (index.Open(Path + htmlpage::IndexName, platform::OpenMode::kAppend) == platform::kOsOk) {
    index.Write(htmlpage::IndexEntry(LastPage, msg.GetFrom(), msg.GetSubject()));
  }
  Status = MsgBaseStatus::Ok;
  return Status;
}

// Pages are written once; a header change has nowhere to go.
void THtmlBase::RewriteHeader(int32_t, const TMsgHeader&) { Status = MsgBaseStatus::Ok; }

bool THtmlBase::DeleteMsg(int32_t n) {
  Status = MsgBaseStatus::Ok;
  return Folder.Erase(n);
}
