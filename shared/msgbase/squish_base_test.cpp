#include "shared/msgbase/squish_base.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "platform/file_system.h"
#include "platform/scratch_dir_for_tests.h"
#include "shared/fileio/message_proc.h"
#include "shared/msgbase/mem_msg.h"
#include "shared/msgbase/msgbase_factory.h"
#include "shared/msgbase/squish_format.h"
#include "shared/msgbase/test_bytes.h"
#include "tests/support/test_files.h"

namespace {

using namespace testbytes;
using testfiles::FileBytes;

constexpr size_t kFrameAt = 256;
constexpr size_t kMsgHeaderAt = kFrameAt + 28;
constexpr size_t kTextAt = kMsgHeaderAt + 238;

void WriteBytes(const std::string& path, const Bytes& b) {
  ASSERT_EQ(platform::WriteWholeFile(path, std::string(b.begin(), b.end())), 0);
}

void FillSquish(TMemMsg& msg, const std::string& text, const std::string& to = "All") {
  msg.Clear(MsgType::Echomail);
  msg.SetFrom("Hans Meier");
  msg.SetTo(to);
  msg.SetSubject("Test");
  msg.SetOrig({2, 240, 5, 7});
  msg.SetDest({2, 240, 6, 0});
  msg.SetDate(Date(2024, 3, 5, 12, 30, 14));
  msg.Header.DateArrived = Date(2024, 3, 6, 8, 0, 0);
  msg.PutString(text);
}

// A base header of a base with one message frame at 256.
Bytes BaseHeaderBytes(uint16_t headerLen, uint32_t frameAt, uint32_t frameEnd) {
  Bytes b;
  Le16(b, headerLen);
  Le16(b, 0);
  Le32(b, 1);  // messages
  Le32(b, 1);
  Le32(b, 0);
  Le32(b, 0);
  Le32(b, 8);  // next identifier
  Text(b, "handmade", 80);
  Le32(b, frameAt);
  Le32(b, frameAt);
  Le32(b, 0);
  Le32(b, 0);
  Le32(b, frameEnd);
  Le32(b, 0);
  Le16(b, 0);
  Le16(b, 28);
  b.resize(256, 0);
  b.resize(headerLen, 0xEE);  // bytes behind the fields we know
  return b;
}

// One message frame holding the data given behind its message header.
Bytes FrameBytes(const std::string& data, uint32_t controlLength) {
  const uint32_t msgLength = static_cast<uint32_t>(238 + data.size());
  Bytes b;
  Le32(b, 0xAFAE4453);
  Le32(b, 0);
  Le32(b, 0);
  Le32(b, msgLength);
  Le32(b, msgLength);
  Le32(b, controlLength);
  Le16(b, 0);
  Le16(b, 0);
  Le32(b, 0x100);  // local
  Text(b, "Fritz", 36);
  Text(b, "Sysop", 36);
  Text(b, "Hand made", 72);
  for (uint16_t v : {2, 240, 1, 0, 2, 240, 2, 0}) Le16(b, v);
  Le16(b, 0x5865);
  Le16(b, 0x63C7);
  Le16(b, 0);
  Le16(b, 0);
  Le16(b, 0);
  Le32(b, 0);
  for (int i = 0; i < 9; ++i) Le32(b, 0);
  Le32(b, 7);
  Text(b, "", 20);
  b.insert(b.end(), data.begin(), data.end());
  return b;
}

// A base of one message, uid 7, written by hand.
void WriteHandmadeBase(const std::string& stem, uint16_t headerLen, const std::string& data,
                       uint32_t controlLength) {
  const Bytes frame = FrameBytes(data, controlLength);
  Bytes sqd = BaseHeaderBytes(headerLen, headerLen, static_cast<uint32_t>(headerLen + frame.size()));
  sqd.insert(sqd.end(), frame.begin(), frame.end());
  WriteBytes(stem + ".sqd", sqd);
  Bytes sqi;
  Le32(sqi, headerLen);
  Le32(sqi, 7);
  Le32(sqi, squish::SquishHash("Sysop"));
  WriteBytes(stem + ".sqi", sqi);
  WriteBytes(stem + ".sql", {});
}

class SquishBaseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(dir_.Path().empty());
    stem_ = dir_ / "echo";
    base_.SetPath(stem_);
  }

  // Writes a message and returns its unique identifier.
  int32_t Write(const std::string& text, const std::string& to = "All") {
    TMemMsg msg;
    FillSquish(msg, text, to);
    EXPECT_EQ(base_.WriteMsg(&msg), 0);
    return base_.CurrentMsgNum();
  }

  platform::ScratchDirForTests dir_;
  std::string stem_;
  TSquishBase base_;
};

TEST_F(SquishBaseTest, CreateWritesAnEmptyBaseInLowerCase) {
  ASSERT_EQ(base_.Create(300, 14), 0);
  ASSERT_EQ(base_.Close(), 0);
  const Bytes sqd = FileBytes(stem_ + ".sqd");
  ASSERT_EQ(sqd.size(), 256u);
  EXPECT_EQ(U16At(sqd, 0), 256);
  EXPECT_EQ(U32At(sqd, 4), 0u);     // messages
  EXPECT_EQ(U32At(sqd, 20), 1u);    // next identifier
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&sqd[24])), stem_);
  EXPECT_EQ(U32At(sqd, 104), 0u);   // no frames
  EXPECT_EQ(U32At(sqd, 120), 256u); // end of file
  EXPECT_EQ(U32At(sqd, 124), 300u); // maximum
  EXPECT_EQ(U16At(sqd, 128), 14);   // days
  EXPECT_EQ(U16At(sqd, 130), 28);
  EXPECT_EQ(platform::FileSize(stem_ + ".sqi"), 0);
  EXPECT_EQ(platform::FileSize(stem_ + ".sql"), 0);
  EXPECT_TRUE(base_.Exists());
  EXPECT_EQ(base_.BaseType(), MsgBaseType::Squish);
}

