/*
 * Judges, through stat and lstat, who besides the running user and root could change a file, and
 * reads login names from the password database. ForeignWriteOf follows links and checks the owner,
 * then write by everyone, then group write, stopping at the first that holds. PlantedFileAt does
 * not follow a final link, and reports the first that holds of: link, not regular, several names,
 * foreign owner.
 */
#include "platform/foreign_write.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace platform {

ForeignWrite ForeignWriteOf(const std::string& path) {
  ForeignWrite result;
  struct stat st;
  if (path.empty() || stat(path.c_str(), &st) != 0) {
    result.who = ForeignWrite::Who::Missing;
    return result;
  }
  result.owner = st.st_uid;
  result.group = st.st_gid;
  result.mode = st.st_mode & 07777;
  // For example, mode 0664 owned by the running user with group 0 has group write, but the group
  // is root's, so who stays NoOne.
  if (st.st_uid != geteuid() && st.st_uid != 0)
    result.who = ForeignWrite::Who::OtherOwner;
  else if (st.st_mode & S_IWOTH)
    result.who = ForeignWrite::Who::Everyone;
  else if ((st.st_mode & S_IWGRP) && st.st_gid != getegid() && st.st_gid != 0)
    result.who = ForeignWrite::Who::OtherGroup;
  return result;
}

PlantedFile PlantedFileAt(const std::string& path, bool ownOnly) {
  PlantedFile found;
  struct stat st;
  if (path.empty() || lstat(path.c_str(), &st) != 0) return found;
  found.owner = st.st_uid;
  if (S_ISLNK(st.st_mode)) {
    found.kind = PlantedFile::Kind::Link;
    std::vector<char> target(4096);
    const ssize_t length = readlink(path.c_str(), target.data(), target.size());
    if (length > 0) found.target.assign(target.data(), static_cast<size_t>(length));
  } else if (!S_ISREG(st.st_mode)) {
    found.kind = PlantedFile::Kind::NotRegular;
  } else if (st.st_nlink != 1) {
    found.kind = PlantedFile::Kind::SeveralNames;
  } else if (ownOnly && st.st_uid != geteuid() && st.st_uid != 0) {
    found.kind = PlantedFile::Kind::OtherOwner;
  }
  return found;
}

unsigned RunningUserId() { return geteuid(); }

std::string UserName(unsigned id) {
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  // An unknown id and a failed lookup both give an empty name, which UserNameOrId replaces with
  // the number.
  if (getpwuid_r(id, &entry, buffer.data(), buffer.size(), &found) != 0 || !found) return "";
  return found->pw_name;
}

std::string UserNameOrId(unsigned id) {
  const std::string name = UserName(id);
  return name.empty() ? std::to_string(id) : name;
}

}  // namespace platform
