#include "shared/msgbase/file_mark.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace {

constexpr std::array<TFileMark::TByteRange, 1> kUnchecked{{{4, 2}}};

// A message file's bytes as read: long enough that every step of the hash
// (runs of 32 bytes, single words, single bytes) has some of them.
std::string Read() {
  std::string bytes;
  for (int i = 0; i < 77; ++i) bytes += static_cast<char>('a' + i % 26);
  return bytes;
}

TEST(FileMarkReadContent, MatchesOnlyWhatWasReadButTheUncheckedBytes) {
  const std::string read = Read();
  const TFileMark::TReadContent whole = TFileMark::TReadContent::Of(read, true, kUnchecked);
  const TFileMark::TReadContent part = TFileMark::TReadContent::Of(read, false, kUnchecked);
  EXPECT_TRUE(whole.Matches(read));
  // A reader's mark in the unchecked bytes changes no message.
  std::string marked = read;
  marked[4] = '\x7f';
  marked[5] = '\0';
  EXPECT_TRUE(whole.Matches(marked));
  // Any other byte changed is another message, wherever it is.
  for (std::size_t at : {std::size_t{0}, std::size_t{6}, std::size_t{40}, std::size_t{70}, read.size() - 1}) {
    std::string changed = read;
    changed[at] ^= 1;
    EXPECT_FALSE(whole.Matches(changed)) << at;
    EXPECT_FALSE(part.Matches(changed)) << at;
  }
  // Two bytes swapped: the same bytes in another order.
  std::string swapped = read;
  std::swap(swapped[10], swapped[50]);
  EXPECT_FALSE(whole.Matches(swapped));
  // A file read whole must not have grown; of one read in part only the
  // part read counts.
  EXPECT_FALSE(whole.Matches(read + "x"));
  EXPECT_TRUE(part.Matches(read + "x"));
  EXPECT_FALSE(part.Matches(read.substr(0, read.size() - 1)));
}

}  // namespace
