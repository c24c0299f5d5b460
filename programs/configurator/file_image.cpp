/*
 * Holds a whole file in memory as bytes, reads and overwrites ranges of it, and writes it back in
 * one atomic replace. Load or Create sets the path and resets the image; Read and Write touch only
 * Data, and Commit stores it when Write or Create marked it changed.
 */
#include "programs/configurator/file_image.h"

#include <algorithm>
#include <string_view>

#include "platform/atomic_file.h"
#include "platform/file_system.h"

int TFileImage::Load(const std::string& path) {
  Path = path;
  Changed = false;
  // Cleared first, so a failed load leaves an empty, unchanged image.
  Data.clear();
  std::string text;
  const int rc = platform::ReadWholeFile(path, text);
  if (rc != 0) return rc;
  Data.assign(text.begin(), text.end());
  return 0;
}

void TFileImage::Create(const std::string& path) {
  Path = path;
  Data.clear();
  // Marked changed so Commit writes the file even if nothing was written into it.
  Changed = true;
}

bool TFileImage::Read(size_t offset, size_t n, std::vector<uint8_t>& out) const {
  // Offset is tested first so size minus offset cannot underflow; with size 10, offset 8 and n 3
  // the read fails.
  if (offset > Data.size() || n > Data.size() - offset) return false;
  out.assign(Data.begin() + static_cast<std::ptrdiff_t>(offset),
             Data.begin() + static_cast<std::ptrdiff_t>(offset + n));
  return true;
}

void TFileImage::Write(size_t offset, const std::vector<uint8_t>& bytes) {
  if (Data.size() < offset + bytes.size()) Data.resize(offset + bytes.size(), 0);
  std::copy(bytes.begin(), bytes.end(), Data.begin() + static_cast<std::ptrdiff_t>(offset));
  Changed = true;
}

int TFileImage::Commit() {
  if (!Changed) return 0;
  const int rc = platform::ReplaceFileAtomically(
      Path, std::string_view(reinterpret_cast<const char*>(Data.data()), Data.size()));
  // On failure Changed stays set, so a later Commit tries again.
  if (rc == 0) Changed = false;
  return rc;
}
