#include "platform/dir_listing.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

#include "platform/case_lookup.h"
#include "platform/os_error.h"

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

// Hands every entry of the directory of "dir/mask" whose name matches the
// mask ("." and ".." left out) to visit, with the open directory's
// descriptor; a missing directory has none.
template <class Visit>
void VisitMatches(const std::string& pathWithMask, Visit visit) {
  size_t slash = pathWithMask.find_last_of('/');
  std::string dir = slash == std::string::npos ? "." : pathWithMask.substr(0, slash + 1);
  std::string mask = slash == std::string::npos ? pathWithMask : pathWithMask.substr(slash + 1);
  if (mask.empty()) mask = "*";
  dir = ResolvePath(dir);
  DIR* d = opendir(dir.c_str());
  if (!d) {
    NoteDescriptorShortage(errno);
    return;
  }
  while (dirent* e = readdir(d)) {
    std::string_view name(e->d_name);
    if (name == "." || name == "..") continue;
    if (WildcardMatch(mask, name)) visit(dirfd(d), *e);
  }
  closedir(d);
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
  VisitMatches(pathWithMask, [&](int dirFd, const dirent& e) {
    FileInfo info;
    // An entry that vanished meanwhile or a dangling link is skipped.
    if (!GetFileInfoAt(dirFd, e.d_name, info)) return;
    struct stat own;
    info.isLink = e.d_type == DT_LNK ||
                  (e.d_type == DT_UNKNOWN && fstatat(dirFd, e.d_name, &own, AT_SYMLINK_NOFOLLOW) == 0 &&
                   S_ISLNK(own.st_mode));
    result.push_back(std::move(info));
  });
  std::sort(result.begin(), result.end(),
            [](const FileInfo& a, const FileInfo& b) { return a.name < b.name; });
  return result;
}

std::vector<std::string> ListRegularFileNames(const std::string& pathWithMask) {
  std::vector<std::string> names;
  VisitMatches(pathWithMask, [&](int dirFd, const dirent& e) {
    // Most file systems tell the type in the listing; a link or an unknown
    // type is looked at.
    FileInfo info;
    if (e.d_type == DT_REG || ((e.d_type == DT_UNKNOWN || e.d_type == DT_LNK) &&
                               GetFileInfoAt(dirFd, e.d_name, info) && info.isRegular))
      names.emplace_back(e.d_name);
  });
  return names;
}

}  // namespace platform
