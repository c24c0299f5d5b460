/*
 * Tests the default behaviour of TMsgBase and the factory functions built on it.
 * LevelReportCapture replaces the global MessageProc with a recorder, so tests can check exactly
 * which reports were made. RecordingBase overrides the header conversion, Found and AppendMsg, so
 * the base class's ReadMsg, WriteMsg and DeleteMsg can be watched without any file. The factory
 * tests work in a scratch directory and go through real base formats on disk.
 */
#include "shared/msgbase/msgbase.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/file_system.h"
#include "platform/scratch_dir_for_tests.h"
#include "shared/fileio/base_globals.h"
#include "shared/fileio/message_proc.h"
#include "shared/msgbase/fido_msg_base.h"
#include "shared/msgbase/mem_msg.h"
#include "shared/msgbase/msgbase_factory.h"
#include "shared/msgbase/pkt_base.h"

namespace {

class LevelReportCapture {
 public:
  // The old handler is saved in the initializer before the lambda replaces it, and the destructor
  // puts it back, so later tests see the handler they started with. Each line reads code, level,
  // then text, which is the form the expected strings use.
  LevelReportCapture() : saved_(MessageProc) {
    MessageProc = [this](int code, const std::string& text, int level) {
      lines.push_back(std::to_string(code) + " " + std::to_string(level) + " " + text);
    };
  }
  ~LevelReportCapture() { MessageProc = saved_; }
  std::vector<std::string> lines;

 private:
  TMessageProc saved_;
};

// A base that keeps the text of the last message appended to it and can
// hold one message for reading.
class RecordingBase : public TMsgBase {
 public:
  std::string appended;
  TMsgHeader stored;
  bool hasMessage = false;

