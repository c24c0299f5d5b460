#include "shared/msgbase/folder_base.h"

#include <algorithm>
#include <string_view>

#include "platform/file_system.h"
#include "platform/os_error.h"
#include "shared/fileio/file_retry.h"
#include "shared/fileio/planted_file.h"
#include "shared/msgbase/mem_msg.h"

namespace {

// What is read ahead of each file: more than most messages hold; a larger
// one is read again whole when its reader takes more.
constexpr size_t kReadAheadBytes = 64 * 1024;

}  // namespace

bool TFolderBase::Exists() { return platform::DirectoryExists(Path); }

uint16_t TFolderBase::Open() {
  DropReadAhead();
  if (!Exists()) {
    Status = MsgBaseStatus::NotFound;
    return Status;
  }
  Folder.Rescan();
  Status = MsgBaseStatus::Ok;
  return Status;
}

uint16_t TFolderBase::Close() {
  Held.Release();
  return TMsgBase::Close();
}

bool TFolderBase::HoldFolder(uint16_t tries) {
  const int rc = fileutil::RetryWhile(platform::kOsLockViolation, fileutil::kRetryDelay, [this] {
    return Held.Acquire(Path, platform::LockKind::kExclusive, platform::LockWait::kTry);
  }, tries);
  if (rc != platform::kOsOk) {
    Status = MsgBaseStatus::Locked;
    return false;
  }
  // Whoever held it may have renumbered the files meanwhile.
  DropReadAhead();
  Folder.Rescan();
  SetCurrent(0);
  return true;
}

bool TFolderBase::HoldForWalk() {
  // About a minute: as long as the cleaner waits for a base itself.
  constexpr uint16_t kWalkTries = 600;
  return HoldFolder(kWalkTries);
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
  DropReadAhead();
  Close();
  // The folder may hold files of the sysop or of other programs; only the
  // base's own numbered messages and its lastread go.
  Folder.EraseAll();
  SetCurrent(0);
  return 0;
}

void TFolderBase::SetCurrent(int32_t n) {
  CurrentHandle.Close();
  ReadLength = -1;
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
  DropReadAhead();
  Status = MsgBaseStatus::Ok;
  return Folder.Erase(n);
}

void TFolderBase::ExpectWalkFrom(int32_t n, std::size_t openFiles, std::span<platform::WorkerThread> readers) {
  ReadAhead.reset();
  // One of the files is the folder's own handle.
  if (openFiles < 2 || readers.empty()) return;
  std::vector<std::string> names;
  for (int32_t k = Folder.Next(std::max(n, 1) - 1); k != 0; k = Folder.Next(k)) names.push_back(Folder.Name(k));
  // The walk that reads ahead is the scan's, which marks what it sent in
  // the files it read, each held to what was read: the reading threads
  // hash that, which the walk's thread would do otherwise.
  const auto hash = [unchecked = unchecked_](std::string_view bytes) {
    return TFileMark::TReadContent::HashOf(bytes, unchecked);
  };
  if (names.size() > 1)
    ReadAhead = std::make_unique<platform::FileReadAhead>(
        Folder.Directory(), std::move(names), platform::FileReadAhead::Handles::kKeepForWriting, kReadAheadBytes,
        readers, std::min(openFiles - 1, platform::FileReadAhead::kDefaultWindow), hash);
}

std::optional<TFileMark::TReadContent> TFolderBase::CurrentReadContent() const {
  if (ReadLength < 0) return std::nullopt;
  const auto length = static_cast<size_t>(ReadLength);
  if (ReadHashed) return TFileMark::TReadContent{length, ReadWholeFile, ReadHash, unchecked_};
  return TFileMark::TReadContent::Of(std::string_view(ReadBuffer).substr(0, length), ReadWholeFile, unchecked_);
}

bool TFolderBase::ReadCurrentFile(TMemMsg& msg, std::span<uint8_t> head, size_t& read) {
  const size_t textRoom = msg.HasBuffer() ? static_cast<size_t>(msg.BufSize()) - 1 : 0;
  const size_t wanted = head.size() + textRoom;
  platform::FileReadAhead::Content ahead;
  // A file that filled what was read ahead may hold more than that; a
  // failure is met again below, to be told as it comes.
  // CurrentFile is the folder and the name.
  const std::string_view name = std::string_view(CurrentFile).substr(Folder.Directory().size());
  const bool taken = ReadAhead && ReadAhead->Take(name, ahead) && ahead.error == platform::kOsOk &&
                     (ahead.bytes.size() < ReadAhead->MaxBytes() || wanted <= ReadAhead->MaxBytes());
  int rc = platform::kOsOk;
  if (taken) {
    ReadBuffer.swap(ahead.bytes);
    CurrentHandle = std::move(ahead.file);
    read = std::min(ReadBuffer.size(), wanted);
    ReadLength = static_cast<int64_t>(ReadBuffer.size());
    ReadWholeFile = ReadBuffer.size() < ReadAhead->MaxBytes();
    ReadHash = ahead.digest;
    ReadHashed = true;
  } else {
    ReadHashed = false;
    platform::File file;
    // The folder may be shared with a mailbox program: a link another user
    // put there is named and passed over, not read as a message.
    rc = file.OpenGuarded(CurrentFile, platform::OpenMode::kReadKeepAccessTime);
    if (rc != platform::kOsOk) {
      const bool planted = fileutil::ReportPlantedFile(CurrentFile, "gelesen", false);
      Status = rc == platform::kOsAccessDenied && !planted ? MsgBaseStatus::Locked : MsgBaseStatus::ReadError;
      return false;
    }
    // One read for the head and the text: a message file is small, a call
    // per part (or one more to find its end) is not.
    ReadBuffer.resize(wanted);
    rc = file.ReadRegular(ReadBuffer.data(), ReadBuffer.size(), read);
    ReadLength = static_cast<int64_t>(read);
    ReadWholeFile = read < wanted;
  }
  if (rc != platform::kOsOk) {
    Status = MsgBaseStatus::ReadError;
    read = 0;
    ReadLength = -1;
  }
  const size_t headRead = std::min(read, head.size());
  std::copy_n(ReadBuffer.begin(), headRead, head.begin());
  if (msg.HasBuffer()) {
    const std::string_view text = std::string_view(ReadBuffer).substr(headRead, read - headRead);
    std::copy(text.begin(), text.end(), msg.Text());
    msg.SetTextEnd(std::min(text.size(), text.find('\0')));
  }
  return true;
}