// A data file shorter than the base header, as a create cut short leaves
// it (alone or beside the other files), is no base: it is created anew and
// opens, and a message stored in it reads back.
TEST_F(SquishBaseTest, ADataFileShorterThanTheHeaderIsCreatedAnew) {
  for (const size_t length : {size_t{0}, size_t{1}, size_t{255}}) {
    for (const bool others : {false, true}) {
      SCOPED_TRACE(std::to_string(length) + " bytes of .sqd" + (others ? " beside .sqi and .sql" : " alone"));
      std::filesystem::remove_all(dir_.Path());
      std::filesystem::create_directories(dir_.Path());
      WriteBytes(stem_ + ".sqd", Bytes(length, 0));
      if (others) {
        WriteBytes(stem_ + ".sqi", {});
        WriteBytes(stem_ + ".sql", {});
      }
      EXPECT_FALSE(base_.Exists());
      std::unique_ptr<TMsgBase> created = OpenOrCreateMsgBase(MsgBaseType::Squish, stem_, 0);
      ASSERT_NE(created, nullptr) << stem_ << ".sqd of " << length << " bytes was not created anew";
      TMemMsg msg;
      FillSquish(msg, "Hallo\r");
      ASSERT_EQ(created->WriteMsg(&msg), 0);
      ASSERT_EQ(created->Close(), 0);
      std::unique_ptr<TMsgBase> opened = OpenMsgBase(MsgBaseType::Squish, stem_, 0);
      ASSERT_NE(opened, nullptr);
      EXPECT_EQ(opened->MsgCount(), 1);
    }
  }
}

TEST_F(SquishBaseTest, FirstMessageIsOneFrameBehindTheHeaderAndOneIndexRecord) {
  ASSERT_EQ(base_.Create(0, 0), 0);
  const std::string text = "\x01MSGID: 2:240/5.7 12345678\rHello\r";
  EXPECT_EQ(Write(text), 1);
  ASSERT_EQ(base_.Close(), 0);

  const uint32_t needed = static_cast<uint32_t>(text.size() + 1 + 238);
  const Bytes sqd = FileBytes(stem_ + ".sqd");
  ASSERT_EQ(sqd.size(), kTextAt + text.size() + 1);
  // Base header.
  EXPECT_EQ(U32At(sqd, 4), 1u);
  EXPECT_EQ(U32At(sqd, 8), 1u);
  EXPECT_EQ(U32At(sqd, 20), 2u);
  EXPECT_EQ(U32At(sqd, 104), kFrameAt);
  EXPECT_EQ(U32At(sqd, 108), kFrameAt);
  EXPECT_EQ(U32At(sqd, 112), 0u);
  EXPECT_EQ(U32At(sqd, 120), kFrameAt + 28 + needed);
  // Frame header.
  EXPECT_EQ(U32At(sqd, kFrameAt), 0xAFAE4453u);
  EXPECT_EQ(U32At(sqd, kFrameAt + 4), 0u);
  EXPECT_EQ(U32At(sqd, kFrameAt + 8), 0u);
  EXPECT_EQ(U32At(sqd, kFrameAt + 12), needed);
  EXPECT_EQ(U32At(sqd, kFrameAt + 16), needed);
  // The control line goes into the control information, as other Squish
  // programs keep it: its line end dropped, closed by a 0 byte.
  EXPECT_EQ(U32At(sqd, kFrameAt + 20), 27u);
  EXPECT_EQ(U16At(sqd, kFrameAt + 24), 0);
  // Message header.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&sqd[kMsgHeaderAt + 4])), "Hans Meier");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&sqd[kMsgHeaderAt + 40])), "All");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&sqd[kMsgHeaderAt + 76])), "Test");
  EXPECT_EQ(U16At(sqd, kMsgHeaderAt + 148 + 6), 7);  // origin point
  EXPECT_EQ(U16At(sqd, kMsgHeaderAt + 164), 0x5865);
  EXPECT_EQ(U16At(sqd, kMsgHeaderAt + 166), 0x63C7);
  EXPECT_EQ(U32At(sqd, kMsgHeaderAt + 214), 1u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&sqd[kMsgHeaderAt + 218])),
            "05 Mar 24  12:30:00");
  // The control information, the text behind it and its closing 0.
  EXPECT_EQ(std::string(sqd.begin() + kTextAt, sqd.end()),
            std::string("\x01MSGID: 2:240/5.7 12345678") + '\0' + "Hello\r" + '\0');

  const Bytes sqi = FileBytes(stem_ + ".sqi");
  ASSERT_EQ(sqi.size(), 12u);
  EXPECT_EQ(U32At(sqi, 0), kFrameAt);
  EXPECT_EQ(U32At(sqi, 4), 1u);
  EXPECT_EQ(U32At(sqi, 8), 0x682Cu);  // hash of "All"
}

TEST_F(SquishBaseTest, MessageReadsBackAsWritten) {
  ASSERT_EQ(base_.Create(0, 0), 0);
  const std::string text = "\x01MSGID: 2:240/5.7 12345678\rHello\rWorld\r";
  Write(text);
  ASSERT_EQ(base_.Close(), 0);

  TSquishBase reader;
  reader.SetPath(stem_);
  ASSERT_EQ(reader.Open(), 0);
  EXPECT_EQ(reader.MsgCount(), 1);
  EXPECT_EQ(reader.HighMsgNum(), 1);
  reader.SeekMsg(reader.LowMsgNum());
  ASSERT_TRUE(reader.Found());
  TMemMsg msg;
  ASSERT_EQ(reader.ReadMsg(&msg), 0);
  EXPECT_EQ(msg.GetFrom(), "Hans Meier");
  EXPECT_EQ(msg.GetTo(), "All");
  EXPECT_EQ(msg.GetSubject(), "Test");
  EXPECT_EQ(msg.Header.OrigAddr, (TNodeAddr{2, 240, 5, 7}));
  EXPECT_EQ(msg.Header.DestAddr, (TNodeAddr{2, 240, 6, 0}));
  EXPECT_EQ(msg.Header.DateWritten, Date(2024, 3, 5, 12, 30, 14));
  EXPECT_EQ(msg.Header.DateArrived, Date(2024, 3, 6, 8, 0, 0));
  EXPECT_EQ(msg.Header.MsgType, MsgType::Local);  // the kind is not stored
  EXPECT_EQ(msg.TextView(), text);
  reader.SeekNext();
  EXPECT_FALSE(reader.Found());
}

