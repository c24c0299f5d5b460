#include "platform/dir_listing.h"

#include <dirent.h>

#include <algorithm>

#include "platform/case_lookup.h"

namespace platform {
namespace {

bool MatchFrom(std::string_view mask, std::string_view name) {
  // Iterative match with one backtrack point for the last '*'.
  size_t m = 0, n = 0, starMask = std::string_view::npos, starName = 0;
  while (n < name.size()) {
    if (m < mask.size() && mask[m] == '*') {
      starMask = m++;
      starName = n;
    } else if (m < mask.size() && (mask[m] == '?' || FoldAsciiCase(mask[m]) == FoldAsciiCase(name[n]))) {
      ++m;
      ++n;
    } else if (starMask != std::string_view::npos) {
      m = starMask + 1;
      n = ++starName;
    } else {
      return false;
    }
  }
  while (m < mask.size() && mask[m] == '*') ++m;
  return m == mask.size();
}

}  // namespace

bool WildcardMatch(std::string_view mask, std::string_view name) {
  if (MatchFrom(mask, name)) return true;
  if (mask.size() >= 2 && mask.substr(mask.size() - 2) == ".*" &&
      name.find('.') == std::string_view::npos) {
    return MatchFrom(mask.substr(0, mask.size() - 2), name);
  }
  return false;
}

bool HasWildcards(std::string_view text) {
  return text.find_first_of("*?") != std::string_view::npos;
}

std::vector<FileInfo> ListDirectory(const std::string& pathWithMask) {
  std::vector<FileInfo> result;
  size_t slash = pathWithMask.find_last_of('/');
  std::string dir = slash == std::string::npos ? "." : pathWithMask.substr(0, slash + 1);
  std::string mask = slash == std::string::npos ? pathWithMask : pathWithMask.substr(slash + 1);
  if (mask.empty()) mask = "*";
  dir = ResolvePath(dir);
  DIR* d = opendir(dir.c_str());
  if (!d) return result;
  std::vector<std::string> names;
  while (dirent* e = readdir(d)) {
    std::string_view name(e->d_name);
    if (name == "." || name == "..") continue;
    if (WildcardMatch(mask, name)) names.emplace_back(name);
  }
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    FileInfo info;
    // An entry that vanished meanwhile or a dangling link is skipped.
    if (GetFileInfoAt(dirfd(d), name, info)) result.push_back(std::move(info));
  }
  closedir(d);
  return result;
}

}  // namespace platform
