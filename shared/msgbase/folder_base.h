#pragma once
// A message base kept as a folder of numbered files (msg_folder.h): opening,
// walking, counting, deleting and the "lastread" file work alike whatever
// the files hold, so the bases of such folders share them here.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "platform/file_read_ahead.h"
#include "platform/folder_lock.h"
#include "shared/msgbase/file_mark.h"
#include "shared/msgbase/msg_folder.h"
#include "shared/msgbase/msgbase.h"

class TFolderBase : public TMsgBase {
 public:
  // Files are named N.<extension>, N written with at least `digits` digits.
  // `unchecked`: the bytes of a message's file that may change without
  // changing its message (of static storage; see TFileMark::TReadContent).
  TFolderBase(std::string extension, int digits, std::span<const TFileMark::TByteRange> unchecked = {})
      : Folder(std::move(extension), digits), unchecked_(unchecked) {}

  uint16_t Open() override;
  // Lets go of the folder held.
  uint16_t Close() override;
  uint16_t EraseBase() override;
  uint16_t Create(uint16_t maxMsgs, uint16_t keepDays) override;
  bool Exists() override;
  int32_t CurrentMsgNum() override { return Current; }
  void SeekMsg(int32_t n) override;
  void SeekNext() override;
  void SeekPrev() override;
  void ExpectWalkFrom(int32_t n, std::size_t openFiles, std::span<platform::WorkerThread> readers) override;
  bool HoldForWalk() override;
  bool Found() override { return IsFound && Current != 0; }
  int32_t HighMsgNum() override { return Folder.High(); }
  int32_t LowMsgNum() override { return Folder.Low(); }
  int32_t MsgCount() override { return Folder.Count(); }
  bool DeleteMsg(int32_t n) override;
  int32_t GetLastRead(uint16_t user) override { return Folder.GetLastRead(user); }
  void SetLastRead(uint16_t user, int32_t n) override { Folder.SetLastRead(user, n); }

  bool MsgExists(int32_t n) { return Folder.Exists(n); }
  void Rescan() { Folder.Rescan(); }
  // Holds the folder until Close against the other programs that hold it
  // so (the cleaner while it renumbers the files, a scan while it marks
  // them), trying `tries` times, kRetryDelay apart, while one of them has
  // it; once held, the numbering is read anew. False (Status Locked) when
  // it stays busy, or when the folder cannot be locked.
  bool HoldFolder(uint16_t tries);

 protected:
  // Reads the current message's file, leaving its access time alone (a
  // scan reads every file of the folder): its first head.size() bytes into
  // `head`, the others into the message's buffer as its text, which ends at
  // its NUL byte or where the buffer ends; `read` gets the number of bytes
  // the file gave. False with Status set when it cannot be opened; a read
  // error sets Status and gives nothing.
  bool ReadCurrentFile(TMemMsg& msg, std::span<uint8_t> head, size_t& read);
  // What the current message's file held when ReadCurrentFile read it, but
  // the unchecked bytes; none when it was not read since the walk came to it.
  std::optional<TFileMark::TReadContent> CurrentReadContent() const;
  // Files read ahead of a walk may no longer be what is on the disk once the
  // base changed them.
  void DropReadAhead() { ReadAhead.reset(); }
  // The handle the current message's file was read through when the walk
  // read it ahead, open for writing; closed when the walk moves on. Whoever
  // writes into the message may take it.
  platform::File CurrentHandle;

  TMsgFolder Folder;
  int32_t Current = 0;
  std::string CurrentFile;  // the file of message Current, '' when none

 private:
  void SetCurrent(int32_t n);

  std::string ReadBuffer;  // a file as read, kept for its capacity
  // How much of ReadBuffer the current message's file gave (-1: it was not
  // read), and whether that was all the file held.
  int64_t ReadLength = -1;
  bool ReadWholeFile = false;
  // The hash of ReadBuffer's bytes but the unchecked ones, when the thread
  // that read the file ahead worked it out (ReadHashed).
  std::size_t ReadHash = 0;
  bool ReadHashed = false;
  const std::span<const TFileMark::TByteRange> unchecked_;
  // The files of a walk, read ahead (ExpectWalkFrom); null when none.
  std::unique_ptr<platform::FileReadAhead> ReadAhead;

  bool IsFound = false;
  platform::FolderLock Held;
};
