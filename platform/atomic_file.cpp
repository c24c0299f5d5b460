/*
 * Makes new file content visible only whole. AtomicFileWriter writes a temporary file beside the
 * target and keeps the first failed write. On Commit it flushes, closes and renames that file over
 * the target, and removes it on any failure. CreateNewFileWhole instead links an unnamed file
 * under a new name, falling back to an exclusive create.
 */
#include "platform/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/case_lookup.h"
#include "platform/os_error.h"
#include "platform/temp_file.h"

namespace platform {

int AtomicFileWriter::Open(const std::string& target, unsigned permissions) {
  // Drops any earlier temporary file, so reopening a writer leaves nothing behind.
  Abandon();
  if (target.empty()) return kOsPathNotFound;
  target_ = ResolvePath(target);
  firstError_ = kOsOk;
  struct stat existing;
  bool keepMode = stat(target_.c_str(), &existing) == 0;
  int rc = CreateTempFileBeside(target_, permissions, temp_, tempPath_);
  if (rc != kOsOk) return rc;
  // An existing target's mode is masked by permissions, so 0644 with 0600 gives 0600; a failed
  // fchmod removes the temporary file and returns the error.
  if (keepMode && fchmod(temp_.Descriptor(), existing.st_mode & permissions & 07777) != 0) {
    rc = OsErrorFromErrno(errno);
    Abandon();
  }
  return rc;
}

int AtomicFileWriter::Write(std::string_view data) {
  if (!temp_.IsOpen()) return kOsInvalidHandle;
  int rc = temp_.Write(data.data(), data.size());
  // Only the first error is kept, so Commit refuses even when later writes succeed.
  if (rc != kOsOk && firstError_ == kOsOk) firstError_ = rc;
  return rc;
}

int AtomicFileWriter::Commit(Flush flush) {
  // A closed or never opened temporary file fails the commit before anything is renamed.
  int rc = temp_.IsOpen() ? firstError_ : kOsInvalidHandle;
  if (rc == kOsOk && flush == Flush::kToDisk) rc = temp_.Sync();
  if (rc == kOsOk) rc = temp_.Close();
  if (rc == kOsOk && rename(tempPath_.c_str(), target_.c_str()) != 0) rc = OsErrorFromErrno(errno);
  if (rc != kOsOk) {
    Abandon();
    return rc;
  }
  // Cleared after the rename, so a later Abandon, as in the destructor, unlinks nothing.
  tempPath_.clear();
  return flush == Flush::kToDisk ? SyncDirectoryOf(target_) : kOsOk;
}

void AtomicFileWriter::Abandon() {
  temp_.Close();
  if (!tempPath_.empty()) unlink(tempPath_.c_str());
  tempPath_.clear();
}

int ReplaceFileAtomically(const std::string& target, std::string_view data, unsigned permissions) {
  AtomicFileWriter writer;
  int rc = writer.Open(target, permissions);
  if (rc == kOsOk) rc = writer.Write(data);
  if (rc == kOsOk) rc = writer.Commit();
  return rc;
}

int CreateNewFileWhole(const std::string& path, std::string_view data, unsigned permissions) {
  const std::string resolved = ResolveDirectoryPart(path);
  const size_t slash = resolved.find_last_of('/');
  const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : resolved.substr(0, slash);
  File file;
  int rc = file.Open(dir, OpenMode::kCreateUnnamed, permissions);
  if (rc == kOsOk) rc = file.Write(data.data(), data.size());
  if (rc == kOsOk) rc = file.LinkAs(resolved);
  // A taken name ends here without the fallback, and the existing file is left untouched.
  if (rc == kOsFileExists) return rc;
  if (rc == kOsOk) {
    rc = file.Close();
    // If close fails after linking, the name is removed so no file is left under it.
    if (rc != kOsOk) unlink(resolved.c_str());
    return rc;
  }
  // No unnamed file here (the file system, or no /proc): created and
  // written under its name, which a kill may leave short.
  rc = file.Open(resolved, OpenMode::kCreateNewAsNamed, permissions);
  if (rc == kOsFileExists) return rc;
  if (rc == kOsOk) rc = file.Write(data.data(), data.size());
  if (rc == kOsOk) rc = file.Close();
  if (rc != kOsOk) {
    // Closes again in case a write failed with the file still open, then removes the partial file.
    file.Close();
    unlink(resolved.c_str());
  }
  return rc;
}

int SyncPath(const std::string& path) {
  int fd = open(ResolvePath(path).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return OsErrorFromErrno(errno);
  int rc = fsync(fd) == 0 ? kOsOk : OsErrorFromErrno(errno);
  close(fd);
  return rc;
}

int SyncDirectoryOf(const std::string& path) {
  std::string resolved = ResolvePath(path);
  size_t slash = resolved.find_last_of('/');
  // A bare name syncs ".", and "/a" syncs "/".
  std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : resolved.substr(0, slash);
  return SyncPath(dir);
}

}  // namespace platform
