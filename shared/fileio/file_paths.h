#pragma once
// Existence, sizes, dates and directories of the file utilities. Names are
// taken literally (no wildcards) and found case-insensitively, as every name
// on this system is; pattern scans are platform::ListDirectory.
#include <cstdint>
#include <string>

namespace fileutil {

// False for ''; true when Name exists as a file or a directory.
bool FileExists(const std::string& Name);
// True when Name is a directory; a trailing '/' is ignored.
bool DirExists(const std::string& Name);
// Size in bytes, -1 when Name does not exist.
int32_t GetFileSize(const std::string& Name);
// Modification time in the packed form (file_time.h), 0 when Name does not exist.
int32_t GetFileTime(const std::string& Name);
// Free bytes on the file system holding Path ('' the current directory), -1 when unknown.
int64_t DiskFree(const std::string& Path);
// Whether that file system has at least MinBytes free (MinDiskSpace, bytes
// as DiskFree counts them); true without a limit (MinBytes <= 0) and when
// the free space cannot be told.
bool EnoughDiskFree(const std::string& Path, int64_t MinBytes);

// Path with a '/' at its end: trailing characters below 0x21 removed first,
// an empty result is "./".
std::string AddBackslash(const std::string& Path);
// Creates the directory and every missing parent; true when it exists afterwards.
bool MakePath(const std::string& Path);
// Erases every plain file of Dir (directories stay); true when all went.
bool CleanDirectory(const std::string& Dir);

}  // namespace fileutil
