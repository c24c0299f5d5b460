#include "shared/msgbase/html_base.h"

#include "platform/file.h"
#include "platform/os_error.h"
#include "shared/fileio/file_paths.h"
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
  size_t read = 0;
  if (!ReadCurrentFile(msg, {}, read)) return;
  HeaderToMem(msg.Header);
  msg.ParseKludges();
}

uint16_t THtmlBase::AppendMsg(TMemMsg& msg) {
  DropReadAhead();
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