TEST_F(SquishBaseTest, ScannedIsStoredAsItsOwnBitAndSentStaysIndependent) {
  ASSERT_EQ(base_.Create(0, 0), 0);
  struct Case {
    TMsgAttr attr;
    uint32_t stored;
  };
  const Case cases[] = {
      {MsgAttr::Scanned, 0x10000},
      {MsgAttr::Sent, 0x8},
      {MsgAttr::Scanned | MsgAttr::Sent | MsgAttr::Local, 0x10108},
  };
  for (const Case& c : cases) {
    TMemMsg msg;
    FillSquish(msg, "x\r");
    msg.Header.Attr = c.attr;
    ASSERT_EQ(base_.WriteMsg(&msg), 0);
    base_.LoadCurrentHeader();
    TMemMsg back;
    ASSERT_EQ(base_.ReadMsg(&back), 0);
    EXPECT_EQ(back.Header.Attr, c.attr);
    const int32_t uid = base_.CurrentMsgNum();
    ASSERT_EQ(base_.Close(), 0);
    const Bytes sqd = FileBytes(stem_ + ".sqd");
    EXPECT_EQ(U32At(sqd, U32At(FileBytes(stem_ + ".sqi"), (uid - 1) * 12) + 28), c.stored);
    ASSERT_EQ(base_.Open(), 0);
  }
}

TEST_F(SquishBaseTest, SeekLandsOnTheFirstIdentifierAtOrAbove) {
  ASSERT_EQ(base_.Create(0, 0), 0);
  for (int i = 1; i <= 7; ++i) Write("m" + std::to_string(i) + "\r");
  for (int32_t uid : {1, 3, 5, 6}) ASSERT_TRUE(base_.DeleteMsg(uid));
  // Left: 2, 4, 7.
  struct Case {
    int32_t seek;
    int32_t lands;
  };
  const Case cases[] = {{-3, 2}, {0, 2}, {2, 2}, {3, 4}, {5, 7}, {7, 7}, {8, -1}};
  for (const Case& c : cases) {
    base_.SeekMsg(c.seek);
    EXPECT_EQ(base_.CurrentMsgNum(), c.lands) << c.seek;
    EXPECT_EQ(base_.Found(), c.lands >= 0);
  }
  base_.SeekMsg(7);
  base_.SeekPrev();
  EXPECT_EQ(base_.CurrentMsgNum(), 4);
  base_.SeekPrev();
  base_.SeekPrev();
  EXPECT_FALSE(base_.Found());
  EXPECT_EQ(base_.MsgCount(), 3);
  EXPECT_EQ(base_.HighMsgNum(), 7);
  EXPECT_EQ(base_.LastMsgNum(), 7);
  EXPECT_FALSE(base_.DeleteMsg(5));
}

TEST_F(SquishBaseTest, KilledFrameGoesOnTheFreeChainAndIsReused) {
  ASSERT_EQ(base_.Create(0, 0), 0);
  const std::string first(100, 'a');
  EXPECT_EQ(Write(first + "\r"), 1);
  ASSERT_TRUE(base_.DeleteMsg(1));
  ASSERT_EQ(base_.Close(), 0);

  const uint32_t firstFrame = static_cast<uint32_t>(101 + 1 + 238);
  Bytes sqd = FileBytes(stem_ + ".sqd");
  EXPECT_EQ(U32At(sqd, 4), 0u);            // no messages
  EXPECT_EQ(U32At(sqd, 104), 0u);          // message chain empty
  EXPECT_EQ(U32At(sqd, 108), 0u);
  EXPECT_EQ(U32At(sqd, 112), kFrameAt);    // free chain
  EXPECT_EQ(U32At(sqd, 116), kFrameAt);
  EXPECT_EQ(U16At(sqd, kFrameAt + 24), 1); // free frame
  EXPECT_EQ(platform::FileSize(stem_ + ".sqi"), 0);

  ASSERT_EQ(base_.Open(), 0);
  const std::string second = "short\r";
  EXPECT_EQ(Write(second), 2);
  EXPECT_EQ(base_.HighMsgNum(), 2);
  ASSERT_EQ(base_.Close(), 0);

  sqd = FileBytes(stem_ + ".sqd");
  EXPECT_EQ(sqd.size(), kFrameAt + 28 + firstFrame);  // nothing appended
  EXPECT_EQ(U32At(sqd, 104), kFrameAt);
  EXPECT_EQ(U32At(sqd, 112), 0u);                     // free chain empty again
  EXPECT_EQ(U32At(sqd, 116), 0u);
  EXPECT_EQ(U32At(sqd, 120), kFrameAt + 28 + firstFrame);
  EXPECT_EQ(U16At(sqd, kFrameAt + 24), 0);
  EXPECT_EQ(U32At(sqd, kFrameAt + 12), firstFrame);   // frame keeps its length
  EXPECT_EQ(U32At(sqd, kFrameAt + 16), second.size() + 1 + 238);

  ASSERT_EQ(base_.Open(), 0);
  base_.SeekMsg(1);
  EXPECT_EQ(base_.CurrentMsgNum(), 2);
  TMemMsg msg;
  ASSERT_EQ(base_.ReadMsg(&msg), 0);
  EXPECT_EQ(msg.TextView(), second);
}

TEST_F(SquishBaseTest, FreeFrameReuseIsBestFitAndNeedsMoreRoomThanNeeded) {
  ASSERT_EQ(base_.Create(0, 0), 0);
  const uint32_t big = static_cast<uint32_t>(Write(std::string(400, 'b')));
  Write("keep\r");
  const uint32_t medium = static_cast<uint32_t>(Write(std::string(200, 'm')));
  Write("keep\r");
  const uint32_t small = static_cast<uint32_t>(Write(std::string(50, 's')));
  Write("keep\r");
  std::vector<uint32_t> offsets;
  for (uint32_t uid : {big, medium, small}) {
    base_.SeekMsg(static_cast<int32_t>(uid));
    offsets.push_back(base_.CurrentFrameOfs());
  }
  for (uint32_t uid : {big, medium, small}) ASSERT_TRUE(base_.DeleteMsg(static_cast<int32_t>(uid)));

  // Exactly as long as the small frame: not "longer than needed", so the
  // medium one is the best fit.
  Write(std::string(50, 'x'));
  EXPECT_EQ(base_.CurrentFrameOfs(), offsets[1]);
  // Now the small frame fits a shorter text.
  Write(std::string(10, 'y'));
  EXPECT_EQ(base_.CurrentFrameOfs(), offsets[2]);
  // Too long for the big frame left: appended at the end of the file.
  const uint32_t end = base_.BaseHeader().EndFrame;
  Write(std::string(500, 'z'));
  EXPECT_EQ(base_.CurrentFrameOfs(), end);
  ASSERT_EQ(base_.Close(), 0);

  // Every message is still in the chain and reads back.
  ASSERT_EQ(base_.Open(), 0);
  std::vector<std::string> texts;
  for (base_.SeekMsg(1); base_.Found(); base_.SeekNext()) {
    TMemMsg msg;
    ASSERT_EQ(base_.ReadMsg(&msg), 0);
    texts.emplace_back(msg.TextView());
  }
  EXPECT_EQ(texts, (std::vector<std::string>{"keep\r", "keep\r", "keep\r", std::string(50, 'x'),
                                             std::string(10, 'y'), std::string(500, 'z')}));
  const Bytes sqd = FileBytes(stem_ + ".sqd");
  EXPECT_EQ(U32At(sqd, 112), offsets[0]);  // only the big frame is free
  EXPECT_EQ(U32At(sqd, 116), offsets[0]);
}