  bool Found() override { return hasMessage; }
  int32_t CurrentMsgNum() override { return hasMessage ? 1 : 0; }
  void HeaderToMem(TMsgHeader& header) override { header = stored; }
  void MemToHeader(const TMsgHeader& header) override { stored = header; }
  // The base AppendMsg runs first, so Status is whatever it leaves. The text is then copied so
  // WriteMsg tests can see what was added before appending.
  uint16_t AppendMsg(TMemMsg& msg) override {
    TMsgBase::AppendMsg(msg);
    appended = std::string(msg.TextView());
    return Status;
  }
};

// A bare TMsgBase acts as an empty passthrough: low 1 above high 0 means no messages, and Open
// succeeds. SetPath cuts a 300-character path to 255.
TEST(MsgBase, AbstractBaseDefaults) {
  TMsgBase base;
  EXPECT_EQ(base.BaseType(), MsgBaseType::Passthrough);
  EXPECT_EQ(base.LowMsgNum(), 1);
  EXPECT_EQ(base.HighMsgNum(), 0);
  EXPECT_EQ(base.Open(), 0);
  EXPECT_EQ(base.LastMsgNum(), 0);
  EXPECT_FALSE(base.DeleteMsg(5));
  base.SetPath(std::string(300, 'p'));
  EXPECT_EQ(base.Path.size(), 255u);
}

TEST(MsgBase, ReadMsgWithoutMessageChangesNothing) {
  RecordingBase base;
  base.Status = 106;
  // With Found false, ReadMsg returns 1 even for a null message and leaves Status at the preset
  // 106.
  EXPECT_EQ(base.ReadMsg(nullptr), 1);
  EXPECT_EQ(base.Status, 106);
}

TEST(MsgBase, ReadMsgFillsZoneZeroWithTheDefaultZone) {
  RecordingBase base;
  base.hasMessage = true;
  base.stored.OrigAddr = {0, 240, 5, 0};
  base.stored.DestAddr = {0, 240, 6, 0};
  TMemMsg msg;
  // Zone 0 in a stored address takes the default zone, so 0:240/5 reads as 2:240/5. With default
  // zone 0, the addresses keep zone 0.
  base.SetDefaultZone(2);
  EXPECT_EQ(base.ReadMsg(&msg), 0);
  EXPECT_EQ(msg.Header.OrigAddr, (TNodeAddr{2, 240, 5, 0}));
  EXPECT_EQ(msg.Header.DestAddr, (TNodeAddr{2, 240, 6, 0}));

  base.SetDefaultZone(0);
  EXPECT_EQ(base.ReadMsg(&msg), 0);
  EXPECT_EQ(msg.Header.OrigAddr.Zone, 0);
  EXPECT_EQ(msg.Header.DestAddr.Zone, 0);
}

TEST(MsgBase, WriteMsgAddsPointLinesToNetmailOnly) {
  RecordingBase base;
  TMemMsg net;
  net.Clear(MsgType::Netmail);
  net.SetOrig({2, 240, 5, 7});
  net.SetDest({2, 240, 6, 0});
  net.PutString("Hi\r");
  EXPECT_EQ(base.WriteMsg(&net), 0);
  // Netmail from point 7 gains an FMPT kludge ahead of its text. The echomail from the same point,
  // with destination point 3, is appended unchanged.
  EXPECT_EQ(base.appended, "\x01" "FMPT 7\rHi\r");

  TMemMsg echo;
  echo.Clear(MsgType::Echomail);
  echo.SetOrig({2, 240, 5, 7});
  echo.SetDest({2, 240, 6, 3});
  echo.PutString("AREA:X\rHi\r");
  EXPECT_EQ(base.WriteMsg(&echo), 0);
  EXPECT_EQ(base.appended, "AREA:X\rHi\r");

  base.appended = "untouched";
  // A null message returns 0 and appends nothing, shown by the preset text surviving.
  EXPECT_EQ(base.WriteMsg(nullptr), 0);
  EXPECT_EQ(base.appended, "untouched");
}

TEST(MsgBase, DeleteMsgMarksTheHeaderDeleted) {
  RecordingBase base;
  base.hasMessage = true;
  base.stored.Attr = MsgAttr::Local;
  // DeleteMsg(1) passes the header through MemToHeader, which stores it here, so Deleted shows up
  // ORed onto Local.
  EXPECT_TRUE(base.DeleteMsg(1));
  // The default RewriteHeader writes nothing; the conversion saw the flag.
  EXPECT_EQ(base.stored.Attr, MsgAttr::Local | MsgAttr::Deleted);
}

TEST(MsgBase, AbstractHeaderConversionStopsTheProgram) {
  TMsgBase base;
  TMsgHeader header;
  // The abstract conversion ends the process; EXPECT_DEATH runs it in a child and requires 211 in
  // its output.
  EXPECT_DEATH(base.HeaderToMem(header), "211");
}

// Each test gets a fresh scratch directory and its own report capture, whose destructor restores
// MessageProc.
class FactoryTest : public ::testing::Test {
 protected:
  platform::ScratchDirForTests dir;
  LevelReportCapture reports;
};

TEST_F(FactoryTest, LettersInEitherCase) {
  struct Case {
    char letter;
    char type;
  } cases[] = {{'n', 'N'}, {'N', 'N'}, {'k', 'K'}, {'K', 'K'},
               {'s', 'S'}, {'S', 'S'}, {'h', 'H'}, {'H', 'H'},
               {'e', 'E'}, {'E', 'E'}, {'l', 'L'}, {'L', 'L'},
               {'r', 'R'}, {'R', 'R'}, {'j', 'J'}, {'J', 'J'}};
  // Every letter, in either case, gives a base whose stored letter is the upper-case one, and no
  // report is made.
  for (const Case& c : cases) {
    auto base = NewMsgBase(StoredBaseType::FromLetter(c.letter), dir / "x");
    ASSERT_NE(base, nullptr) << c.letter;
    EXPECT_EQ(StoredLetterOf(base->BaseType()), c.type);
  }
  EXPECT_TRUE(reports.lines.empty());
}

TEST_F(FactoryTest, PassthroughAndUnknownLettersGiveNoBase) {
  EXPECT_EQ(NewMsgBase(MsgBaseType::Passthrough, "/some/path"), nullptr);
  EXPECT_EQ(NewMsgBase(StoredBaseType::FromLetter('x'), "/some/path"), nullptr);
  EXPECT_EQ(NewMsgBase(MsgBaseType::Passthrough, ""), nullptr);
  EXPECT_EQ(NewMsgBase(MsgBaseType::FidoMsg, ""), nullptr);
  // Only the two calls with a nonempty path report. The empty-path calls return null before
  // Construct runs, so they add no lines.
  EXPECT_EQ(reports.lines, (std::vector<std::string>{
                               "-1 4 unknown area basetyp =P with path /some/path",
                               "-1 4 unknown area basetyp =x with path /some/path"}));
}

TEST_F(FactoryTest, OpenAndCreate) {
  // Opening a base that does not exist fails and creates nothing.
  EXPECT_EQ(OpenMsgBase(MsgBaseType::FidoMsg, dir / "net", 0), nullptr);

  // DebugMode makes CreateNew log its success. The nested a/b directories are made too, and the
  // logged path ends in a slash.
  DebugMode = 1;
  auto created = OpenOrCreateMsgBase(MsgBaseType::FidoMsg, dir / "a/b/net", 0);
  DebugMode = 0;
  ASSERT_NE(created, nullptr);
  EXPECT_TRUE(platform::DirectoryExists(dir / "a/b/net"));
  EXPECT_EQ(reports.lines, (std::vector<std::string>{"0 1 Create Area successfull " +
                                                     (dir / "a/b/net/")}));
  EXPECT_TRUE(CloseMsgBase(created));
  EXPECT_EQ(created, nullptr);
  // The first CloseMsgBase cleared the pointer, so this call finds no base and returns false.
  EXPECT_FALSE(CloseMsgBase(created));

  // The directory now exists, so this call opens it rather than creating it.
  auto opened = OpenOrCreateMsgBase(MsgBaseType::FidoMsg, dir / "a/b/net", 0);
  ASSERT_NE(opened, nullptr);
  EXPECT_TRUE(DisposeMsgBase(opened));
  EXPECT_EQ(opened, nullptr);

  // A directory cannot be made below a plain file.
  ASSERT_EQ(platform::WriteWholeFile(dir / "file", "x"), 0);
  // Both OpenOrCreateMsgBase and CreateMsgBase return null when a directory cannot be made below a
  // plain file.
  EXPECT_EQ(OpenOrCreateMsgBase(MsgBaseType::FidoMsg, dir / "file/net", 0), nullptr);
  EXPECT_EQ(CreateMsgBase(MsgBaseType::Pkt, dir / "file/x.pkt", 0), nullptr);
}

// The marks of a scan batch, in each kind of base that keeps them: the
// messages named are marked, and only they, with their texts as they were;
// a number not in the base is passed over.
TEST_F(FactoryTest, MarkScannedAllMarksTheNamedMessagesOnly) {
  // For each format, four echomails are written and messages 1 and 3 are read back for their
  // headers. After reopening, the scanned marks must read +-+-, and each text must still hold its
  // own number.
  for (const char letter : {'J', 'S', 'N'}) {
    SCOPED_TRACE(letter);
    const std::string path = dir / (std::string("marks") + letter);
    auto base = OpenOrCreateMsgBase(StoredBaseType::FromLetter(letter), path, 0);
    ASSERT_NE(base, nullptr);
    TMemMsg msg;
    for (int n = 1; n <= 4; ++n) {
      msg.Clear(MsgType::Echomail);
      msg.SetSubject("Nummer " + std::to_string(n));
      msg.PutString("Text " + std::to_string(n) + "\r");
      ASSERT_EQ(base->WriteMsg(&msg), 0);
    }
    std::vector<std::pair<int32_t, TMsgHeader>> read;
    for (const int32_t n : {1, 3}) {
      base->SeekMsg(n);
      ASSERT_EQ(base->ReadMsg(&msg), 0);
      read.emplace_back(n, msg.Header);
    }
    // msg still holds message 3's header, so the entry for 9 carries a real header and only its
    // number is absent from the base.
    read.emplace_back(9, msg.Header);
    EXPECT_EQ(base->MarkScannedAll(read), 0u);
    ASSERT_TRUE(CloseMsgBase(base));

    base = OpenMsgBase(StoredBaseType::FromLetter(letter), path, 0);
    ASSERT_NE(base, nullptr);
    std::string marks;
    // Walks by Found and SeekNext, so a message lost or added by the marking would change the
    // length of marks.
    for (base->SeekMsg(1); base->Found(); base->SeekNext()) {
      ASSERT_EQ(base->ReadMsg(&msg), 0);
      marks += msg.TestAttr(MsgAttr::Scanned) ? '+' : '-';
      EXPECT_NE(msg.TextView().find("Text " + std::to_string(base->CurrentMsgNum()) + "\r"),
                std::string_view::npos);
    }
    EXPECT_EQ(marks, "+-+-");
    ASSERT_TRUE(CloseMsgBase(base));
  }
}

TEST_F(FactoryTest, PacketThroughTheFactory) {
  // The out directory does not exist yet; creating the packet makes it, and the base is left open
  // for writing.
  auto pkt = CreateMsgBase(MsgBaseType::Pkt, dir / "out/0000ABCD.PKT", 0);
  ASSERT_NE(pkt, nullptr);
  TMemMsg msg;
  msg.Clear(MsgType::Netmail);
  msg.PutString("Hi\r");
  EXPECT_EQ(pkt->WriteMsg(&msg), 0);
  EXPECT_EQ(pkt->Close(), 0);
  // Closing an already closed packet through the factory is fine.
  EXPECT_TRUE(CloseMsgBase(pkt));
  EXPECT_EQ(pkt, nullptr);

  // The type letter and the file name are both lower case here, yet the packet written as
  // 0000ABCD.PKT is found and read.
  auto reopened = OpenMsgBase(StoredBaseType::FromLetter('k'), dir / "out/0000abcd.pkt", 0);
  ASSERT_NE(reopened, nullptr);
  TMemMsg back;
  ASSERT_TRUE(reopened->Found());
  EXPECT_EQ(reopened->ReadMsg(&back), 0);
  EXPECT_EQ(back.TextView(), "Hi\r");
}

}  // namespace

