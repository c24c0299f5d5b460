#include "platform/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/case_lookup.h"
#include "platform/folder_handle.h"
#include "platform/foreign_write.h"
#include "platform/os_error.h"

namespace platform {
namespace {

int Flags(OpenMode mode) {
  switch (mode) {
    case OpenMode::kRead: return O_RDONLY;
    case OpenMode::kReadKeepAccessTime: return O_RDONLY | O_NOATIME;
    case OpenMode::kReadWrite: return O_RDWR;
    case OpenMode::kReadWriteKeepAccessTime: return O_RDWR | O_NOATIME;
    case OpenMode::kOpenOrCreate: return O_RDWR | O_CREAT;
    case OpenMode::kCreateTruncate: return O_RDWR | O_CREAT | O_TRUNC;
    case OpenMode::kCreateNew:
    case OpenMode::kCreateNewAsNamed: return O_RDWR | O_CREAT | O_EXCL;
    case OpenMode::kAppend: return O_WRONLY | O_CREAT | O_APPEND;
    case OpenMode::kCreateUnnamed: return O_RDWR | O_TMPFILE;
  }
  return O_RDONLY;
}

int LastError() { return OsErrorFromErrno(errno); }

// Repeats one read or write call until count bytes are moved, an error other
// than an interruption, or (when zeroEnds) a call that moves nothing: the end
// of a file being read.
template <class Step>
int TransferAll(size_t count, size_t& done, bool zeroEnds, Step step) {
  done = 0;
  while (done < count) {
    const ssize_t n = step(done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return LastError();
    }
    if (n == 0 && zeroEnds) break;
    done += static_cast<size_t>(n);
  }
  return kOsOk;
}

// Opens path, relative to the folder `at` (AT_FDCWD: the working folder).
int OpenRetrying(int at, const std::string& path, int flags, unsigned permissions) {
  for (;;) {
    const int fd = openat(at, path.c_str(), flags, permissions);
    if (fd >= 0) return fd;
    if (errno == EINTR) continue;
    // Only the owner may keep the access time: others read as usual.
    if (errno == EPERM && (flags & O_NOATIME)) {
      flags &= ~O_NOATIME;
      continue;
    }
    return fd;
  }
}

// Whether anyone but the running user and root may write the folder of
// the file at `path`.
bool OthersMayWriteFolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  const ForeignWrite::Who who = ForeignWriteOf(folder).who;
  return who != ForeignWrite::Who::NoOne && who != ForeignWrite::Who::Missing;
}

// Whether a file found in a folder others may write may be taken: a
// regular file with one name; with ownOnly, one of the running user or root.
bool MayTake(int fd, bool ownOnly) {
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1) return false;
  return !ownOnly || st.st_uid == geteuid() || st.st_uid == 0;
}

// Closes fd and fails with err: -1, errno set.
int Refuse(int fd, int err) {
  close(fd);
  errno = err;
  return -1;
}

// Opens `name` relative to the folder `at` as File::OpenGuarded does: the
// descriptor, or -1 with errno set (EACCES for a file refused).
int OpenGuardedAt(int at, const std::string& name, OpenMode mode, unsigned permissions) {
  const int flags = Flags(mode) | O_CLOEXEC | O_NOFOLLOW;
  // An exclusive create fails on any name there, a link's too.
  if (flags & O_EXCL) return OpenRetrying(at, name, flags, permissions);
  const bool creates = (flags & O_CREAT) != 0;
  // A file removed between the create and the open is tried again, a few
  // times: another user may keep removing it.
  for (int tries = 0; tries < 3; ++tries) {
    if (creates) {
      const int made = OpenRetrying(at, name, (flags & ~O_TRUNC) | O_EXCL, permissions);
      if (made >= 0 || errno != EEXIST) return made;
    }
    // Without waiting: a FIFO put there must not hold the run.
    const int fd = OpenRetrying(at, name, (flags & ~(O_CREAT | O_TRUNC)) | O_NONBLOCK, permissions);
    if (fd < 0 && creates && errno == ENOENT) continue;
    if (fd < 0) {
      // A link, or a FIFO or device no one reads (ENXIO): refused.
      if (errno == ELOOP || errno == ENXIO) errno = EACCES;
      return fd;
    }
    if (!MayTake(fd, creates)) return Refuse(fd, EACCES);
    if (fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0 || ((flags & O_TRUNC) && ftruncate(fd, 0) != 0))
      return Refuse(fd, errno);
    return fd;
  }
  errno = EACCES;
  return -1;
}

}  // namespace

