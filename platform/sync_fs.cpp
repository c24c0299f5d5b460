#include "platform/sync_fs.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <set>

#include "platform/os_error.h"

namespace platform {

namespace {

// The path itself when it exists, else its nearest existing parent; dev gets
// its file system. Directories met before (known) are not looked at again:
// the paths of one sync mostly share a few.
std::string ExistingAncestor(std::string path, std::map<std::string, dev_t>& known, dev_t& dev) {
  struct stat st;
  while (!path.empty()) {
    if (const auto it = known.find(path); it != known.end()) {
      dev = it->second;
      return path;
    }
    if (stat(path.c_str(), &st) == 0) {
      dev = st.st_dev;
      known.emplace(path, dev);
      return path;
    }
    const size_t slash = path.find_last_of('/', path.size() > 1 ? path.size() - 2 : 0);
    if (slash == std::string::npos) break;
    path = slash == 0 ? "/" : path.substr(0, slash);
  }
  dev = stat(".", &st) == 0 ? st.st_dev : 0;
  return ".";
}

}  // namespace

int SyncFileSystems(const std::vector<std::string>& paths) {
  std::set<dev_t> done;
  std::map<std::string, dev_t> known;
  int result = 0;
  for (const std::string& path : paths) {
    dev_t dev = 0;
    const std::string existing = ExistingAncestor(path, known, dev);
    // A file system synced already needs no second one.
    if (done.contains(dev)) continue;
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
