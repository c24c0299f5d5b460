#include "platform/foreign_write.h"

#include <sys/stat.h>
#include <unistd.h>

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
  if (st.st_uid != geteuid() && st.st_uid != 0)
    result.who = ForeignWrite::Who::OtherOwner;
  else if (st.st_mode & S_IWOTH)
    result.who = ForeignWrite::Who::Everyone;
  else if ((st.st_mode & S_IWGRP) && st.st_gid != getegid() && st.st_gid != 0)
    result.who = ForeignWrite::Who::OtherGroup;
  return result;
}

unsigned RunningUserId() { return geteuid(); }

}  // namespace platform
