#include "shared/engine/toss_buffer_files.h"

#include <cstdio>

#include "platform/dir_listing.h"
#include "platform/file_system.h"

namespace {

constexpr int kBufferNames = 0x1000;

std::string BufferExtension(int n) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%03X", n & 0xFFF);
  return buf;
}

}  // namespace

std::string ReserveTossBufferName(const std::string& workDir) {
  for (int n = 0; n < kBufferNames; ++n) {
    const std::string name = workDir + "localpkt." + BufferExtension(n);
    if (platform::PathExists(name)) continue;
    // Reserve it at once, so no other line takes it.
    if (platform::WriteWholeFile(name, "") != 0) return "";
    return name;
  }
  // All 4096 names are taken: the search ends without one.
  return "";
}

std::vector<std::string> ListTossBuffers(const std::string& dir) {
  std::vector<std::string> list;
  if (dir.empty()) return list;
  for (const platform::FileInfo& info : platform::ListDirectory(dir + "localpkt.*"))
    if (info.isRegular) list.push_back(dir + info.name);
  return list;
}
