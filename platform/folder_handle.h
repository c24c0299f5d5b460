#pragma once
// An open handle on a folder, for opening many files in it by their bare
// names (File::OpenIn): the system then looks up one name per file, not
// the folder's whole path again each time.
#include <string>

namespace platform {

class FolderHandle {
 public:
  FolderHandle() = default;
  ~FolderHandle();
  FolderHandle(const FolderHandle&) = delete;
  FolderHandle& operator=(const FolderHandle&) = delete;

  // Opens the folder at `path` (resolved case-insensitively): 0, or the OS
  // error; a handle open before is closed first.
  int Open(const std::string& path);
  bool IsOpen() const { return fd_ >= 0; }
  int Descriptor() const { return fd_; }
  // The folder's path as opened, ending in '/'.
  const std::string& Path() const { return path_; }
  // Whether anyone but the running user and root may write the folder, as
  // it was when opened: files in it are opened guarded (File::OpenGuarded).
  bool OthersMayWrite() const { return othersMayWrite_; }

 private:
  void Close();

  int fd_ = -1;
  std::string path_;
  bool othersMayWrite_ = false;
};

}  // namespace platform
