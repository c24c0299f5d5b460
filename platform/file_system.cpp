/*
 * Wraps POSIX file and directory calls behind OS/2-style results: most functions run the path
 * through ResolvePath, treat an empty path as not found, and turn errno into a code through
 * Result. The guarded functions open through File::OpenGuarded and act on that descriptor instead
 * of the name. Whole-file reads and writes share ReadOpened and WriteOpened, which take the open's
 * result, so each kind of open uses the same path.
 */
#include "platform/file_system.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <filesystem>
#include <vector>

#include "platform/case_lookup.h"
#include "platform/os_error.h"

namespace platform {
namespace {

// Must run straight after the call whose rc it gets, before anything else can change errno.
int Result(int rc) { return rc == 0 ? kOsOk : OsErrorFromErrno(errno); }

// Gives the last path component, ignoring trailing slashes: "a/b//" finds end at 2 and the slash
// at 1, giving "b"; "///" gives "/" and "" gives "".
std::string BaseName(const std::string& path) {
  size_t end = path.find_last_not_of('/');
  if (end == std::string::npos) return path.empty() ? path : "/";
  size_t slash = path.find_last_of('/', end);
  size_t start = slash == std::string::npos ? 0 : slash + 1;
  return path.substr(start, end + 1 - start);
}

}  // namespace

bool GetFileInfoAt(int dirFd, const std::string& name, FileInfo& info) {
  struct stat st;
  // Flags 0 make fstatat follow a symbolic link, so the fields describe what it points to.
  if (fstatat(dirFd, name.c_str(), &st, 0) != 0) return false;
  info.name = BaseName(name);
  info.isDirectory = S_ISDIR(st.st_mode);
  info.isRegular = S_ISREG(st.st_mode);
  info.readOnly = (st.st_mode & S_IWUSR) == 0;
  info.size = st.st_size;
  info.modifyTime = st.st_mtim.tv_sec;
  return true;
}

bool GetFileInfo(const std::string& path, FileInfo& info) {
  if (path.empty()) return false;
  return GetFileInfoAt(AT_FDCWD, ResolvePath(path), info);
}

bool PathExists(const std::string& path) {
  FileInfo info;
  return GetFileInfo(path, info);
}

bool DirectoryExists(const std::string& path) {
  FileInfo info;
  return GetFileInfo(path, info) && info.isDirectory;
}

int64_t FileSize(const std::string& path) {
  FileInfo info;
  return GetFileInfo(path, info) ? info.size : -1;
}

int64_t FileModifyTime(const std::string& path) {
  FileInfo info;
  return GetFileInfo(path, info) ? info.modifyTime : -1;
}

int64_t FileModifyTimeNs(const std::string& path) {
  struct stat st;
  if (path.empty() || stat(ResolvePath(path).c_str(), &st) != 0) return -1;
  // Seconds and nanoseconds are combined: 2 s and 5 ns give 2000000005.
  return static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

int TouchFile(const std::string& path) {
  if (path.empty()) return kOsFileNotFound;
  // Null times set both the access and the modification time to now.
  return Result(utimensat(AT_FDCWD, ResolvePath(path).c_str(), nullptr, 0));
}

int TouchFileGuarded(const std::string& path) {
  File file;
  const int rc = file.OpenGuarded(path, OpenMode::kReadWrite);
  if (rc != kOsOk) return rc;
  // The time is set through the descriptor OpenGuarded opened, so it reaches the file that was
  // checked, not whatever the name points to later.
  return Result(futimens(file.Descriptor(), nullptr));
}

int RemoveFile(const std::string& path) {
  if (path.empty()) return kOsFileNotFound;
  return Result(unlink(ResolvePath(path).c_str()));
}

int RenamePath(const std::string& from, const std::string& to) {
  if (from.empty() || to.empty()) return kOsFileNotFound;
  std::string source = ResolvePath(from);
  std::string target = ResolvePath(to);
  // Renaming a file to another spelling of its own name changes its case.
  struct stat a, b;
  // The same device and inode mean both names reach one file, as with two spellings the case
  // lookup maps to one entry. A rename onto itself does nothing, so only the directory part of
  // `to` is resolved, and its last component keeps the spelling given.
  if (lstat(source.c_str(), &a) == 0 && lstat(target.c_str(), &b) == 0 &&
      a.st_dev == b.st_dev && a.st_ino == b.st_ino) {
    target = ResolveDirectoryPart(to);
  }
  return Result(rename(source.c_str(), target.c_str()));
}

int LinkPath(const std::string& from, const std::string& to) {
  if (from.empty() || to.empty()) return kOsFileNotFound;
  return Result(link(ResolvePath(from).c_str(), ResolvePath(to).c_str()));
}

int MakeDirectory(const std::string& path) {
  if (path.empty()) return kOsPathNotFound;
  return Result(mkdir(ResolvePath(path).c_str(), 0777));
}

int MakeDirectories(const std::string& path) {
  if (path.empty()) return kOsPathNotFound;
  if (DirectoryExists(path)) return kOsOk;
  // Each prefix ending before a '/' and finally the whole path.
  for (size_t i = 1; i <= path.size(); ++i) {
    // For "a/b/c" this tries "a", "a/b" and "a/b/c" in turn.
    if (i < path.size() && path[i] != '/') continue;
    std::string prefix = path.substr(0, i);
    if (DirectoryExists(prefix)) continue;
    int rc = MakeDirectory(prefix);
    // A kOsFileExists where a directory now stands means another process made it meanwhile; a file
    // in its place still fails.
    if (rc != kOsOk && !(rc == kOsFileExists && DirectoryExists(prefix))) return rc;
  }
  return kOsOk;
}

int RemoveDirectory(const std::string& path) {
  if (path.empty()) return kOsPathNotFound;
  return Result(rmdir(ResolvePath(path).c_str()));
}

std::string CurrentDirectory() {
  std::vector<char> buffer(PATH_MAX);
  for (;;) {
    if (getcwd(buffer.data(), buffer.size())) return std::string(buffer.data());
    if (errno != ERANGE) return {};
    // The buffer is doubled from PATH_MAX on ERANGE only; any other failure yields an empty
    // string.
    buffer.resize(buffer.size() * 2);
  }
}

int ChangeDirectory(const std::string& path) {
  if (path.empty()) return kOsPathNotFound;
  return Result(chdir(ResolvePath(path).c_str()));
}

namespace {

// Reads what `file` holds, when opening it gave `opened` 0.
int ReadOpened(File& file, int opened, std::string& out) {
  out.clear();
  // out is cleared first, so a failed open leaves it empty.
  return opened != kOsOk ? opened : file.ReadRest(out);
}

// Writes data into `file`, when opening it gave `opened` 0, and closes it.
int WriteOpened(File& file, int opened, std::string_view data) {
  if (opened != kOsOk) return opened;
  const int rc = file.Write(data.data(), data.size());
  const int closed = file.Close();
  // A write error wins over the close's error; the close's result is reported only when the write
  // succeeded.
  return rc != kOsOk ? rc : closed;
}

}  // namespace

int ReadWholeFile(const std::string& path, std::string& out) {
  File file;
  return ReadOpened(file, file.Open(path, OpenMode::kRead), out);
}

int ReadWholeFileGuarded(const std::string& path, std::string& out) {
  File file;
  return ReadOpened(file, file.OpenGuarded(path, OpenMode::kRead), out);
}

int WriteWholeFile(const std::string& path, std::string_view data, unsigned permissions) {
  File file;
  return WriteOpened(file, file.Open(path, OpenMode::kCreateTruncate, permissions), data);
}

int WriteWholeFileGuarded(const std::string& path, std::string_view data) {
  File file;
  // Opens with kCreateTruncate through OpenGuarded: in a folder others may write, a planted link
  // or another user's file is refused instead of truncated.
  return WriteOpened(file, file.OpenGuarded(path, OpenMode::kCreateTruncate), data);
}

std::string CanonicalPath(const std::string& path) {
  std::error_code ec;
  const std::string resolved = ResolvePath(path);
  // weakly_canonical resolves the part that exists and appends the rest; on an error the resolved
  // path is kept, and trailing slashes are then stripped, though a lone "/" stays.
  const std::filesystem::path real = std::filesystem::weakly_canonical(resolved, ec);
  std::string text = ec ? resolved : real.string();
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  return text;
}

int64_t FreeDiskSpace(const std::string& path) {
  struct statvfs vfs;
  std::string resolved = ResolvePath(path.empty() ? "." : path);
  if (statvfs(resolved.c_str(), &vfs) != 0) return -1;
  // Multiplies the blocks free to unprivileged users by the fragment size: 1000 blocks of 4096
  // bytes give 4096000.
  return static_cast<int64_t>(vfs.f_bavail) * static_cast<int64_t>(vfs.f_frsize);
}

int64_t FileHandleLimit() {
  struct rlimit limit;
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return -1;
  // An unlimited soft limit reads as INT64_MAX.
  return limit.rlim_cur == RLIM_INFINITY ? INT64_MAX : static_cast<int64_t>(limit.rlim_cur);
}

int64_t RaiseFileHandleLimit(int64_t increase) {
  struct rlimit limit;
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return -1;
  if (increase > 0 && limit.rlim_cur != RLIM_INFINITY) {
    rlim_t wanted = limit.rlim_cur + static_cast<rlim_t>(increase);
    // The new soft limit is capped at the hard limit: soft 1024, hard 4096 and an increase of 8192
    // set 4096. A non-positive increase or an unlimited soft limit just reports the current limit.
    if (limit.rlim_max != RLIM_INFINITY && wanted > limit.rlim_max) wanted = limit.rlim_max;
    limit.rlim_cur = wanted;
    if (setrlimit(RLIMIT_NOFILE, &limit) != 0) return -1;
  }
  return FileHandleLimit();
}

}  // namespace platform