// Free frames of one length are taken in the order of the free chain, both
// those freed in this run and those the chain holds when the base opens.
TEST_F(SquishBaseTest, OfFreeFramesOfOneLengthTheFirstOnTheChainIsTaken) {
  ASSERT_EQ(base_.Create(0, 0), 0);
  std::vector<uint32_t> uids, offsets;
  for (char c : std::string("abc")) {
    uids.push_back(static_cast<uint32_t>(Write(std::string(100, c))));
    offsets.push_back(base_.CurrentFrameOfs());
    Write("keep\r");
  }
  for (size_t i : {2, 0, 1}) ASSERT_TRUE(base_.DeleteMsg(static_cast<int32_t>(uids[i])));
  Write(std::string(10, 'x'));
  EXPECT_EQ(base_.CurrentFrameOfs(), offsets[2]);
  ASSERT_EQ(base_.Close(), 0);
  ASSERT_EQ(base_.Open(), 0);
  Write(std::string(10, 'y'));
  EXPECT_EQ(base_.CurrentFrameOfs(), offsets[0]);
  Write(std::string(10, 'z'));
  EXPECT_EQ(base_.CurrentFrameOfs(), offsets[1]);
  ASSERT_EQ(base_.Close(), 0);
}

TEST_F(SquishBaseTest, ClosingTrimsToTheMaximum) {
  ASSERT_EQ(base_.Create(100, 0), 0);
  for (int i = 0; i < 103; ++i) Write("m\r");
  ASSERT_EQ(base_.Close(), 0);
  ASSERT_EQ(base_.Open(), 0);
  EXPECT_EQ(base_.MsgCount(), 100);
  base_.SeekMsg(1);
  EXPECT_EQ(base_.CurrentMsgNum(), 4);
  EXPECT_EQ(base_.LastMsgNum(), 103);
}

// Another program deleted messages while we did not hold the lock: the
// trim at our close counts what the base holds now and keeps it all when
// that is within the maximum.
TEST_F(SquishBaseTest, ClosingTrimsByTheCountFoundUnderTheLock) {
  ASSERT_EQ(base_.Create(5, 0), 0);
  for (int i = 0; i < 8; ++i) Write("m\r");
  ASSERT_TRUE(base_.Unlock());
  {
    TSquishBase other;
    other.SetPath(stem_);
    ASSERT_EQ(other.Open(), 0);
    for (int32_t uid = 1; uid <= 6; ++uid) ASSERT_TRUE(other.DeleteMsg(uid));
    ASSERT_EQ(other.Close(), 0);
  }
  ASSERT_EQ(base_.Close(), 0);
  ASSERT_EQ(base_.Open(), 0);
  EXPECT_EQ(base_.MsgCount(), 2);
  base_.SeekMsg(1);
  EXPECT_EQ(base_.CurrentMsgNum(), 7);
  ASSERT_EQ(base_.Close(), 0);
}

TEST_F(SquishBaseTest, FullBaseDropsItsOldestMessageWithAReport) {
  ASSERT_EQ(base_.Create(0, 0), 0);
  for (uint32_t i = 0; i < TSquishBase::MaxMessages; ++i) Write("m\r");
  std::vector<std::string> reports;
  const TMessageProc saved = MessageProc;
  MessageProc = [&](int code, const std::string& text, int level) {
    if (code == -1 && level == 1) reports.push_back(text);
  };
  Write("one too many\r");
  MessageProc = saved;
  EXPECT_EQ(reports, std::vector<std::string>{"Squish Msg-Count Limit erreicht " + stem_});
  EXPECT_EQ(base_.MsgCount(), 5200);
  base_.SeekMsg(1);
  EXPECT_EQ(base_.CurrentMsgNum(), 2);
  EXPECT_EQ(base_.HighMsgNum(), 5201);
  ASSERT_EQ(base_.Close(), 0);
  ASSERT_EQ(base_.Open(), 0);
  EXPECT_EQ(base_.LastMsgNum(), 5201);
}

// The frames of the message chain (or, from header offset 112, the free
// chain) from the base header on, each checked to be of its chain's type and
// to point back to the one before it.
size_t ChainLength(const Bytes& sqd, size_t firstAt = 104, uint16_t type = 0) {
  size_t count = 0;
  uint32_t prev = 0;
  for (uint32_t at = U32At(sqd, firstAt); at != 0 && count <= sqd.size(); at = U32At(sqd, at + 4)) {
    EXPECT_EQ(U32At(sqd, at + 8), prev) << at;
    EXPECT_EQ(U16At(sqd, at + 24), type) << at;
    prev = at;
    ++count;
  }
  EXPECT_EQ(U32At(sqd, firstAt + 4), prev);
  return count;
}

// Gathered appends show nowhere until they are flushed, and then the files
// hold byte for byte what writing them one by one gives, free frames reused
// included.
TEST(SquishGatheredAppends, InvisibleUntilFlushedThenAsWrittenOneByOne) {
  platform::ScratchDirForTests dir;
  auto writeAll = [&](const std::string& stem, bool gather) {
    TSquishBase base;
    base.SetPath(stem);
    EXPECT_EQ(base.Create(0, 0), 0);
    TMemMsg msg;
    for (const std::string& text : {std::string(300, 'a'), std::string("bleibt\r"), std::string(90, 'c')}) {
      FillSquish(msg, text);
      EXPECT_EQ(base.WriteMsg(&msg), 0);
    }
    EXPECT_TRUE(base.DeleteMsg(1));
    EXPECT_TRUE(base.DeleteMsg(3));
    base.GatherAppends = gather;
    for (const std::string& text : {std::string(50, 'd'), std::string("\x01MSGID: 1:2/3 4\x01PID: X\rkurz\r"),
                                    std::string(400, 'e'),
                                    std::string(20, 'f')}) {
      FillSquish(msg, text, "Susi");
      EXPECT_EQ(base.WriteMsg(&msg), 0);
    }
    EXPECT_EQ(base.GatheredMsgs(), gather ? 4u : 0u);
    if (gather) {
      EXPECT_EQ(platform::FileSize(stem + ".sqi"), 12);
      EXPECT_EQ(base.Flush(), 0);
      EXPECT_EQ(base.GatheredMsgs(), 0u);
    }
    EXPECT_EQ(base.MsgCount(), 5);
    EXPECT_EQ(base.HighMsgNum(), 7);
    EXPECT_EQ(base.Close(), 0);
    // The base name in the header is the path, which differs.
    Bytes sqd = FileBytes(stem + ".sqd");
    std::fill(sqd.begin() + 24, sqd.begin() + 104, 0);
    return std::make_pair(sqd, FileBytes(stem + ".sqi"));
  };
  const auto single = writeAll(dir / "single", false);
  const auto gathered = writeAll(dir / "gathered", true);
  EXPECT_EQ(gathered.first, single.first);
  EXPECT_EQ(gathered.second, single.second);
  EXPECT_EQ(ChainLength(gathered.first), 5u);
}

