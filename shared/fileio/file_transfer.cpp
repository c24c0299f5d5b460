#include "shared/fileio/file_transfer.h"

#include <vector>

#include "platform/atomic_file.h"
#include "platform/case_lookup.h"
#include "platform/file.h"
#include "platform/file_permissions.h"
#include "platform/file_system.h"
#include "platform/os_error.h"
#include "shared/fileio/base_globals.h"
#include "shared/fileio/file_paths.h"
#include "shared/fileio/message_proc.h"
#include "support/znlib/znstring.h"

namespace fileutil {
namespace {

constexpr size_t kCopyBufferSize = 8192;

// Two names of one file: equal after the case-insensitive lookup.
bool SameFile(const std::string& a, const std::string& b) {
  return platform::ResolvePath(a) == platform::ResolvePath(b);
}

}  // namespace

bool EraseFile(const std::string& Name) {
  if (!FileExists(Name)) return true;
  if (DebugMode) MessageProc(0, "Erase File: " + Name, 4);
  return platform::RemoveFile(Name) == platform::kOsOk;
}

bool RenameFile(const std::string& Source, const std::string& Target) {
  if (!FileExists(Source) || FileExists(Target)) return false;
  return platform::RenamePath(Source, Target) == platform::kOsOk;
}

bool MoveFile(const std::string& Source, const std::string& Target) {
  if (!FileExists(Source)) return false;
  // A target that is the source under another spelling must not be erased.
  if (!SameFile(Source, Target) && !EraseFile(Target)) return false;
  const int renamed = platform::RenamePath(Source, Target);
  if (renamed == platform::kOsOk) return true;
  if (renamed != platform::kOsNotSameDevice) return false;
  return CopyFile(Source, Target) && EraseFile(Source);
}

int BackupFile(const std::string& Name, bool Private) {
  if (!FileExists(Name)) return platform::kOsOk;
  const std::string backup = znstring::FORCEEXTENSION(Name, "bak");
  // "x.bak" is its own backup name; erasing the "older backup" would erase it.
  if (SameFile(Name, backup)) return platform::kOsOk;
  if (FileExists(backup)) {
    const int erased = platform::RemoveFile(backup);
    if (erased != platform::kOsOk) return erased;
  }
  // Closed before the backup is made, so the passwords are never open to
  // others under the backup's name.
  if (Private) {
    const int closed = platform::SetFilePermissions(Name, platform::kPrivateFileMode);
    if (closed != platform::kOsOk) return closed;
  }
  // A second name of the same file: the file stays where it is until its new
  // content replaces it, and a full disk has room for the backup too.
  const int linked = platform::LinkPath(Name, backup);
  if (linked == platform::kOsOk) return linked;
  // A file system without hard links gets a copy.
  return CopyFile(Name, backup) ? platform::kOsOk : linked;
}

bool CopyFile(const std::string& Source, const std::string& Target) {
  platform::File in;
  if (in.Open(Source, platform::OpenMode::kRead) != platform::kOsOk) return false;
  unsigned permissions = platform::kDefaultFileMode;
  if (platform::GetFilePermissions(Source, permissions) != platform::kOsOk) return false;

  platform::AtomicFileWriter out;
  if (out.Open(Target, permissions) != platform::kOsOk) return false;
  std::vector<char> buffer(kCopyBufferSize);
  for (;;) {
    size_t done = 0;
    if (in.Read(buffer.data(), buffer.size(), done) != platform::kOsOk) return false;
    if (done == 0) break;
    if (out.Write(std::string_view(buffer.data(), done)) != platform::kOsOk) return false;
  }
  return out.Commit() == platform::kOsOk;
}

}  // namespace fileutil
