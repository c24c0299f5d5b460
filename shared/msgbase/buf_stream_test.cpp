#include "shared/msgbase/buf_stream.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/scratch_dir_for_tests.h"

namespace {

// The smallest cache the stream accepts, so strings cross its edge.
constexpr size_t kCache = 512;

std::string WriteFile(const platform::ScratchDirForTests& dir, const std::string& bytes) {
  const std::string path = dir / "data.bin";
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

struct NulCase {
  const char* what;
  size_t before;       // bytes ahead of the string
  size_t length;       // string bytes ahead of the NUL
  bool withNul;        // a NUL ends the string (else the file ends)
  size_t limit;
  size_t wantStored;
  bool wantNul;
  bool wantGood;
  size_t wantPosAfter;  // relative to the string's start
};

class ReadToNulTest : public testing::TestWithParam<NulCase> {};

TEST_P(ReadToNulTest, StopsAtTheNulTheLimitOrTheEnd) {
  const NulCase& c = GetParam();
  platform::ScratchDirForTests dir;
  std::string bytes(c.before, 'x');
  for (size_t i = 0; i < c.length; ++i) bytes.push_back(static_cast<char>('a' + i % 26));
  if (c.withNul) bytes += std::string(1, '\0') + "tail";
  TBufStream s(kCache);
  ASSERT_EQ(s.Open(WriteFile(dir, bytes)), 0);
  s.Seek(static_cast<int64_t>(c.before));
  std::string out(c.length + 8, '#');
  bool nul = true;
  const size_t stored = s.ReadToNul(out.data(), c.limit, nul);
  EXPECT_EQ(stored, c.wantStored);
  EXPECT_EQ(nul, c.wantNul);
  EXPECT_EQ(s.Good(), c.wantGood);
  EXPECT_EQ(s.GetPos(), static_cast<int64_t>(c.before + c.wantPosAfter));
  EXPECT_EQ(out.substr(0, stored), bytes.substr(c.before, stored));
  EXPECT_EQ(out[stored], '#');
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReadToNulTest,
    testing::Values(
        NulCase{"short", 0, 5, true, 100, 5, true, true, 6},
        NulCase{"empty string", 3, 0, true, 100, 0, true, true, 1},
        NulCase{"across the cache edge", kCache - 10, 40, true, 100, 40, true, true, 41},
        NulCase{"longer than several caches", 7, 3 * kCache + 5, true, SIZE_MAX, 3 * kCache + 5,
                true, true, 3 * kCache + 6},
        NulCase{"limit reached, NUL left unread", 0, 10, true, 10, 10, false, true, 10},
        NulCase{"limit inside the string", kCache - 4, 30, true, 8, 8, false, true, 8},
        NulCase{"file ends first", 2, 9, false, 100, 9, false, false, 9}),
    [](const testing::TestParamInfo<NulCase>& info) {
      std::string name;
      for (const char* p = info.param.what; *p; ++p) name += std::isalnum(*p) ? *p : '_';
      return name;
    });

TEST(ReadToNul, PassesOverWithoutABuffer) {
  platform::ScratchDirForTests dir;
  TBufStream s(kCache);
  ASSERT_EQ(s.Open(WriteFile(dir, std::string(700, 'q') + std::string(1, '\0') + "Z")), 0);
  bool nul = false;
  EXPECT_EQ(s.ReadToNul(nullptr, SIZE_MAX, nul), 700u);
  EXPECT_TRUE(nul);
  uint8_t b = 0;
  ASSERT_TRUE(s.ReadByte(b));
  EXPECT_EQ(b, 'Z');
  EXPECT_FALSE(s.ReadByte(b));
  EXPECT_EQ(s.GetState(), TBufStream::State::ReadPastEnd);
}

// A read past the cache takes only the bytes asked for (a reopened packet's
// header): what lies behind them is read from the file when it is wanted,
// even when it changed in between; pending writes go first; the end gives
// zeros and ReadPastEnd as Read does.
TEST(BufStream, AnUncachedReadTakesOnlyWhatItWasAskedFor) {
  platform::ScratchDirForTests dir;
  const std::string path = WriteFile(dir, "headerTAIL");
  TBufStream s(kCache);
  ASSERT_EQ(s.Open(path), 0);
  s.Seek(6);
  s.Write("ta", 2);
  s.Seek(0);
  char head[6];
  EXPECT_EQ(s.ReadUncached(head, sizeof head), sizeof head);
  EXPECT_EQ(std::string(head, sizeof head), "header");
  EXPECT_EQ(s.GetPos(), 6);
  std::ofstream(path, std::ios::binary | std::ios::in) << "headertaLL";
  char tail[4];
  EXPECT_EQ(s.Read(tail, sizeof tail), sizeof tail);
  EXPECT_EQ(std::string(tail, sizeof tail), "taLL");
  char past[4] = {'#', '#', '#', '#'};
  s.Seek(8);
  EXPECT_EQ(s.ReadUncached(past, sizeof past), 2u);
  EXPECT_EQ(std::string(past, sizeof past), std::string("LL\0\0", 4));
  EXPECT_EQ(s.GetState(), TBufStream::State::ReadPastEnd);
}

TEST(BufStream, ReadsSeeWhatWasWrittenAtAnyPosition) {
  // The stream keeps the descriptor's offset to itself; writes and reads
  // mixed at different places must still land and read back where asked.
  platform::ScratchDirForTests dir;
  TBufStream s(kCache);
  ASSERT_EQ(s.Create(dir / "mixed.bin"), 0);
  s.Write("hello", 6);
  s.Write("world", 6);
  s.Seek(0);
  char first[6];
  s.Read(first, 6);
  EXPECT_STREQ(first, "hello");
  s.Seek(2);
  s.Write("LL", 2);
  uint8_t b = 0;
  ASSERT_TRUE(s.ReadByte(b));
  EXPECT_EQ(b, 'o');
  s.Seek(0);
  std::string all(12, '#');
  bool nul = false;
  EXPECT_EQ(s.ReadToNul(all.data(), all.size(), nul), 5u);
  EXPECT_EQ(all.substr(0, 5), "heLLo");
  EXPECT_EQ(s.ReadToNul(all.data(), all.size(), nul), 5u);
  EXPECT_EQ(all.substr(0, 5), "world");
  EXPECT_TRUE(s.Good());
  EXPECT_EQ(s.Close(), 0);
  std::ifstream in(dir / "mixed.bin", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), std::string("heLLo\0world\0", 12));
}

TEST(BufStream, AFileWrittenInMegabytesKeepsEveryByteWhileItGoesToTheDisk) {
  // The stream has the system write a large file out as it grows; bytes
  // changed behind that point and the rest still land as written.
  platform::ScratchDirForTests dir;
  TBufStream s(65280);
  ASSERT_EQ(s.Create(dir / "big.bin"), 0);
  std::string expected;
  for (int i = 0; expected.size() < (3u << 20); ++i) {
    const std::string chunk(997, static_cast<char>('a' + i % 26));
    s.Write(chunk.data(), chunk.size());
    expected += chunk;
  }
  s.Seek(1000);
  s.Write("changed", 7);
  expected.replace(1000, 7, "changed");
  EXPECT_TRUE(s.Good());
  EXPECT_EQ(s.Close(), 0);
  std::ifstream in(dir / "big.bin", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), expected);
}

}  // namespace