// A new base at `stem` filled to the limit with gathered messages "m<n>"
// and `padding`, open for more.
void FillFullBase(TSquishBase& base, const std::string& stem, const std::string& padding) {
  base.SetPath(stem);
  ASSERT_EQ(base.Create(0, 0), 0);
  base.GatherAppends = true;
  TMemMsg msg;
  for (uint32_t i = 1; i <= TSquishBase::MaxMessages; ++i) {
    FillSquish(msg, "m" + std::to_string(i) + padding + "\r");
    ASSERT_EQ(base.WriteMsg(&msg), 0);
  }
  ASSERT_EQ(base.Flush(), 0);
}

// A batch for a full base: a step of its oldest messages goes at once, each
// reported, and every message left is in the chain and reads; the batches
// after it find room without touching the index before their records.
TEST(SquishGatheredAppends, AFullBaseGivesUpAStepOfItsOldestForTheBatch) {
  platform::ScratchDirForTests dir;
  TSquishBase base;
  ASSERT_NO_FATAL_FAILURE(FillFullBase(base, dir / "full", ""));
  TMemMsg msg;
  const Bytes indexBefore = FileBytes(dir / "full.sqi");
  std::vector<std::string> reports;
  const TMessageProc saved = MessageProc;
  MessageProc = [&](int code, const std::string& text, int level) {
    if (code == -1 && level == 1) reports.push_back(text);
  };
  for (int i = 1; i <= 3; ++i) {
    FillSquish(msg, "neu " + std::to_string(i) + "\r");
    ASSERT_EQ(base.WriteMsg(&msg), 0);
  }
  // Gathering changes nothing yet: the batch makes its room when written,
  // with one rewrite of the index.
  EXPECT_TRUE(reports.empty());
  EXPECT_EQ(FileBytes(dir / "full.sqi"), indexBefore);
  EXPECT_EQ(base.Flush(), 0);
  EXPECT_EQ(reports,
            std::vector<std::string>(TSquishBase::TrimStep, "Squish Msg-Count Limit erreicht " + (dir / "full")));
  const uint32_t kept = TSquishBase::MaxMessages - TSquishBase::TrimStep + 3;
  const Bytes indexAfterStep = FileBytes(dir / "full.sqi");
  ASSERT_EQ(indexAfterStep.size(), kept * 12u);
  // The next batch goes behind the records there.
  reports.clear();
  FillSquish(msg, "neu 4\r");
  ASSERT_EQ(base.WriteMsg(&msg), 0);
  EXPECT_EQ(base.Flush(), 0);
  MessageProc = saved;
  EXPECT_TRUE(reports.empty());
  const Bytes indexAfterNext = FileBytes(dir / "full.sqi");
  ASSERT_EQ(indexAfterNext.size(), (kept + 1) * 12u);
  EXPECT_TRUE(std::equal(indexAfterStep.begin(), indexAfterStep.end(), indexAfterNext.begin()));
  ASSERT_EQ(base.Close(), 0);
  ASSERT_EQ(base.Open(), 0);
  EXPECT_EQ(base.MsgCount(), static_cast<int32_t>(kept + 1));
  base.SeekMsg(1);
  EXPECT_EQ(base.CurrentMsgNum(), static_cast<int32_t>(TSquishBase::TrimStep + 1));
  EXPECT_EQ(base.HighMsgNum(), 5204);
  base.SeekMsg(5201);
  ASSERT_TRUE(base.Found());
  ASSERT_EQ(base.ReadMsg(&msg), 0);
  EXPECT_EQ(msg.TextView(), "neu 1\r");
  ASSERT_EQ(base.Close(), 0);
  const Bytes sqd = FileBytes(dir / "full.sqd");
  EXPECT_EQ(ChainLength(sqd), kept + 1);
  // The freed frames are too short for the new texts: they wait on the free
  // chain.
  EXPECT_EQ(ChainLength(sqd, 112, 1), TSquishBase::TrimStep);
  EXPECT_EQ(platform::FileSize(dir / "full.sqi"), (kept + 1) * 12);
}

// A full base's batch that fits into the frames its kills free takes them:
// the file does not grow, both chains are whole, and every message reads.
TEST(SquishGatheredAppends, AFullBaseReusesTheFramesItsBatchFreed) {
  platform::ScratchDirForTests dir;
  TSquishBase base;
  ASSERT_NO_FATAL_FAILURE(FillFullBase(base, dir / "full", std::string(40, '.')));
  TMemMsg msg;
  const int64_t sizeBefore = platform::FileSize(dir / "full.sqd");
  const TMessageProc saved = MessageProc;
  size_t reports = 0;
  MessageProc = [&](int code, const std::string&, int) { reports += code == -1 ? 1 : 0; };
  for (int i = 1; i <= 3; ++i) {
    FillSquish(msg, "neu " + std::to_string(i) + "\r");
    ASSERT_EQ(base.WriteMsg(&msg), 0);
  }
  EXPECT_EQ(base.Flush(), 0);
  MessageProc = saved;
  EXPECT_EQ(reports, TSquishBase::TrimStep);
  ASSERT_EQ(base.Close(), 0);
  const Bytes sqd = FileBytes(dir / "full.sqd");
  EXPECT_EQ(static_cast<int64_t>(sqd.size()), sizeBefore);
  EXPECT_EQ(U32At(sqd, 120), sizeBefore);  // end of file
  EXPECT_EQ(ChainLength(sqd), TSquishBase::MaxMessages - TSquishBase::TrimStep + 3);
  EXPECT_EQ(ChainLength(sqd, 112, 1), TSquishBase::TrimStep - 3);
  ASSERT_EQ(base.Open(), 0);
  base.SeekMsg(1);
  EXPECT_EQ(base.CurrentMsgNum(), static_cast<int32_t>(TSquishBase::TrimStep + 1));
  ASSERT_EQ(base.ReadMsg(&msg), 0);
  EXPECT_EQ(msg.TextView(), "m" + std::to_string(TSquishBase::TrimStep + 1) + std::string(40, '.') + "\r");
  for (int i = 1; i <= 3; ++i) {
    base.SeekMsg(5200 + i);
    ASSERT_EQ(base.CurrentMsgNum(), 5200 + i);
    ASSERT_EQ(base.ReadMsg(&msg), 0);
    EXPECT_EQ(msg.TextView(), "neu " + std::to_string(i) + "\r");
  }
  ASSERT_EQ(base.Close(), 0);
}

