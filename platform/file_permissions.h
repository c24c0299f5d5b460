#pragma once
// The permission bits of an existing file, so a copy can carry them over
// (an archiver copied by the installation program stays executable, a copied
// store holding passwords stays private).
#include <string>

namespace platform {

// The permission bits (rwx for user, group, others) of `path`; 0 on success,
// else an OS/2 error code.
int GetFilePermissions(const std::string& path, unsigned& permissions);
// True when `path`, spelt exactly so, is a regular file with an execute bit:
// a program is found as a shell finds it, so a missing one costs no look
// through its directory for other spellings.
bool IsExecutableFile(const std::string& path);
// True when this process may create files in the existing directory `path`.
bool DirectoryWritable(const std::string& path);
// Sets the permission bits of the existing `path`; 0 or an OS/2 error code.
int SetFilePermissions(const std::string& path, unsigned permissions);

}  // namespace platform
