/*
 * Creates, measures, inspects and removes directory trees without following symbolic links, and
 * renames without replacing. nftw callbacks take no context, so RemoveDirectoryTree and
 * DirectoryTreeSize keep their results in namespace variables that each call resets first.
 */
#include "platform/private_directory.h"

#include <fcntl.h>
#include <ftw.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "platform/os_error.h"

namespace platform {

int MakePrivateDirectory(const std::string& parent, const std::string& prefix, std::string& path) {
  std::string pattern = parent;
  if (!pattern.empty() && pattern.back() != '/') pattern += '/';
  pattern += prefix + "XXXXXX";
  // mkdtemp replaces the six X's inside pattern's own buffer and creates the directory with mode
  // 0700.
  if (!mkdtemp(pattern.data())) {
    path.clear();
    return OsErrorFromErrno(errno);
  }
  path = pattern;
  return kOsOk;
}

namespace {
int firstTreeError = 0;

int RemoveEntry(const char* p, const struct stat*, int, struct FTW*) {
  // FTW_DEPTH visits entries before their directory, so remove finds each directory empty;
  // returning 0 keeps the walk going after a failure, and only the first error is kept.
  if (remove(p) != 0 && firstTreeError == 0) firstTreeError = OsErrorFromErrno(errno);
  return 0;
}
}  // namespace

int RemoveDirectoryTree(const std::string& path) {
  firstTreeError = 0;
  // FTW_PHYS reports a link as an entry of its own, so remove deletes the link, not its target; 16
  // is the most descriptors nftw keeps open. A missing root makes nftw fail, giving 2.
  if (nftw(path.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS) != 0 && firstTreeError == 0)
    firstTreeError = OsErrorFromErrno(errno);
  return firstTreeError;
}

namespace {
int64_t treeBytes = 0;

int AddEntrySize(const char*, const struct stat* st, int type, struct FTW*) {
  // With FTW_PHYS links come as FTW_SL and are not counted; a missing root fails nftw and the sum
  // stays 0.
  if (type == FTW_F && S_ISREG(st->st_mode)) treeBytes += st->st_size;
  return 0;
}
}  // namespace

int64_t DirectoryTreeSize(const std::string& path) {
  treeBytes = 0;
  nftw(path.c_str(), AddEntrySize, 16, FTW_PHYS);
  return treeBytes;
}

std::vector<std::string> SymbolicLinksBelow(const std::string& path) {
  namespace fs = std::filesystem;
  std::vector<std::string> links;
  std::error_code error;
  // The iterator follows no links unless asked to.
  for (fs::recursive_directory_iterator it(path, error), end; !error && it != end; it.increment(error))
    if (it->is_symlink(error)) links.push_back(it->path().lexically_relative(path).string());
  return links;
}

bool IsPlainFile(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

int RenameNoReplace(const std::string& from, const std::string& to) {
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return kOsOk;
  // EINVAL or ENOSYS mean the flag is not supported; anything else, such as EEXIST (80), is the
  // answer.
  if (errno != EINVAL && errno != ENOSYS) return OsErrorFromErrno(errno);
  // File systems without the flag: a hard link fails on an existing name.
  if (link(from.c_str(), to.c_str()) != 0) return OsErrorFromErrno(errno);
  // The link leaves both names in place; removing `from` completes the move, and a failure here is
  // not reported.
  unlink(from.c_str());
  return kOsOk;
}

}  // namespace platform