// The files of a base after appends: the base header without its name
// (the path, which differs between bases) and the index.
std::pair<Bytes, Bytes> BaseFiles(const std::string& stem) {
  Bytes sqd = FileBytes(stem + ".sqd");
  std::fill(sqd.begin() + 24, sqd.begin() + 104, 0);
  return {sqd, FileBytes(stem + ".sqi")};
}

// A base of `count` messages, one deleted among them so that the free chain
// is not empty, written and closed.
void WriteBaseOf(const std::string& stem, int count) {
  TSquishBase base;
  base.SetPath(stem);
  ASSERT_EQ(base.Create(0, 0), 0);
  base.GatherAppends = true;
  TMemMsg msg;
  for (int i = 1; i <= count; ++i) {
    FillSquish(msg, "alt " + std::to_string(i) + std::string(static_cast<size_t>(i % 7) * 10, '.') + "\r");
    ASSERT_EQ(base.WriteMsg(&msg), 0);
  }
  ASSERT_EQ(base.Flush(), 0);
  ASSERT_TRUE(base.DeleteMsg(count / 2));
  ASSERT_EQ(base.Close(), 0);
}

// WriteBaseOf, then opened in base.
void OpenBaseOf(TSquishBase& base, const std::string& stem, int count) {
  WriteBaseOf(stem, count);
  base.SetPath(stem);
  ASSERT_EQ(base.Open(), 0);
}

// Appends to an open base read its header only, yet leave header and index
// byte for byte as appending with the whole index in memory does: the new
// records go behind the header's count, the header last. A stale record
// behind the count (a writer killed before its header) is replaced.
TEST(SquishIndexOnDemand, AppendsLeaveTheFilesAsWithTheWholeIndex) {
  struct Case {
    const char* name;
    bool gather;
    bool staleRecord;
  };
  for (const Case& c : {Case{"one by one", false, false}, Case{"gathered", true, false},
                        Case{"stale record", true, true}}) {
    SCOPED_TRACE(c.name);
    platform::ScratchDirForTests dir;
    auto appendTo = [&](const std::string& stem, bool wholeIndexFirst) {
      TSquishBase base;
      OpenBaseOf(base, stem, 300);
      if (c.staleRecord) {
        // Written behind the count while the base was unlocked.
        EXPECT_TRUE(base.Unlock());
        Bytes sqi = FileBytes(stem + ".sqi");
        Le32(sqi, 0x12345678);
        Le32(sqi, 999);
        Le32(sqi, 0);
        WriteBytes(stem + ".sqi", sqi);
        EXPECT_TRUE(base.Lock());
      }
      if (wholeIndexFirst) base.SeekMsg(1);
      base.GatherAppends = c.gather;
      TMemMsg msg;
      for (const std::string& text : {std::string("neu\r"), std::string(70, 'x'), std::string(500, 'y')}) {
        FillSquish(msg, text, "Susi");
        EXPECT_EQ(base.WriteMsg(&msg), 0);
      }
      EXPECT_EQ(base.Flush(), 0);
      EXPECT_EQ(base.Close(), 0);
      return BaseFiles(stem);
    };
    const auto whole = appendTo(dir / "whole", true);
    const auto onDemand = appendTo(dir / "ondemand", false);
    EXPECT_EQ(onDemand.first, whole.first);
    EXPECT_EQ(onDemand.second, whole.second);
    // 299 old messages and 3 new ones, the last with the next identifier.
    ASSERT_EQ(onDemand.second.size(), 302u * 12);
    EXPECT_EQ(U32At(onDemand.first, 4), 302u);
    EXPECT_EQ(U32At(onDemand.second, 301 * 12 + 4), 303u);
    EXPECT_EQ(U32At(onDemand.second, 301 * 12 + 8), squish::SquishHash("Susi"));
    EXPECT_EQ(U32At(onDemand.second, 301 * 12), U32At(onDemand.first, 108));  // the last frame
    EXPECT_EQ(ChainLength(onDemand.first), 302u);
  }
}

// Another program writes to the base while we do not hold its lock: our
// appends go behind its messages, and every message is there and reads.
TEST(SquishIndexOnDemand, ABaseChangedByAnotherWriterIsAppendedBehindItsMessages) {
  platform::ScratchDirForTests dir;
  const std::string stem = dir / "shared";
  TSquishBase ours;
  OpenBaseOf(ours, stem, 10);
  TMemMsg msg;
  FillSquish(msg, "unsere 1\r");
  ASSERT_EQ(ours.WriteMsg(&msg), 0);
  ASSERT_TRUE(ours.Unlock());
  {
    TSquishBase other;
    other.SetPath(stem);
    ASSERT_EQ(other.Open(), 0);
    for (const char* text : {"fremd 1\r", "fremd 2\r"}) {
      FillSquish(msg, text);
      ASSERT_EQ(other.WriteMsg(&msg), 0);
    }
    ASSERT_TRUE(other.DeleteMsg(2));
    ASSERT_EQ(other.Close(), 0);
  }
  ASSERT_TRUE(ours.Lock());
  ours.GatherAppends = true;
  FillSquish(msg, "unsere 2\r");
  ASSERT_EQ(ours.WriteMsg(&msg), 0);
  ASSERT_EQ(ours.Flush(), 0);
  EXPECT_EQ(ours.CurrentMsgNum(), 14);
  ASSERT_EQ(ours.Close(), 0);

  ASSERT_EQ(ours.Open(), 0);
  EXPECT_EQ(ours.MsgCount(), 12);
  std::vector<int32_t> uids;
  std::vector<std::string> texts;
  for (ours.SeekMsg(1); ours.Found(); ours.SeekNext()) {
    uids.push_back(ours.CurrentMsgNum());
    ASSERT_EQ(ours.ReadMsg(&msg), 0);
    texts.emplace_back(msg.TextView());
  }
  EXPECT_EQ(uids, (std::vector<int32_t>{1, 3, 4, 6, 7, 8, 9, 10, 11, 12, 13, 14}));
  EXPECT_EQ(texts.back(), "unsere 2\r");
  EXPECT_EQ(texts[texts.size() - 4], "unsere 1\r");
  EXPECT_EQ(texts[texts.size() - 2], "fremd 2\r");
  ASSERT_EQ(ours.Close(), 0);
  EXPECT_EQ(ChainLength(FileBytes(stem + ".sqd")), 12u);
  EXPECT_EQ(platform::FileSize(stem + ".sqi"), 12 * 12);
}

