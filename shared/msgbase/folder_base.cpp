#include "shared/msgbase/folder_base.h"

#include <algorithm>
#include <string_view>

#include "platform/file_system.h"
#include "platform/os_error.h"
#include "shared/msgbase/mem_msg.h"

bool TFolderBase::Exists() { return platform::DirectoryExists(Path); }

uint16_t TFolderBase::Open() {
  if (!Exists()) {
    Status = MsgBaseStatus::NotFound;
    return Status;
  }
  Folder.Rescan();
  Status = MsgBaseStatus::Ok;
  return Status;
}

uint16_t TFolderBase::Create(uint16_t maxMsgs, uint16_t keepDays) {
  if (Exists()) {
    Status = MsgBaseStatus::Ok;
  } else {
    TMsgBase::Create(maxMsgs, keepDays);
  }
  if (Status == MsgBaseStatus::Ok) Folder.Rescan();
  return Status;
}

uint16_t TFolderBase::EraseBase() {
  Close();
  // The folder may hold files of the sysop or of other programs; only the
  // base's own numbered messages and its lastread go.
  Folder.EraseAll();
  SetCurrent(0);
  return 0;
}

void TFolderBase::SetCurrent(int32_t n) {
  Current = n;
  IsFound = n != 0;
  CurrentFile = n != 0 ? Folder.FileName(n) : std::string();
}

void TFolderBase::SeekMsg(int32_t n) {
  Current = std::max(n, 1) - 1;
  SeekNext();
}

void TFolderBase::SeekNext() { SetCurrent(Folder.Next(Current)); }
void TFolderBase::SeekPrev() { SetCurrent(Folder.Prev(Current)); }

bool TFolderBase::DeleteMsg(int32_t n) {
  Status = MsgBaseStatus::Ok;
  return Folder.Erase(n);
}

bool TFolderBase::OpenCurrentFile(platform::File& file) {
  const int rc = file.Open(CurrentFile, platform::OpenMode::kReadKeepAccessTime);
  if (rc == platform::kOsOk) return true;
  Status = rc == platform::kOsAccessDenied ? MsgBaseStatus::Locked : MsgBaseStatus::ReadError;
  return false;
}

size_t TFolderBase::ReadText(platform::File& file, TMemMsg& msg, std::span<uint8_t> head) {
  const size_t textRoom = msg.HasBuffer() ? static_cast<size_t>(msg.BufSize()) - 1 : 0;
  // One read for the head and the text: a message file is small, a call
  // per part (or one more to find its end) is not.
  ReadBuffer.resize(head.size() + textRoom);
  size_t read = 0;
  if (file.ReadRegular(ReadBuffer.data(), ReadBuffer.size(), read) != platform::kOsOk) {
    Status = MsgBaseStatus::ReadError;
    read = 0;
  }
  const size_t headRead = std::min(read, head.size());
  std::copy_n(ReadBuffer.begin(), headRead, head.begin());
  if (msg.HasBuffer()) {
    const std::string_view text = std::string_view(ReadBuffer).substr(headRead, read - headRead);
    std::copy(text.begin(), text.end(), msg.Text());
    msg.SetTextEnd(std::min(text.size(), text.find('\0')));
  }
  return headRead;
}
