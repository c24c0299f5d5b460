/*
 * Answers questions about names on disk through the platform layer and turns failures into plain
 * sentinel results (false, -1 or 0) instead of error codes. GetFileTime converts the local
 * modification time into the packed form of file_time. EnoughDiskFree builds on DiskFree, MakePath
 * on DirExists and CleanDirectory on AddBackslash. CleanDirectory reports itself through
 * MessageProc when DebugMode is set.
 */
#include "shared/fileio/file_paths.h"

#include <algorithm>

#include "platform/clock.h"
#include "platform/dir_listing.h"
#include "platform/file_system.h"
#include "shared/fileio/base_globals.h"
#include "shared/fileio/file_time.h"
#include "shared/fileio/message_proc.h"
#include "support/znlib/znstring.h"

namespace fileutil {

bool FileExists(const std::string& Name) { return !Name.empty() && platform::PathExists(Name); }

bool DirExists(const std::string& Name) {
  std::string dir = Name;
  // Only one trailing '/' is dropped, and not from "/" itself, so the root stays a valid name.
  if (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  return !dir.empty() && platform::DirectoryExists(dir);
}

int32_t GetFileSize(const std::string& Name) {
  if (Name.empty()) return -1;
  const int64_t size = platform::FileSize(Name);
  // Sizes above INT32_MAX are clamped to INT32_MAX instead of turning negative in the 32-bit
  // result.
  return size < 0 ? -1 : static_cast<int32_t>(std::min<int64_t>(size, INT32_MAX));
}

int32_t GetFileTime(const std::string& Name) {
  platform::LocalTime local;
  if (Name.empty()) return 0;
  const int64_t mtime = platform::FileModifyTime(Name);
  // A failed modification-time query and a failed local conversion both give 0, the same value as
  // a missing file.
  if (mtime < 0 || !platform::ToLocalTime(mtime, local)) return 0;
  const zndate::TDateTime16 dt{static_cast<uint16_t>(local.Year), static_cast<uint16_t>(local.Month),
                               static_cast<uint16_t>(local.Day),  static_cast<uint16_t>(local.Hour),
                               static_cast<uint16_t>(local.Min),  static_cast<uint16_t>(local.Sec)};
  return PackFileTime(dt);
}

int64_t DiskFree(const std::string& Path) { return platform::FreeDiskSpace(Path.empty() ? "." : Path); }

bool EnoughDiskFree(const std::string& Path, int64_t MinBytes) {
  if (MinBytes <= 0) return true;
  const int64_t free = DiskFree(Path);
  // An unknown (negative) free count counts as enough, so a failed query never makes this return
  // false.
  return free < 0 || free >= MinBytes;
}

std::string AddBackslash(const std::string& Path) {
  std::string path = znstring::TRIMTRAIL(Path);
  // Input that is only whitespace trims to empty and becomes the current directory.
  if (path.empty()) return "./";
  if (path.back() != '/') path += '/';
  return path;
}

bool MakePath(const std::string& Path) {
  // An existing directory returns true without calling MakeDirectories, so repeated calls succeed.
  if (DirExists(Path)) return true;
  return !Path.empty() && platform::MakeDirectories(Path) == 0;
}

bool CleanDirectory(const std::string& Dir) {
  if (DebugMode) MessageProc(0, "Clean Directory: " + Dir, 4);
  const std::string dir = AddBackslash(Dir);
  bool allErased = true;
  // Entries that are not regular files, such as subdirectories, are skipped and do not affect the
  // result.
  for (const platform::FileInfo& file : platform::ListDirectory(dir + "*.*")) {
    if (file.isRegular && platform::RemoveFile(dir + file.name) != 0) allErased = false;
  }
  return allErased;
}

}  // namespace fileutil
