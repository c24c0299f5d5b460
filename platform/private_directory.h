#pragma once
// A directory of our own for untrusted content (what an archiver extracts
// from an inbound bundle): created fresh with a free name and mode 0700,
// looked at without following symbolic links, and removed with everything
// in it without ever leaving the tree.
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// Creates "<parent>/<prefix>XXXXXX" (a free random name) with mode 0700;
// `path` gets its name. 0 or an OS error code.
int MakePrivateDirectory(const std::string& parent, const std::string& prefix, std::string& path);

// Removes the directory and everything below it. Symbolic links are removed
// as links, never followed. 0 or the first OS error code.
int RemoveDirectoryTree(const std::string& path);

// The bytes the regular files below the directory take (links not
// followed), for watching what an archiver extracts; 0 for a missing one.
int64_t DirectoryTreeSize(const std::string& path);

// The symbolic links below the directory (links not followed), as paths
// relative to it, in no order.
std::vector<std::string> SymbolicLinksBelow(const std::string& path);

// True when the exact path (no case lookup) is a regular file itself, not a
// symbolic link, directory or device.
bool IsPlainFile(const std::string& path);

// Renames `from` to `to` only when `to` does not exist: 0, 80 when it does,
// else an OS error code. Exact paths, no case lookup.
int RenameNoReplace(const std::string& from, const std::string& to);

}  // namespace platform
