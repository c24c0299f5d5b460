#include "shared/engine/toss/toss_buffer_files.h"

#include <cctype>
#include <cstdio>
#include <string_view>

#include "platform/dir_listing.h"
#include "platform/file_system.h"

namespace {

constexpr int kBufferNames = 0x1000;
// "localpkt.BAD" is a packet set aside, never a buffer.
constexpr int kSetAsideNumber = 0xBAD;
constexpr std::string_view kStem = "localpkt.";

std::string BufferExtension(int n) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%03X", n & 0xFFF);
  return buf;
}

// "localpkt." and three hex digits, in any case, "BAD" excepted.
bool IsBufferName(std::string_view name) {
  if (name.size() != kStem.size() + 3) return false;
  int number = 0;
  for (size_t i = 0; i < name.size(); ++i) {
    const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(name[i])));
    if (i < kStem.size()) {
      if (c != kStem[i]) return false;
    } else if (c >= '0' && c <= '9') {
      number = number * 16 + (c - '0');
    } else if (c >= 'a' && c <= 'f') {
      number = number * 16 + (c - 'a' + 10);
    } else {
      return false;
    }
  }
  return number != kSetAsideNumber;
}

}  // namespace

std::string ReserveTossBufferName(const std::string& workDir) {
  for (int n = 0; n < kBufferNames; ++n) {
    if (n == kSetAsideNumber) continue;
    const std::string name = workDir + std::string(kStem) + BufferExtension(n);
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
    if (info.isRegular && IsBufferName(info.name)) list.push_back(dir + info.name);
  return list;
}
