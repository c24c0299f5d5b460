/*
 * Checks TSquishFrameRuns against a real scratch file of 300000 patterned bytes. Headers served
 * from loaded runs must equal those decoded from the file. Writes must change only the header
 * bytes of the given frames, whether or not a run holds them, and a failed write must be reported
 * with the file left as it was. Each test opens the file, loads the fixture's offsets and then
 * reads or writes.
 */
#include "shared/msgbase/squish_frame_runs.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/byte_codec.h"
#include "platform/file.h"
#include "platform/file_system.h"
#include "platform/scratch_dir_for_tests.h"
#include "tests/support/test_files.h"

namespace {

using Bytes = std::vector<uint8_t>;

constexpr uint32_t kFileSize = 300000;

// A data file whose every byte tells where it lies, so a byte written back
// from the wrong place shows.
Bytes Pattern() {
  Bytes b(kFileSize);
  // Because 251 is prime, i * 7 % 251 repeats only every 251 bytes, so a span written back shifted
  // by fewer than 251 positions differs from the file's bytes.
  for (size_t i = 0; i < b.size(); ++i) b[i] = static_cast<uint8_t>(i * 7 % 251);
  return b;
}

squish::FrameHeader HeaderAt(const Bytes& file, uint32_t offset) {
  bytes::Reader r(file.data() + offset, squish::kFrameHeaderSize);
  squish::FrameHeader frame;
  squish::DecodeFrameHeader(r, frame);
  return frame;
}

// Each field gets its own value derived from n, so a field decoded or written in the wrong place
// shows.
squish::FrameHeader Changed(uint32_t n) {
  squish::FrameHeader frame;
  frame.NextFrame = n;
  frame.PrevFrame = n + 1;
  frame.FrameLength = n + 2;
  frame.MsgLength = n + 3;
  frame.FrameType = squish::kFrameFree;
  return frame;
}

class SquishFrameRunsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = dir_ / "area.sqd";
    ASSERT_EQ(platform::WriteWholeFile(path_, std::string(original_.begin(), original_.end())), 0);
  }

  platform::ScratchDirForTests dir_;
  std::string path_;
  const Bytes original_ = Pattern();
  // Neighbours, one further than the gap, one far off, and one whose
  // header would run past the end of the file.
  const std::vector<uint32_t> loaded_{2300, 1000, 3600, 3600 + TSquishFrameRuns::kMaxGap + 100, 200000,
                                      kFileSize - 10};
};

TEST_F(SquishFrameRunsTest, HeadersReadFromRunsAreThoseInTheFile) {
  platform::File data;
  ASSERT_EQ(data.Open(path_, platform::OpenMode::kReadWrite), 0);
  TSquishFrameRuns runs;
  runs.Load(data, loaded_);
  struct Case {
    uint32_t offset;
    bool held;
  };
  // The offsets 1000 to 3600 come from one run, and the next two each from a run of its own,
  // because 8292 past 3600 exceeds kMaxGap + 28. The frame 10 bytes before the end is not held
  // since its read came back short, and 100000 was never loaded.
  for (const Case& c : std::vector<Case>{{1000, true},
                                         {2300, true},
                                         {3600, true},
                                         {3600 + TSquishFrameRuns::kMaxGap + 100, true},
                                         {200000, true},
                                         {kFileSize - 10, false},
                                         {100000, false}}) {
    SCOPED_TRACE(c.offset);
    squish::FrameHeader frame;
    // Read must return false wherever no run holds the whole header; the frame is then left
    // unchecked.
    ASSERT_EQ(runs.Read(c.offset, frame), c.held);
    if (!c.held) continue;
    const squish::FrameHeader expected = HeaderAt(original_, c.offset);
    EXPECT_EQ(frame.Id, expected.Id);
    EXPECT_EQ(frame.NextFrame, expected.NextFrame);
    EXPECT_EQ(frame.PrevFrame, expected.PrevFrame);
    EXPECT_EQ(frame.FrameLength, expected.FrameLength);
    EXPECT_EQ(frame.MsgLength, expected.MsgLength);
    EXPECT_EQ(frame.ControlLength, expected.ControlLength);
    EXPECT_EQ(frame.FrameType, expected.FrameType);
  }
}

// Frames inside runs and outside them: the file afterwards differs from
// before only by the new headers, as when each was written on its own.
TEST_F(SquishFrameRunsTest, WrittenFramesChangeOnlyTheirHeaders) {
  platform::File data;
  ASSERT_EQ(data.Open(path_, platform::OpenMode::kReadWrite), 0);
  TSquishFrameRuns runs;
  runs.Load(data, loaded_);
  const std::map<uint32_t, squish::FrameHeader> frames{
      {1000, Changed(1)}, {3600, Changed(2)}, {200000, Changed(3)}, {100000, Changed(4)}, {150, Changed(5)}};
  EXPECT_EQ(runs.Write(data, frames), 0);
  data.Close();

  Bytes expected = original_;
  for (const auto& [offset, frame] : frames) {
    bytes::Writer w;
    squish::EncodeFrameHeader(frame, w);
    // The expected file is the original with each encoded header laid over its offset, as if each
    // frame had been written separately.
    std::copy(w.data().begin(), w.data().end(), expected.begin() + offset);
  }
  EXPECT_EQ(testfiles::FileBytes(path_), expected);
}

TEST_F(SquishFrameRunsTest, AFailedWriteIsReported) {
  platform::File data;
  // The file is opened read-only, so every write fails.
  ASSERT_EQ(data.Open(path_, platform::OpenMode::kRead), 0);
  TSquishFrameRuns runs;
  runs.Load(data, loaded_);
  // One call hits a frame inside a run and the other a frame outside, so both write paths must
  // return a nonzero code.
  EXPECT_NE(runs.Write(data, {{1000, Changed(1)}}), 0);
  EXPECT_NE(runs.Write(data, {{100000, Changed(1)}}), 0);
  data.Close();
  // The file must still hold its original bytes after both failures.
  EXPECT_EQ(testfiles::FileBytes(path_), original_);
}

}  // namespace
