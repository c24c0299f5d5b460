#include "shared/msgbase/file_mark.h"

#include <algorithm>

#include "platform/file.h"
#include "platform/os_error.h"
#include "support/txrlib/content_hash.h"

namespace {

// A hash of the bytes between the unchecked ranges, by the content hash: it
// works through a message in runs of 32 bytes (every message a scan sends
// is hashed when it is read and again before its mark), and it is the same
// in every build, so the next run finishing a killed run's marks compares
// it as well.
std::size_t HashOutside(std::string_view bytes, std::span<const TFileMark::TByteRange> unchecked) {
  txrcrc::ContentHash hash;
  std::size_t from = 0;
  auto add = [&](std::size_t to) {
    if (to > from) hash.Add(reinterpret_cast<const uint8_t*>(bytes.data()) + from, to - from);
  };
  for (const TFileMark::TByteRange& range : unchecked) {
    if (range.offset >= bytes.size()) break;
    add(range.offset);
    from = std::max(from, range.offset + range.length);
  }
  add(bytes.size());
  return hash.Value();
}

}  // namespace

TFileMark::TReadContent TFileMark::TReadContent::Of(std::string_view bytes, bool wholeFile,
                                                    std::span<const TByteRange> unchecked) {
  return {bytes.size(), wholeFile, HashOutside(bytes, unchecked), unchecked};
}

std::size_t TFileMark::TReadContent::HashOf(std::string_view bytes, std::span<const TByteRange> unchecked) {
  return HashOutside(bytes, unchecked);
}

bool TFileMark::TReadContent::Matches(std::string_view bytes) const {
  // A file read whole must not have grown; of a larger one only the part
  // that was read (and sent) counts.
  if (bytes.size() < length || (wholeFile && bytes.size() != length)) return false;
  return HashOutside(bytes.substr(0, length), unchecked) == hash;
}

int TFileMark::Write() {
  int rc = handle.IsOpen() ? platform::kOsOk
                           : handle.OpenGuarded(std::string(Path()), platform::OpenMode::kReadWrite);
  if (rc == platform::kOsOk && read) {
    // One byte more than was read tells whether the file grew: asked in one
    // call, since a second one only to find the end costs as much again.
    // Marks come by the thousand on a few threads: each has one buffer.
    thread_local std::string now;
    now.resize(read->length + 1);
    size_t got = 0;
    rc = handle.ReadRegularAt(0, now.data(), now.size(), got);
    if (rc == platform::kOsOk && !read->Matches(std::string_view(now).substr(0, got))) {
      handle.Close();
      return kChangedSinceRead;
    }
  }
  if (rc == platform::kOsOk) rc = handle.WriteAt(offset, bytes.data(), bytes.size());
  const int closed = handle.Close();
  return rc != platform::kOsOk ? rc : closed;
}
