#pragma once
// An open file: a descriptor owned by an object, closed with it. Paths are
// resolved case-insensitively; descriptors are close-on-exec so no archiver
// inherits them. Every call returns an OS/2 error code, 0 on success.
#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

class FolderHandle;

enum class OpenMode {
  kRead,            // existing file, read only
  // As kRead, but reading leaves the access time as it was where the system
  // allows it (for the owner of the file): updating it costs a metadata
  // write per file, which a run reading thousands of files need not pay.
  kReadKeepAccessTime,
  kReadWrite,       // existing file, read and write
  kReadWriteKeepAccessTime,  // kReadWrite, reading as kReadKeepAccessTime
  kOpenOrCreate,    // read and write, created when missing, kept otherwise
  kCreateTruncate,  // read and write, created or emptied
  kCreateNew,       // read and write, fails with 80 when the file exists
  // As kCreateNew, but only the directory is resolved: the file is made
  // under exactly the given name, and only that spelling fails with 80. For
  // a caller that knows the names in the directory already, without the
  // directory listing that looking for other spellings costs.
  kCreateNewAsNamed,
  kAppend,          // write at the end, created when missing
  // Read and write, a new file without a name in the directory given as
  // the path (where the file system allows it): LinkAs names it.
  kCreateUnnamed,
};

// Permissions of new files: the umask applies; 0600 for files holding passwords.
constexpr unsigned kDefaultFileMode = 0666;
constexpr unsigned kPrivateFileMode = 0600;

class File {
 public:
  File() = default;
  ~File();
  File(File&& other) noexcept;
  File& operator=(File&& other) noexcept;
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  // Opens `path` (an open file is closed first); new files get `permissions`.
  int Open(const std::string& path, OpenMode mode, unsigned permissions = kDefaultFileMode);
  // As Open, for a file in a folder that another program's user may write
  // as well (the mailer's semaphores, a netmail folder, the lists of a
  // mailbox program): a symbolic or hard link of another user's there would
  // take what is read or written to a file of their choosing. So when
  // anyone but the running user and root may write the folder, the name is
  // never followed as a symbolic link, a file is created only exclusively,
  // and an existing one is taken only when it is a regular file with a
  // single name; one the modes that create would write (kOpenOrCreate,
  // kCreateTruncate, kAppend) also only when it belongs to the running user
  // or root. kOsAccessDenied when the file there is refused. In a folder
  // no one else may write it opens as Open.
  int OpenGuarded(const std::string& path, OpenMode mode, unsigned permissions = kDefaultFileMode);
  // Opens the file `name` of `folder` as spelt there, no other spelling
  // looked for: for names a listing of the folder gave. Path() is the
  // folder's path and the name. In a folder others may write (FolderHandle::
  // OthersMayWrite) it is opened as OpenGuarded opens.
  int OpenIn(const FolderHandle& folder, const std::string& name, OpenMode mode,
             unsigned permissions = kDefaultFileMode);
  // Gives a file opened kCreateUnnamed the name `path` in its directory;
  // kOsFileExists when the name is taken. Path() is then `path`.
  int LinkAs(const std::string& path);
  // Closes the file; reports a failing close (a lost delayed write).
  int Close();
  bool IsOpen() const { return fd_ >= 0; }
  int Descriptor() const { return fd_; }
  // The path as opened on disk (after case resolution).
  const std::string& Path() const { return path_; }

  // Reads up to `count` bytes; fewer only at the end of the file. `done` gets the number read.
  int Read(void* buffer, size_t count, size_t& done);
  // As Read, for a regular file: the system gives such a file all it holds
  // up to `count` in one call, so no second call looks for the end.
  int ReadRegular(void* buffer, size_t count, size_t& done);
  // Writes all `count` bytes or fails.
  int Write(const void* buffer, size_t count);
  int Write(const std::string& data) { return Write(data.data(), data.size()); }
  // As Read and Write, at `offset` instead of the current position, which
  // they leave as it is: one call each, no seek before.
  int ReadAt(int64_t offset, void* buffer, size_t count, size_t& done);
  // As ReadAt, for a regular file, in one call as ReadRegular.
  int ReadRegularAt(int64_t offset, void* buffer, size_t count, size_t& done);
  int WriteAt(int64_t offset, const void* buffer, size_t count);
  // Reads everything from the current position to the end.
  int ReadRest(std::string& out);
  int Seek(int64_t offset);
  int SeekToEnd();
  // Current position, -1 on failure.
  int64_t Position() const;
  // Size of the open file, -1 on failure.
  int64_t Size() const;
  // True when `path` names the open file itself (through symbolic links, as
  // opening it would); false when another file was renamed over that name
  // (a base rebuilt by another program) or the name is gone.
  bool IsAtPath(const std::string& path) const;
  // As IsAtPath, giving the size of the open file as well (-1 when false).
  bool IsAtPath(const std::string& path, int64_t& size) const;
  int Truncate(int64_t size);
  // Flushes data and metadata to the disk (fsync).
  int Sync();
  // Starts writing the file's changed data to the disk without waiting for
  // it, so that a later Sync finds less to wait for; a hint, no promise.
  void StartWriteback();

 private:
  // Takes the descriptor of a file opened as `path`.
  void Adopt(int fd, std::string path);

  int fd_ = -1;
  std::string path_;
  // The device and inode of the open file, asked of the descriptor once:
  // a base checks its files are still at their names at every lock.
  mutable bool identityKnown_ = false;
  mutable uint64_t device_ = 0;
  mutable uint64_t inode_ = 0;
};

}  // namespace platform
