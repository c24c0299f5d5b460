#pragma once
// Crash-safe replacement of a file: the new content goes to a temporary file in
// the same directory, is flushed to the disk and renamed over the target, and
// the directory is flushed too. After a crash at any moment the target holds
// either its old or its new content, never a mix.
#include <string>
#include <string_view>

#include "platform/file.h"

namespace platform {

// Writes a file's new content; nothing changes at the target until Commit.
// Destroying an uncommitted writer removes its temporary file.
class AtomicFileWriter {
 public:
  AtomicFileWriter() = default;
  ~AtomicFileWriter() { Abandon(); }
  AtomicFileWriter(const AtomicFileWriter&) = delete;
  AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

  // Starts the new content of `target`. The new file gets the permissions of
  // an existing target limited by `permissions` (so 0600 stays private), else
  // `permissions`.
  int Open(const std::string& target, unsigned permissions = kDefaultFileMode);
  int Write(std::string_view data);
  // The temporary file, for callers that seek or write binary records.
  File& Output() { return temp_; }
  // What Commit puts on the disk: the new content and its name, or nothing
  // (for a file whose loss in a crash costs no more than writing it again:
  // the target then holds the old content or the new one, or is empty).
  enum class Flush { kToDisk, kNone };
  // Flushes, renames over the target and flushes the directory. On failure the
  // target is unchanged and the temporary file is gone.
  int Commit(Flush flush = Flush::kToDisk);
  // Drops the new content; the target stays as it was.
  void Abandon();
  bool IsOpen() const { return temp_.IsOpen(); }

 private:
  File temp_;
  std::string tempPath_;
  std::string target_;
  int firstError_ = 0;
};

// Replaces the content of `target` with `data` through AtomicFileWriter.
int ReplaceFileAtomically(const std::string& target, std::string_view data,
                          unsigned permissions = kDefaultFileMode);

// Creates the new file `path` holding `data` such that the name appears only
// with all of it: a kill at any moment leaves the whole file or none, never
// an empty or short one a reader would take for a message. The data is
// written into an unnamed file of the directory, which is then linked under
// the name; where the file system has no unnamed files, the file is created
// and written as usual. 0, kOsFileExists when the name is taken, or an OS
// error code (then no file is left under the name).
int CreateNewFileWhole(const std::string& path, std::string_view data, unsigned permissions = kDefaultFileMode);

// Flushes a file (or directory) named by path to the disk.
int SyncPath(const std::string& path);
// Flushes the directory holding `path`, making a rename or creation there durable.
int SyncDirectoryOf(const std::string& path);

}  // namespace platform
