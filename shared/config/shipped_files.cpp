#include "shared/config/shipped_files.h"

#include <filesystem>

#include "platform/file_permissions.h"
#include "platform/file_system.h"

namespace {

constexpr const char* kDataDir = "../share/tavrix/";

}  // namespace

std::vector<std::string> ShippedFilePlaces(const std::string& programDir, const std::string& name) {
  // The program directory comes from /proc/self/exe, which has no links
  // left, so "bin/.." can be folded by text.
  const std::string data = std::filesystem::path(programDir + kDataDir).lexically_normal().string();
  return {programDir + name, data + name};
}

std::string FindShippedFile(const std::string& programDir, const std::string& name) {
  for (const std::string& place : ShippedFilePlaces(programDir, name))
    if (platform::PathExists(place)) return place;
  return "";
}

std::string CompiledFileDir(const std::string& source, const std::string& homeDir) {
  const std::string dir = source.substr(0, source.rfind('/') + 1);
  if (!dir.empty() && platform::DirectoryWritable(dir)) return dir;
  return homeDir;
}
