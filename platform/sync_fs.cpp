#include "platform/sync_fs.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <set>

#include "platform/os_error.h"

namespace platform {

namespace {

// The path itself when it exists, else its nearest existing parent.
std::string ExistingAncestor(std::string path) {
  struct stat st;
  while (!path.empty()) {
    if (stat(path.c_str(), &st) == 0) return path;
    const size_t slash = path.find_last_of('/', path.size() > 1 ? path.size() - 2 : 0);
    if (slash == std::string::npos) return ".";
    path = slash == 0 ? "/" : path.substr(0, slash);
  }
  return ".";
}

}  // namespace

int SyncFileSystems(const std::vector<std::string>& paths) {
  std::set<dev_t> done;
  int result = 0;
  for (const std::string& path : paths) {
    const std::string existing = ExistingAncestor(path);
    const int fd = open(existing.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      if (result == 0) result = OsErrorFromErrno(errno);
      continue;
    }
    struct stat st;
    if (fstat(fd, &st) == 0 && done.insert(st.st_dev).second && syncfs(fd) != 0 && result == 0)
      result = OsErrorFromErrno(errno);
    close(fd);
  }
  return result;
}

}  // namespace platform