File::~File() { Close(); }

File::File(File&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      path_(std::move(other.path_)),
      identityKnown_(std::exchange(other.identityKnown_, false)),
      device_(other.device_),
      inode_(other.inode_) {}

File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    Close();
    fd_ = std::exchange(other.fd_, -1);
    path_ = std::move(other.path_);
    identityKnown_ = std::exchange(other.identityKnown_, false);
    device_ = other.device_;
    inode_ = other.inode_;
  }
  return *this;
}

int File::Open(const std::string& path, OpenMode mode, unsigned permissions) {
  Close();
  if (path.empty()) return kOsFileNotFound;
  const int flags = Flags(mode) | O_CLOEXEC;
  int fd = -1;
  // A file opened without creating it is mostly named as spelt on disk (the
  // name came from a listing): try that first, look for another spelling
  // only when it is missing.
  if (!(flags & O_CREAT)) {
    fd = OpenRetrying(AT_FDCWD, path, flags, permissions);
    if (fd < 0 && errno != ENOENT && errno != ENOTDIR) return LastError();
  }
  std::string resolved = path;
  if (fd < 0) {
    // An existing file of another spelling is the file meant; a missing one is
    // created under the caller's spelling (ResolvePath keeps it).
    resolved = mode == OpenMode::kCreateNewAsNamed ? ResolveDirectoryPart(path) : ResolvePath(path);
    fd = OpenRetrying(AT_FDCWD, resolved, flags, permissions);
    if (fd < 0) return LastError();
  }
  fd_ = fd;
  identityKnown_ = false;
  path_ = std::move(resolved);
  return kOsOk;
}

int File::OpenGuarded(const std::string& path, OpenMode mode, unsigned permissions) {
  if (path.empty()) return Open(path, mode, permissions);
  // A missing file is made under the caller's spelling, as Open makes it.
  std::string resolved = mode == OpenMode::kCreateNewAsNamed ? ResolveDirectoryPart(path) : ResolvePath(path);
  if (!OthersMayWriteFolderOf(resolved)) return Open(path, mode, permissions);
  Close();
  const int fd = OpenGuardedAt(AT_FDCWD, resolved, mode, permissions);
  if (fd < 0) return LastError();
  Adopt(fd, std::move(resolved));
  return kOsOk;
}

int File::OpenIn(const FolderHandle& folder, const std::string& name, OpenMode mode, unsigned permissions) {
  Close();
  if (!folder.IsOpen() || name.empty()) return kOsFileNotFound;
  const int fd = folder.OthersMayWrite() ? OpenGuardedAt(folder.Descriptor(), name, mode, permissions)
                                         : OpenRetrying(folder.Descriptor(), name, Flags(mode) | O_CLOEXEC, permissions);
  if (fd < 0) return LastError();
  Adopt(fd, folder.Path() + name);
  return kOsOk;
}

void File::Adopt(int fd, std::string path) {
  fd_ = fd;
  identityKnown_ = false;
  path_ = std::move(path);
}

int File::LinkAs(const std::string& path) {
  if (fd_ < 0) return kOsInvalidHandle;
  // An unnamed file is linked through its name under /proc, which needs no
  // privilege (linking the descriptor itself does).
  const std::string self = "/proc/self/fd/" + std::to_string(fd_);
  if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) != 0) return LastError();
  path_ = path;
  return kOsOk;
}

int File::Close() {
  if (fd_ < 0) return kOsOk;
  int rc = close(fd_);
  fd_ = -1;
  identityKnown_ = false;
  // After EINTR the descriptor is gone on Linux; nothing to retry.
  return rc == 0 || errno == EINTR ? kOsOk : LastError();
}

int File::Read(void* buffer, size_t count, size_t& done) {
  done = 0;
  if (fd_ < 0) return kOsInvalidHandle;
  char* p = static_cast<char*>(buffer);
  return TransferAll(count, done, true, [&](size_t at) { return read(fd_, p + at, count - at); });
}

