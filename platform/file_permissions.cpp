/*
 * Reads and sets a file's rwx bits with stat and chmod, turning errno into OS/2 error codes; an
 * empty path counts as not found.
 */
#include "platform/file_permissions.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/case_lookup.h"
#include "platform/os_error.h"

namespace platform {

int GetFilePermissions(const std::string& path, unsigned& permissions) {
  struct stat st;
  if (path.empty()) return kOsFileNotFound;
  if (stat(ResolvePath(path).c_str(), &st) != 0) return OsErrorFromErrno(errno);
  // Masking with 0777 drops the set-user-ID, set-group-ID and sticky bits, so 04755 comes back as
  // 0755; SetFilePermissions masks the same way.
  permissions = st.st_mode & 0777;
  return kOsOk;
}

bool IsExecutableFile(const std::string& path) {
  struct stat st;
  return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 0111) != 0;
}

bool DirectoryWritable(const std::string& path) {
  return !path.empty() && access(ResolvePath(path).c_str(), W_OK | X_OK) == 0;
}

int SetFilePermissions(const std::string& path, unsigned permissions) {
  if (path.empty()) return kOsFileNotFound;
  if (chmod(ResolvePath(path).c_str(), permissions & 0777) != 0) return OsErrorFromErrno(errno);
  return kOsOk;
}

}  // namespace platform