// After appends made with the header only, seeking, reading, rewriting and
// killing find the old messages and the new ones alike.
TEST(SquishIndexOnDemand, NavigationAndKillAfterAppendsSeeEveryMessage) {
  platform::ScratchDirForTests dir;
  const std::string stem = dir / "base";
  TSquishBase base;
  OpenBaseOf(base, stem, 40);
  base.GatherAppends = true;
  TMemMsg msg;
  for (int i = 1; i <= 3; ++i) {
    FillSquish(msg, "neu " + std::to_string(i) + "\r", "Susi");
    ASSERT_EQ(base.WriteMsg(&msg), 0);
  }
  ASSERT_EQ(base.Flush(), 0);
  // The position is on the last message written.
  EXPECT_EQ(base.CurrentMsgNum(), 43);
  ASSERT_EQ(base.ReadMsg(&msg), 0);
  EXPECT_EQ(msg.TextView(), "neu 3\r");

  int count = 0;
  for (base.SeekMsg(1); base.Found(); base.SeekNext()) ++count;
  EXPECT_EQ(count, 42);
  base.SeekMsg(5);
  EXPECT_EQ(base.CurrentMsgNum(), 5);
  ASSERT_EQ(base.ReadMsg(&msg), 0);
  EXPECT_EQ(msg.TextView(), "alt 5" + std::string(50, '.') + "\r");
  msg.Header.Subject = "Neu";
  base.RewriteHeader(5, msg.Header);
  EXPECT_EQ(base.Status, MsgBaseStatus::Ok);

  EXPECT_TRUE(base.DeleteMsg(3));
  EXPECT_TRUE(base.DeleteMsg(42));
  EXPECT_FALSE(base.DeleteMsg(20));  // deleted before
  ASSERT_EQ(base.Close(), 0);
  ASSERT_EQ(base.Open(), 0);
  std::vector<int32_t> uids;
  for (base.SeekMsg(1); base.Found(); base.SeekNext()) uids.push_back(base.CurrentMsgNum());
  std::vector<int32_t> expected;
  for (int32_t uid = 1; uid <= 43; ++uid)
    if (uid != 3 && uid != 20 && uid != 42) expected.push_back(uid);
  EXPECT_EQ(uids, expected);
  base.SeekMsg(43);
  ASSERT_EQ(base.ReadMsg(&msg), 0);
  EXPECT_EQ(msg.TextView(), "neu 3\r");
  base.SeekMsg(5);
  ASSERT_EQ(base.ReadMsg(&msg), 0);
  EXPECT_EQ(msg.Header.Subject, "Neu");
  ASSERT_EQ(base.Close(), 0);
}

// The control lines stored run together, their part ended by a 0 byte, by
// its length alone (as other programs write it) or by a line break: each
// control line is a line of its own, and the text starts on a line of its
// own.
TEST_F(SquishBaseTest, ControlInformationRunTogetherIsSplitIntoLines) {
  const std::string lines = "\x01MSGID: 1:2/3 abc\x01PID: X";
  for (const std::string& control : {lines + '\0', lines, lines + '\r'}) {
    SCOPED_TRACE(control.size());
    WriteHandmadeBase(stem_, 256, control + "Body\r" + '\0', static_cast<uint32_t>(control.size()));
    TSquishBase base;
    base.SetPath(stem_);
    ASSERT_EQ(base.Open(), 0);
    base.SeekMsg(1);
    ASSERT_EQ(base.CurrentMsgNum(), 7);
    TMemMsg msg;
    ASSERT_EQ(base.ReadMsg(&msg), 0);
    EXPECT_EQ(msg.TextView(), "\x01MSGID: 1:2/3 abc\r\x01PID: X\rBody\r");
    EXPECT_EQ(msg.GetFrom(), "Fritz");
    EXPECT_EQ(msg.Header.Attr, MsgAttr::Local);
    ASSERT_EQ(base.Close(), 0);
  }
}

TEST_F(SquishBaseTest, BaseHeaderLength) {
  struct Case {
    uint16_t headerLen;
    uint16_t status;
  };
  // Up to 356 bytes are skipped behind the fields; more, or fewer than the
  // fields need, is refused.
  const Case cases[] = {{256, 0}, {300, 0}, {356, 0}, {357, 1001}, {1000, 1001}, {200, 1001}};
  for (const Case& c : cases) {
    WriteHandmadeBase(stem_, c.headerLen, "Body\r" + std::string(1, '\0'), 0);
    TSquishBase base;
    base.SetPath(stem_);
    EXPECT_EQ(base.Open(), c.status) << c.headerLen;
    if (c.status != 0) continue;
    base.SeekMsg(1);
    TMemMsg msg;
    ASSERT_EQ(base.ReadMsg(&msg), 0);
    EXPECT_EQ(msg.TextView(), "Body\r");
    ASSERT_EQ(base.WriteMsg(&msg), 0);
    ASSERT_EQ(base.Close(), 0);
    // The bytes behind the known fields are left as they were.
    const Bytes sqd = FileBytes(stem_ + ".sqd");
    EXPECT_EQ(U16At(sqd, 0), c.headerLen);
    for (size_t i = 256; i < c.headerLen; ++i) ASSERT_EQ(sqd[i], 0xEE) << i;
    EXPECT_EQ(U32At(sqd, 4), 2u);
  }
}