int File::ReadRegular(void* buffer, size_t count, size_t& done) {
  done = 0;
  if (fd_ < 0) return kOsInvalidHandle;
  ssize_t n;
  do n = read(fd_, buffer, count);
  while (n < 0 && errno == EINTR);
  if (n < 0) return LastError();
  done = static_cast<size_t>(n);
  return kOsOk;
}

int File::Write(const void* buffer, size_t count) {
  if (fd_ < 0) return kOsInvalidHandle;
  const char* p = static_cast<const char*>(buffer);
  size_t written = 0;
  return TransferAll(count, written, false, [&](size_t at) { return write(fd_, p + at, count - at); });
}

int File::ReadAt(int64_t offset, void* buffer, size_t count, size_t& done) {
  done = 0;
  if (fd_ < 0) return kOsInvalidHandle;
  if (offset < 0) return kOsInvalidParameter;
  char* p = static_cast<char*>(buffer);
  return TransferAll(count, done, true, [&](size_t at) {
    return pread(fd_, p + at, count - at, static_cast<off_t>(offset + static_cast<int64_t>(at)));
  });
}

int File::ReadRegularAt(int64_t offset, void* buffer, size_t count, size_t& done) {
  done = 0;
  if (fd_ < 0) return kOsInvalidHandle;
  if (offset < 0) return kOsInvalidParameter;
  ssize_t n;
  do n = pread(fd_, buffer, count, static_cast<off_t>(offset));
  while (n < 0 && errno == EINTR);
  if (n < 0) return LastError();
  done = static_cast<size_t>(n);
  return kOsOk;
}

int File::WriteAt(int64_t offset, const void* buffer, size_t count) {
  if (fd_ < 0) return kOsInvalidHandle;
  if (offset < 0) return kOsInvalidParameter;
  const char* p = static_cast<const char*>(buffer);
  size_t written = 0;
  return TransferAll(count, written, false, [&](size_t at) {
    return pwrite(fd_, p + at, count - at, static_cast<off_t>(offset + static_cast<int64_t>(at)));
  });
}

int File::ReadRest(std::string& out) {
  out.clear();
  char buffer[65536];
  for (;;) {
    size_t done = 0;
    int rc = Read(buffer, sizeof buffer, done);
    if (rc != kOsOk) return rc;
    out.append(buffer, done);
    if (done < sizeof buffer) return kOsOk;
  }
}

int File::Seek(int64_t offset) {
  if (fd_ < 0) return kOsInvalidHandle;
  if (offset < 0) return kOsInvalidParameter;
  return lseek(fd_, static_cast<off_t>(offset), SEEK_SET) < 0 ? LastError() : kOsOk;
}

int File::SeekToEnd() {
  if (fd_ < 0) return kOsInvalidHandle;
  return lseek(fd_, 0, SEEK_END) < 0 ? LastError() : kOsOk;
}

int64_t File::Position() const {
  if (fd_ < 0) return -1;
  return lseek(fd_, 0, SEEK_CUR);
}

bool File::IsAtPath(const std::string& path) const {
  int64_t size = 0;
  return IsAtPath(path, size);
}

bool File::IsAtPath(const std::string& path, int64_t& size) const {
  size = -1;
  if (fd_ < 0) return false;
  if (!identityKnown_) {
    struct stat held;
    if (fstat(fd_, &held) != 0) return false;
    device_ = held.st_dev;
    inode_ = held.st_ino;
    identityKnown_ = true;
  }
  // The name's file is the open one: its size is the open file's.
  struct stat named;
  if (stat(path.c_str(), &named) != 0 || named.st_dev != device_ || named.st_ino != inode_) return false;
  size = static_cast<int64_t>(named.st_size);
  return true;
}

int64_t File::Size() const {
  struct stat st;
  if (fd_ < 0 || fstat(fd_, &st) != 0) return -1;
  return st.st_size;
}

int File::Truncate(int64_t size) {
  if (fd_ < 0) return kOsInvalidHandle;
  if (size < 0) return kOsInvalidParameter;
  return ftruncate(fd_, static_cast<off_t>(size)) != 0 ? LastError() : kOsOk;
}

int File::Sync() {
  if (fd_ < 0) return kOsInvalidHandle;
  return fsync(fd_) != 0 ? LastError() : kOsOk;
}

void File::StartWriteback() {
  if (fd_ >= 0) sync_file_range(fd_, 0, 0, SYNC_FILE_RANGE_WRITE);
}

}  // namespace platform
