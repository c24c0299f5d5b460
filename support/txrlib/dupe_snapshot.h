#pragma once
// The duplicate-check file as the store stood at one moment, put in place
// later: a toss takes one at the end of each batch and writes it only once
// the messages whose checksums it holds are on the disk, while the store
// goes on taking the checksums of the next batch. It shares nothing with
// the store, so it may be written on another thread.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/atomic_file.h"
#include "platform/locks.h"

namespace txrcrc {

class DupeSnapshot {
 public:
  DupeSnapshot(std::string file_name, std::vector<uint8_t> image)
      : file_name_(std::move(file_name)), image_(std::move(image)) {}

  const std::string& FileName() const { return file_name_; }
  // Writes the content into a new file beside the store's file, which stays
  // as it is: a sync of the file system after this covers the new content.
  // 0 or an OS error code.
  int Prepare();
  // Puts the prepared content in place (after a crash the file holds either
  // the old or the new content) and locks the new file at once, so no other
  // program loads it before the store is done. 0 or an OS error code (the
  // old file stays).
  int Commit();
  // Drops the prepared content; the file stays as it was.
  void Abandon() { writer_.Abandon(); }
  bool Committed() const { return committed_; }
  // The lock on the committed file, for the store to hold from now on; null
  // when not committed or when another program got to the file first.
  std::unique_ptr<platform::FileLock> TakeHold() { return std::move(hold_); }

 private:
  std::string file_name_;
  std::vector<uint8_t> image_;
  platform::AtomicFileWriter writer_;
  std::unique_ptr<platform::FileLock> hold_;
  bool committed_ = false;
};

}  // namespace txrcrc
