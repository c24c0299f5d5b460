#pragma once
// Whole-path operations on files and directories. Paths are resolved
// case-insensitively (case_lookup.h); results are OS/2 error codes, 0 on success.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/file.h"

namespace platform {

// What a directory entry tells about a file.
struct FileInfo {
  std::string name;          // name without directory, as spelt on disk
  bool isDirectory = false;
  bool isRegular = false;
  bool readOnly = false;     // no write permission for the owner
  int64_t size = 0;          // bytes
  int64_t modifyTime = 0;    // mtime, seconds since 1970 UTC
  // The entry is a symbolic link (the fields above tell what it points to);
  // set by ListDirectory only.
  bool isLink = false;
};

// Attributes of `path` (following symbolic links); false when it does not exist.
bool GetFileInfo(const std::string& path, FileInfo& info);
// As GetFileInfo for the entry `name` of the open directory `dirFd`, by its
// exact name (one stat, no case lookup: for names just read from that directory).
bool GetFileInfoAt(int dirFd, const std::string& name, FileInfo& info);
// True when `path` names an existing file or directory; the name is literal, no wildcards.
bool PathExists(const std::string& path);
// True when `path` names an existing directory.
bool DirectoryExists(const std::string& path);
// Size in bytes, -1 when the file does not exist.
int64_t FileSize(const std::string& path);
// Modification time (seconds since 1970 UTC), -1 when the file does not exist.
int64_t FileModifyTime(const std::string& path);
// The same in nanoseconds, as fine as the file system keeps it: tells apart
// two changes within one second.
int64_t FileModifyTimeNs(const std::string& path);
// Sets the modification time of an existing file to now; it is not created.
int TouchFile(const std::string& path);
// As TouchFile, for a file in a folder others may write (a mailer's flag):
// opened as File::OpenGuarded opens it, so no link of another user's there
// is followed (kOsAccessDenied).
int TouchFileGuarded(const std::string& path);

int RemoveFile(const std::string& path);
// Renames (replacing an existing target, as rename(2) does); 17 across file systems.
int RenamePath(const std::string& from, const std::string& to);
// Gives the existing file `from` the second name `to` (a hard link); 80 when
// `to` exists, an error as well where the file system has no such names.
int LinkPath(const std::string& from, const std::string& to);
int MakeDirectory(const std::string& path);
// Creates the directory and every missing parent; 0 when it already exists.
int MakeDirectories(const std::string& path);
int RemoveDirectory(const std::string& path);
// The current working directory, empty when it cannot be read.
std::string CurrentDirectory();
int ChangeDirectory(const std::string& path);

// The one spelling of a place: names found as on disk (ResolvePath),
// symbolic links, "." and ".." resolved, repeated and trailing '/' dropped
// (also for what does not exist yet); for telling whether two configured
// paths name the same file or directory.
std::string CanonicalPath(const std::string& path);

// Reads the whole file into `out`.
int ReadWholeFile(const std::string& path, std::string& out);
// Creates or empties the file and writes `data` (not crash-safe; see atomic_file.h).
int WriteWholeFile(const std::string& path, std::string_view data,
                   unsigned permissions = kDefaultFileMode);
// As ReadWholeFile and WriteWholeFile, for a file in a folder that another
// program's user may write as well (semaphores, lists a mailbox program
// leaves): the file is opened as File::OpenGuarded opens it, so a link or a
// file of another user's there is refused (kOsAccessDenied).
int ReadWholeFileGuarded(const std::string& path, std::string& out);
int WriteWholeFileGuarded(const std::string& path, std::string_view data);

// Free bytes for an unprivileged user on the file system holding `path`, -1 on failure.
int64_t FreeDiskSpace(const std::string& path);
// The soft limit of open files, -1 when unknown.
int64_t FileHandleLimit();
// Raises the soft limit of open files by `increase` (at most to the hard limit);
// returns the resulting limit, -1 on failure.
int64_t RaiseFileHandleLimit(int64_t increase);

}  // namespace platform
