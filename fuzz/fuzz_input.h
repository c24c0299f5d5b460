#pragma once
// What the fuzz targets share: a quiet scratch directory, splitting an input
// into the files of a message base there, and clearing it for the next input.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/dir_listing.h"
#include "platform/file_system.h"
#include "platform/scratch_dir_for_tests.h"
#include "shared/fileio/message_proc.h"

namespace fuzzinput {

// The directory the bases are built in, made on first use. Reports are
// dropped: broken files are what the fuzzer feeds.
inline platform::ScratchDirForTests& ScratchDir() {
  static platform::ScratchDirForTests dir;
  static const bool quiet = [] {
    MessageProc = [](int, const std::string&, int) {};
    return true;
  }();
  (void)quiet;
  return dir;
}

// The next `length` bytes of the input (fewer at its end).
inline std::string_view Take(std::string_view& rest, size_t length) {
  const std::string_view part = rest.substr(0, length);
  rest.remove_prefix(part.size());
  return part;
}

// A 16-bit little-endian length; 0 when the input is used up.
inline size_t TakeLength(std::string_view& rest) {
  const std::string_view two = Take(rest, 2);
  return two.size() < 2 ? 0 : static_cast<uint8_t>(two[0]) | static_cast<uint8_t>(two[1]) << 8;
}

// Removes every file of `dir` (its subdirectories stay).
inline void RemoveFiles(const std::string& dir) {
  for (const platform::FileInfo& f : platform::ListDirectory(dir + "/*")) {
    if (f.isRegular) platform::RemoveFile(dir + "/" + f.name);
  }
}

}  // namespace fuzzinput
