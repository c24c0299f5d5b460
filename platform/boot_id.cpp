#include "platform/boot_id.h"

#include <fstream>

namespace platform {

const std::string& BootId() {
  // A file's time stamp cannot tell a start: the system's clock may be set
  // while it runs, and a shared file system stamps files by another's clock.
  static const std::string id = [] {
    std::string line;
    std::ifstream file("/proc/sys/kernel/random/boot_id");
    std::getline(file, line);
    return line.find(' ') == std::string::npos ? line : std::string();
  }();
  return id;
}

}  // namespace platform
