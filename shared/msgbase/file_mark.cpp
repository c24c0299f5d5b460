#include "shared/msgbase/file_mark.h"

#include <algorithm>
#include <functional>

#include "platform/file.h"
#include "platform/os_error.h"

namespace {

// A hash of the bytes between the unchecked ranges. It is compared within
// the run that made it, or by the next run of the same program finishing
// that run's marks after a kill.
std::size_t HashOutside(std::string_view bytes, std::span<const TFileMark::TByteRange> unchecked) {
  std::size_t hash = 0;
  std::size_t from = 0;
  auto add = [&](std::size_t to) {
    if (to > from) hash = hash * 31 + std::hash<std::string_view>()(bytes.substr(from, to - from));
  };
  for (const TFileMark::TByteRange& range : unchecked) {
    if (range.offset >= bytes.size()) break;
    add(range.offset);
    from = std::max(from, range.offset + range.length);
  }
  add(bytes.size());
  return hash;
}

}  // namespace

TFileMark::TReadContent TFileMark::TReadContent::Of(std::string_view bytes, bool wholeFile,
                                                    std::span<const TByteRange> unchecked) {
  return {bytes.size(), wholeFile, HashOutside(bytes, unchecked), unchecked};
}

bool TFileMark::TReadContent::Matches(std::string_view bytes) const {
  // A file read whole must not have grown; of a larger one only the part
  // that was read (and sent) counts.
  if (bytes.size() < length || (wholeFile && bytes.size() != length)) return false;
  return HashOutside(bytes.substr(0, length), unchecked) == hash;
}

int TFileMark::Write() {
  int rc = handle.IsOpen() ? platform::kOsOk : handle.OpenGuarded(path, platform::OpenMode::kReadWrite);
  if (rc == platform::kOsOk && read) {
    std::string now(read->length + 1, '\0');
    size_t got = 0;
    rc = handle.ReadAt(0, now.data(), now.size(), got);
    if (rc == platform::kOsOk && !read->Matches(std::string_view(now).substr(0, got))) {
      handle.Close();
      return kChangedSinceRead;
    }
  }
  if (rc == platform::kOsOk) rc = handle.WriteAt(offset, bytes.data(), bytes.size());
  const int closed = handle.Close();
  return rc != platform::kOsOk ? rc : closed;
}
