#include "platform/cut_in_place.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <vector>

#include "platform/atomic_file.h"
#include "platform/case_lookup.h"
#include "platform/dir_listing.h"
#include "platform/file_system.h"
#include "platform/os_error.h"

namespace platform {
namespace {

constexpr const char* kMarkerTag = ".cut-";
// The most a step holds in memory at a time; a step of a longer range is
// copied in pieces of this size.
constexpr int64_t kPiece = 1 << 20;

struct CutState {
  int64_t from = 0, to = 0, tail = 0, moved = 0;
};

std::string MarkerOf(const std::string& path, const CutState& s) {
  char numbers[96];
  std::snprintf(numbers, sizeof numbers, "%" PRIx64 "-%" PRIx64 "-%" PRIx64 "-%" PRIx64, s.from, s.to, s.tail,
                s.moved);
  return path + kMarkerTag + numbers;
}

// The cut a marker's name tells (the text behind kMarkerTag); false when the
// name is no marker's.
bool ParseMarker(const std::string& numbers, CutState& s) {
  int consumed = 0;
  if (std::sscanf(numbers.c_str(), "%" SCNx64 "-%" SCNx64 "-%" SCNx64 "-%" SCNx64 "%n", &s.from, &s.to, &s.tail,
                  &s.moved, &consumed) != 4 ||
      static_cast<size_t>(consumed) != numbers.size())
    return false;
  return s.from >= 0 && s.to > s.from && s.tail >= 0 && s.moved >= 0 && s.moved <= s.tail;
}

int Errno() { return OsErrorFromErrno(errno); }

// Copies count bytes at src to dst (dst + count <= src: they never overlap).
int CopyForward(int fd, int64_t src, int64_t dst, int64_t count) {
  std::vector<char> piece(static_cast<size_t>(std::min(count, kPiece)));
  for (int64_t done = 0; done < count;) {
    const size_t want = static_cast<size_t>(std::min<int64_t>(count - done, kPiece));
    const ssize_t got = pread(fd, piece.data(), want, static_cast<off_t>(src + done));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return got < 0 ? Errno() : kOsGeneralFailure;
    for (ssize_t put = 0; put < got;) {
      const ssize_t n = pwrite(fd, piece.data() + put, static_cast<size_t>(got - put),
                               static_cast<off_t>(dst + done + put));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return n < 0 ? Errno() : kOsGeneralFailure;
      put += n;
    }
    done += got;
  }
  return kOsOk;
}

// Moves the rest of the tail from where the marker says, step by step, each
// step on the disk before the marker's new name; then cuts the file and
// removes the marker.
int Continue(int fd, const std::string& path, CutState s) {
  const int64_t gap = s.to - s.from;
  while (s.moved < s.tail) {
    const int64_t step = std::min(gap, s.tail - s.moved);
    if (int rc = CopyForward(fd, s.to + s.moved, s.from + s.moved, step); rc != kOsOk) return rc;
    if (fsync(fd) != 0) return Errno();
    CutState next = s;
    next.moved += step;
    if (std::rename(MarkerOf(path, s).c_str(), MarkerOf(path, next).c_str()) != 0) return Errno();
    if (int rc = SyncDirectoryOf(path); rc != kOsOk) return rc;
    s = next;
  }
  if (ftruncate(fd, static_cast<off_t>(s.from + s.tail)) != 0 || fsync(fd) != 0) return Errno();
  if (unlink(MarkerOf(path, s).c_str()) != 0) return Errno();
  return SyncDirectoryOf(path);
}

int ContinueAt(const std::string& path, const CutState& s) {
  const int fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return Errno();
  int rc = Continue(fd, path, s);
  if (close(fd) != 0 && rc == kOsOk) rc = Errno();
  return rc;
}

}  // namespace

int CutInPlace(const std::string& path, int64_t from, int64_t to) {
  const std::string resolved = ResolvePath(path);
  struct stat st;
  if (stat(resolved.c_str(), &st) != 0) return Errno();
  if (from < 0 || to < from || to > st.st_size) return kOsInvalidParameter;
  if (to == from) return kOsOk;
  const CutState start{from, to, st.st_size - to, 0};
  const std::string marker = MarkerOf(resolved, start);
  const int fd = open(marker.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return Errno();
  close(fd);
  // The marker is on the disk before the first byte of the file changes.
  if (int rc = SyncDirectoryOf(resolved); rc != kOsOk) {
    unlink(marker.c_str());
    return rc;
  }
  return ContinueAt(resolved, start);
}

bool CutUnfinished(const std::string& path) {
  const std::string resolved = ResolvePath(path);
  const size_t slash = resolved.find_last_of('/');
  const std::string dir = slash == std::string::npos ? std::string() : resolved.substr(0, slash + 1);
  for (const std::string& name : ListRegularFileNames(resolved + kMarkerTag + "*")) {
    CutState s;
    if (ParseMarker(name.substr(resolved.size() - dir.size() + 5), s)) return true;
  }
  return false;
}

FinishedCuts FinishCuts(const std::string& dir) {
  FinishedCuts result;
  for (const FileInfo& info : ListDirectory(dir + "*" + kMarkerTag + "*")) {
    const size_t at = info.name.rfind(kMarkerTag);
    CutState s;
    if (!info.isRegular || at == std::string::npos || !ParseMarker(info.name.substr(at + 5), s)) continue;
    const std::string path = ResolvePath(dir) + info.name.substr(0, at);
    struct stat st;
    const bool asLeft = stat(path.c_str(), &st) == 0 &&
                        (st.st_size == s.to + s.tail || (s.moved == s.tail && st.st_size == s.from + s.tail));
    if (!asLeft) {
      unlink(MarkerOf(path, s).c_str());
      continue;
    }
    (ContinueAt(path, s) == kOsOk ? result.done : result.failed).push_back(path);
  }
  return result;
}

}  // namespace platform