TEST_F(SquishBaseTest, EndOfFileBeyondTheFileIsTakenFromTheFile) {
  WriteHandmadeBase(stem_, 256, "Body\r" + std::string(1, '\0'), 0);
  const int64_t size = platform::FileSize(stem_ + ".sqd");
  Bytes sqd = FileBytes(stem_ + ".sqd");
  for (int i = 0; i < 4; ++i) sqd[120 + i] = 0x7F;  // end of file far behind the data
  WriteBytes(stem_ + ".sqd", sqd);
  ASSERT_EQ(base_.Open(), 0);
  Write("next\r");
  EXPECT_EQ(base_.CurrentFrameOfs(), size);
  ASSERT_EQ(base_.Close(), 0);
  EXPECT_EQ(platform::FileSize(stem_ + ".sqd"), size + 28 + 238 + 6);
}

TEST_F(SquishBaseTest, RewriteHeaderChangesOnlyThatMessage) {
  ASSERT_EQ(base_.Create(0, 0), 0);
  Write("one\r", "Paul");
  Write("two\r", "Egon");
  // The last message loaded is 2; message 1 is rewritten without loading it.
  TMsgHeader header;
  {
    base_.SeekMsg(1);
    TMemMsg msg;
    ASSERT_EQ(base_.ReadMsg(&msg), 0);
    header = msg.Header;
  }
  base_.SeekMsg(2);
  base_.LoadCurrentHeader();
  header.Attr |= MsgAttr::Scanned | MsgAttr::Read;
  header.FirstReply = 2;
  base_.RewriteHeader(1, header);
  base_.RewriteHeader(1, header);  // the reply is listed once
  ASSERT_EQ(base_.Status, 0);
  ASSERT_EQ(base_.Close(), 0);

  ASSERT_EQ(base_.Open(), 0);
  base_.SeekMsg(1);
  TMemMsg one;
  ASSERT_EQ(base_.ReadMsg(&one), 0);
  EXPECT_EQ(one.GetTo(), "Paul");
  EXPECT_TRUE(one.TestAttr(MsgAttr::Scanned));
  EXPECT_EQ(one.Header.FirstReply, 2);
  EXPECT_EQ(base_.CurrentHash(), 0u);  // read: no hash
  base_.SeekNext();
  TMemMsg two;
  ASSERT_EQ(base_.ReadMsg(&two), 0);
  EXPECT_EQ(two.GetTo(), "Egon");
  EXPECT_FALSE(two.TestAttr(MsgAttr::Scanned));
  EXPECT_EQ(base_.CurrentHash(), squish::SquishHash("Egon"));
  ASSERT_EQ(base_.Close(), 0);
  const Bytes sqd = FileBytes(stem_ + ".sqd");
  EXPECT_EQ(U32At(sqd, kMsgHeaderAt + 178), 2u);
  EXPECT_EQ(U32At(sqd, kMsgHeaderAt + 182), 0u);
}

TEST_F(SquishBaseTest, LastRead) {
  ASSERT_EQ(base_.Create(0, 0), 0);
  WriteBytes(stem_ + ".sql", {5, 0, 0, 0});
  EXPECT_EQ(base_.GetLastRead(0), 5);
  EXPECT_EQ(base_.GetLastRead(3), 0);
  base_.SetLastRead(3, 10);
  EXPECT_EQ(base_.Status, 0);
  EXPECT_EQ(platform::FileSize(stem_ + ".sql"), 16);
  EXPECT_EQ(base_.GetLastRead(3), 10);
  EXPECT_EQ(base_.GetLastRead(0), 5);
  EXPECT_EQ(base_.GetLastRead(1), 0);
}

TEST_F(SquishBaseTest, FilesAreFoundInAnyCase) {
  WriteHandmadeBase(stem_, 256, "Body\r" + std::string(1, '\0'), 0);
  for (const char* ext : {".sqd", ".sqi", ".sql"}) {
    std::filesystem::rename(stem_ + ext, dir_ / (std::string("ECHO") + ext));
  }
  EXPECT_TRUE(base_.Exists());
  EXPECT_EQ(base_.MsgCount(), 1);  // read from the closed base's file
  ASSERT_EQ(base_.Open(), 0);
  EXPECT_EQ(base_.MsgCount(), 1);
}

TEST_F(SquishBaseTest, SecondOpenOfALockedBaseIsRefused) {
  ASSERT_EQ(base_.Create(0, 0), 0);
  TSquishBase other;
  other.SetPath(stem_);
  EXPECT_EQ(other.Open(), MsgBaseStatus::Locked);
  ASSERT_EQ(base_.Close(), 0);
  EXPECT_EQ(other.Open(), 0);
  EXPECT_EQ(base_.Open(), MsgBaseStatus::Locked);
}

TEST_F(SquishBaseTest, FailedWriteSetsTheStatus) {
  ASSERT_EQ(base_.Create(0, 0), 0);
  ASSERT_EQ(base_.Close(), 0);
  // An index file that takes no data: the message cannot be indexed.
  std::filesystem::remove(stem_ + ".sqi");
  std::filesystem::create_symlink("/dev/full", stem_ + ".sqi");
  ASSERT_EQ(base_.Open(), 0);
  TMemMsg msg;
  FillSquish(msg, "lost\r");
  EXPECT_EQ(base_.WriteMsg(&msg), MsgBaseStatus::WriteError);
  EXPECT_EQ(base_.Status, MsgBaseStatus::WriteError);
  EXPECT_EQ(base_.Close(), MsgBaseStatus::WriteError);
}

TEST_F(SquishBaseTest, EraseBaseRemovesAllThreeFiles) {
  ASSERT_EQ(base_.Create(0, 0), 0);
  Write("x\r");
  EXPECT_EQ(base_.EraseBase(), 0);
  for (const char* ext : {".sqd", ".sqi", ".sql"}) EXPECT_FALSE(platform::PathExists(stem_ + ext));
  EXPECT_FALSE(base_.Exists());
}

TEST_F(SquishBaseTest, ThroughTheFactory) {
  const std::string stem = dir_ / "new/area/echo";
  auto created = OpenOrCreateMsgBase(StoredBaseType::FromLetter('s'), stem, 0);
  ASSERT_NE(created, nullptr);
  EXPECT_EQ(created->BaseType(), MsgBaseType::Squish);
  TMemMsg msg;
  FillSquish(msg, "x\r");
  EXPECT_EQ(created->WriteMsg(&msg), 0);
  EXPECT_TRUE(CloseMsgBase(created));
  EXPECT_EQ(platform::FileSize(stem + ".sqi"), 12);
  auto opened = OpenMsgBase(MsgBaseType::Squish, stem, 0);
  ASSERT_NE(opened, nullptr);
  EXPECT_EQ(opened->MsgCount(), 1);
}

}  // namespace