namespace {

// The own header and text base holds a text of the length its limit names,
// with the line end and closing 0 it adds, and refuses one byte more: the
// toss files the longer one in the bad area instead of failing the packet.
TEST(MsgBase, TheHeaderAndTextBaseHoldsTextsUpToItsLimit) {
  platform::ScratchDirForTests dir;
  // The limit must be finite for HdrDat, so limit + 1 below cannot overflow.
  const int64_t limit = MaxTextLengthOf(MsgBaseType::HdrDat);
  ASSERT_LT(limit, INT64_MAX);
  for (const int64_t length : {limit, limit + 1}) {
    auto base = CreateMsgBase(MsgBaseType::HdrDat, dir / ("base" + std::to_string(length)), 0);
    ASSERT_NE(base, nullptr);
    // The buffer is sized for the text plus TMemMsg::EditRoom so PutString takes the whole length.
    // Only WriteMsg then decides: Ok at exactly limit, a refusal at limit + 1.
    TMemMsg msg(static_cast<int32_t>(length + TMemMsg::EditRoom));
    msg.Clear(MsgType::Echomail);
    msg.PutString(std::string(static_cast<size_t>(length), 'x'));
    EXPECT_EQ(base->WriteMsg(&msg) == MsgBaseStatus::Ok, length == limit) << length;
    // The close result is ignored; the assertion of interest is the write outcome above.
    CloseMsgBase(base);
  }
}

}  // namespace
