/*
 * Finds files by name ignoring ASCII case. ResolvePath keeps a path that exists as it is.
 * Otherwise it walks the path component by component, replacing each missing one with a directory
 * entry that matches it ignoring case. Once a component has no match, the rest are appended
 * unchanged.
 */
#include "platform/case_lookup.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <vector>

#include "platform/os_error.h"

namespace platform {
namespace {

bool Exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

std::string Join(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  if (dir.back() == '/') return dir + name;
  return dir + "/" + name;
}

// The entry of `dir` equal to `name` ignoring case; empty when there is none.
std::string FindIgnoringCase(const std::string& dir, const std::string& name) {
  DIR* d = opendir(dir.empty() ? "." : dir.c_str());
  if (!d) {
    NoteDescriptorShortage(errno);
    return {};
  }
  std::string best;
  while (dirent* e = readdir(d)) {
    std::string_view entry(e->d_name);
    // Among several matches the lowest in byte order wins, so "A" beats "a" and the choice does
    // not depend on readdir's order.
    if (NamesEqualIgnoringCase(entry, name) && (best.empty() || entry < best)) best = entry;
  }
  closedir(d);
  return best;
}

std::vector<std::string> SplitComponents(const std::string& path) {
  std::vector<std::string> parts;
  size_t i = 0;
  while (i < path.size()) {
    size_t slash = path.find('/', i);
    if (slash == std::string::npos) slash = path.size();
    // Empty components from repeated, leading or trailing slashes are dropped.
    if (slash > i) parts.push_back(path.substr(i, slash - i));
    i = slash + 1;
  }
  return parts;
}

}  // namespace

bool NamesEqualIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (FoldAsciiCase(a[i]) != FoldAsciiCase(b[i])) return false;
  }
  return true;
}

std::string ResolvePath(const std::string& path) {
  if (path.empty() || Exists(path)) return path;
  std::string current = path[0] == '/' ? "/" : "";
  std::vector<std::string> parts = SplitComponents(path);
  bool matching = true;
  for (const std::string& part : parts) {
    std::string candidate = Join(current, part);
    // "." and ".." are kept as written and never searched for.
    if (matching && part != "." && part != ".." && !Exists(candidate)) {
      std::string found = FindIgnoringCase(current, part);
      if (found.empty()) {
        matching = false;
      } else {
        candidate = Join(current, found);
      }
    }
    current = candidate;
  }
  // A trailing slash of the input is put back, since splitting drops it.
  if (path.back() == '/' && !current.empty() && current.back() != '/') current += '/';
  return current;
}

std::string ResolveDirectoryPart(const std::string& path) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return path;
  // A path ending in a slash is all directory and is resolved whole.
  if (slash + 1 == path.size()) return ResolvePath(path);
  std::string dir = path.substr(0, slash + 1);
  // Only the directory is resolved; the last name stays as given, since a file about to be created
  // need not exist.
  return ResolvePath(dir) + path.substr(slash + 1);
}

}  // namespace platform
