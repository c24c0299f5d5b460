/*
 * Tests THudsonBase against the byte layout of its files. SetUp gives each test a freshly created
 * base in its own scratch directory. The tests write messages filled by FillHudson, then check the
 * raw files with FileBytes, U16At and PStringAt and read the messages back through SeekMsg, Found,
 * SeekNext and ReadMsg. Several THudsonBase objects set to different boards can share one
 * directory and its files, and board 0 stands for every board. The board a base is set to decides
 * which messages it seeks, counts and appends.
 */
#include "shared/msgbase/hudson_base.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/file.h"
#include "platform/file_system.h"
#include "platform/scratch_dir_for_tests.h"
#include "shared/fileio/message_proc.h"
#include "shared/msgbase/mem_msg.h"
#include "shared/msgbase/msgbase_factory.h"
#include "shared/msgbase/test_bytes.h"
#include "tests/support/test_files.h"

namespace {

using namespace testbytes;
using testfiles::FileBytes;

// Clear(kind) runs first so the message starts empty as the given kind. The fixed sender,
// addresses and date let the byte checks further down expect exact header contents.
void FillHudson(TMemMsg& msg, uint8_t kind, const std::string& text, const std::string& to = "All") {
  msg.Clear(kind);
  msg.SetFrom("Hans Meier");
  msg.SetTo(to);
  msg.SetSubject("Test");
  msg.SetOrig({2, 240, 5, 0});
  msg.SetDest({2, 240, 6, 0});
  msg.SetDate(Date(2024, 3, 5, 12, 30));
  msg.PutString(text);
}

class HudsonBaseTest : public ::testing::Test {
 protected:
  // Create(0, 0) leaves base_ open, which is why most tests write without calling Open first; if
  // it fails, the test stops at this ASSERT.
  void SetUp() override {
    ASSERT_FALSE(dir_.Path().empty());
    dirPath_ = dir_ / "hmb";
    base_.SetPath(dirPath_);
    ASSERT_EQ(base_.Create(0, 0), 0);
  }

  // dirPath_ carries no trailing '/', so one is inserted here.
  std::string File(const std::string& name) const { return dirPath_ + "/" + name; }

  // Writes a message to the board and returns its number.
  int32_t Write(THudsonBase& base, uint8_t kind, const std::string& text,
                const std::string& to = "All") {
    TMemMsg msg;
    FillHudson(msg, kind, text, to);
    // EXPECT rather than ASSERT, because a helper returning a value cannot use ASSERT; a failed
    // write is still reported and the number is returned anyway.
    EXPECT_EQ(base.WriteMsg(&msg), 0);
    // After a successful write the current message is the one just appended, so this yields its
    // new number.
    return base.CurrentMsgNum();
  }

  // Walks forward from message 1 while Found holds; with board 0 every board's messages appear,
  // otherwise only the set board's.
  std::vector<int32_t> Numbers(THudsonBase& base) {
    std::vector<int32_t> numbers;
    for (base.SeekMsg(1); base.Found(); base.SeekNext()) numbers.push_back(base.CurrentMsgNum());
    return numbers;
  }

  platform::ScratchDirForTests dir_;
  std::string dirPath_;
  // Board 0 until a test calls SetBoard; a board-0 object cannot append messages.
  THudsonBase base_;
};

TEST_F(HudsonBaseTest, CreateMakesFiveFilesAndAnEmptyInfoRecord) {
  // Path keeps the directory with a trailing '/' added.
  EXPECT_EQ(base_.Path, dirPath_ + "/");
  for (const char* name : {"MSGIDX.BBS", "MSGTOIDX.BBS", "MSGHDR.BBS", "MSGTXT.BBS"}) {
    EXPECT_EQ(platform::FileSize(File(name)), 0) << name;
  }
  const Bytes info = FileBytes(File("MSGINFO.BBS"));
  // Matches InfoRecord's defaults: LowMsg 1, then HighMsg, TotalMsgs and 200 board counters, all
  // zero, for 2 + 2 + 2 + 400 = 406 bytes.
  ASSERT_EQ(info.size(), 406u);
  EXPECT_EQ(U16At(info, 0), 1);
  for (size_t pos = 2; pos < info.size(); ++pos) EXPECT_EQ(info[pos], 0) << pos;
  EXPECT_TRUE(base_.Exists());
  EXPECT_EQ(base_.BaseType(), MsgBaseType::Hudson);
}

TEST_F(HudsonBaseTest, BoardsShareTheFilesAndEachSeesItsOwn) {
  THudsonBase board7;
  board7.SetPath(dirPath_);
  board7.SetBoard(7);
  ASSERT_EQ(board7.Open(), 0);
  base_.SetBoard(3);
  // Numbers run across boards: board7 hands out 2 although it was opened before base_ wrote
  // message 1.
  EXPECT_EQ(Write(base_, MsgType::Echomail, "one\r", "Paul"), 1);
  EXPECT_EQ(Write(board7, MsgType::Echomail, "two\r"), 2);
  EXPECT_EQ(Write(base_, MsgType::Netmail, "three\r", "Egon"), 3);
  ASSERT_EQ(board7.Close(), 0);
  ASSERT_EQ(base_.Close(), 0);

  const Bytes idx = FileBytes(File("MSGIDX.BBS"));
  // Three index records of 3 bytes each; the u8 after each number is the board, so record 2
  // (offset 5) holds board 7.
  ASSERT_EQ(idx.size(), 9u);
  EXPECT_EQ(U16At(idx, 0), 1);
  EXPECT_EQ(idx[2], 3);
  EXPECT_EQ(U16At(idx, 3), 2);
  EXPECT_EQ(idx[5], 7);
  EXPECT_EQ(U16At(idx, 6), 3);
  EXPECT_EQ(idx[8], 3);
  const Bytes toIdx = FileBytes(File("MSGTOIDX.BBS"));
  // One 36-byte addressee record per message, so the third starts at 2 × 36 = 72.
  ASSERT_EQ(toIdx.size(), 3u * 36);
  EXPECT_EQ(PStringAt(toIdx, 0), "Paul");
  EXPECT_EQ(PStringAt(toIdx, 72), "Egon");
  const Bytes hdr = FileBytes(File("MSGHDR.BBS"));
  ASSERT_EQ(hdr.size(), 3u * 187);
  const size_t third = 2 * 187;
  EXPECT_EQ(U16At(hdr, third), 3);          // number
  // Messages 1 and 2 took one block each (blocks 0 and 1), so the third text starts at block 2.
  EXPECT_EQ(U16At(hdr, third + 8), 2);      // first block
  EXPECT_EQ(U16At(hdr, third + 10), 1);     // blocks
  EXPECT_EQ(U16At(hdr, third + 12), 240);   // destination net
  EXPECT_EQ(hdr[third + 20], 2);            // destination zone
  // 0x06 is the Netmail bit 0x4 plus the net unmoved bit 0x2, because the message is not yet
  // scanned.
  EXPECT_EQ(hdr[third + 24], 0x06);         // netmail, unmoved
  EXPECT_EQ(hdr[third + 26], 3);            // board
  EXPECT_EQ(PStringAt(hdr, third + 27), "12:30");
  EXPECT_EQ(PStringAt(hdr, third + 33), "03-05-24");
  EXPECT_EQ(PStringAt(hdr, third + 78), "Hans Meier");
  const Bytes txt = FileBytes(File("MSGTXT.BBS"));
  ASSERT_EQ(txt.size(), 3u * 256);
  // The third 256-byte text block starts at 2 × 256 = 512.
  EXPECT_EQ(PStringAt(txt, 512), "three\r");
  const Bytes info = FileBytes(File("MSGINFO.BBS"));
  EXPECT_EQ(U16At(info, 2), 3);            // highest
  EXPECT_EQ(U16At(info, 4), 3);            // total
  // Board b's counter sits at 6 + 2·(b-1): board 3 at offset 10 holds 2, board 7 at offset 18
  // holds 1.
  EXPECT_EQ(U16At(info, 6 + 2 * 2), 2);    // board 3
  EXPECT_EQ(U16At(info, 6 + 2 * 6), 1);    // board 7

  ASSERT_EQ(base_.Open(), 0);
  // After reopening, board 3 skips message 2, which belongs to board 7.
  EXPECT_EQ(Numbers(base_), (std::vector<int32_t>{1, 3}));
  EXPECT_EQ(base_.MsgCount(), 2);
  base_.SetBoard(7);
  EXPECT_EQ(Numbers(base_), (std::vector<int32_t>{2}));
  base_.SetBoard(0);
  EXPECT_EQ(Numbers(base_), (std::vector<int32_t>{1, 2, 3}));
  EXPECT_EQ(base_.MsgCount(), 3);
}

TEST_F(HudsonBaseTest, MessageReadsBackWithItsKindFromTheHeader) {
  base_.SetBoard(3);
  const std::string echo = "\x01MSGID: 2:240/5 12345678\rHello\r";
  Write(base_, MsgType::Echomail, echo);
  // The string is split after "\x01" so that the escape does not take the following hex digit F
  // into the character.
  Write(base_, MsgType::Netmail, "\x01INTL 2:240/6 2:240/5\r\x01" "FMPT 4\rHi\r");
  struct Expect {
    uint8_t kind;
    TNodeAddr orig;
  };
  const Expect expected[] = {{MsgType::Echomail, {2, 240, 5, 0}},
                             {MsgType::Netmail, {2, 240, 5, 4}}};
  base_.SeekMsg(1);
  for (const Expect& e : expected) {
    ASSERT_TRUE(base_.Found());
    TMemMsg msg;
    ASSERT_EQ(base_.ReadMsg(&msg), 0);
    EXPECT_EQ(msg.Header.MsgType, e.kind);
    EXPECT_EQ(msg.Header.OrigAddr, e.orig);
    EXPECT_EQ(msg.GetFrom(), "Hans Meier");
    EXPECT_EQ(msg.GetSubject(), "Test");
    EXPECT_EQ(msg.Header.DateWritten, Date(2024, 3, 5, 12, 30));
    // A freshly written message carries an unmoved bit, so it reads back as not scanned.
    EXPECT_FALSE(msg.TestAttr(MsgAttr::Scanned));
    base_.SeekNext();
  }
  EXPECT_FALSE(base_.Found());
}

TEST_F(HudsonBaseTest, LongTextTakesBlocksOf255) {
  base_.SetBoard(3);
  std::string text;
  // 600 letters need 255 + 255 + 90 characters, so the text takes three blocks.
  for (int i = 0; i < 600; ++i) text.push_back(static_cast<char>('a' + i % 26));
  Write(base_, MsgType::Echomail, text);
  const Bytes txt = FileBytes(File("MSGTXT.BBS"));
  ASSERT_EQ(txt.size(), 3u * 256);
  // Each block starts with its length byte: 255, 255, then 90 at offset 512; the header's
  // NumBlocks at offset 10 is 3.
  EXPECT_EQ(txt[0], 255);
  EXPECT_EQ(txt[256], 255);
  EXPECT_EQ(txt[512], 90);
  EXPECT_EQ(U16At(FileBytes(File("MSGHDR.BBS")), 10), 3);

  base_.SeekMsg(1);
  TMemMsg msg;
  ASSERT_EQ(base_.ReadMsg(&msg), 0);
  // Reading joins the blocks back into the original 600 characters.
  EXPECT_EQ(msg.TextView(), text);
}

TEST_F(HudsonBaseTest, RewriteHeaderWithScannedClearsTheUnmovedBit) {
  base_.SetBoard(3);
  Write(base_, MsgType::Echomail, "one\r", "Paul");
  Write(base_, MsgType::Echomail, "two\r");
  // An unscanned echomail carries only the echo unmoved bit 0x20.
  EXPECT_EQ(FileBytes(File("MSGHDR.BBS"))[24], 0x20);
  base_.SeekMsg(1);
  TMemMsg msg;
  ASSERT_EQ(base_.ReadMsg(&msg), 0);
  // Another message is loaded before the rewrite; message 1 keeps its own blocks.
  base_.SeekMsg(2);
  base_.LoadCurrentHeader();
  msg.SetAttr(MsgAttr::Scanned, true);
  // The message number is passed explicitly, because the header loaded as current belongs to
  // message 2.
  base_.RewriteHeader(1, msg.Header);
  ASSERT_EQ(base_.Status, 0);

  const Bytes hdr = FileBytes(File("MSGHDR.BBS"));
  // With Scanned set, neither unmoved bit is written, so the attribute byte becomes 0.
  EXPECT_EQ(hdr[24], 0x00);
  EXPECT_EQ(U16At(hdr, 8), 0);  // first block still message 1's
  base_.SeekMsg(1);
  TMemMsg back;
  ASSERT_EQ(base_.ReadMsg(&back), 0);
  EXPECT_TRUE(back.TestAttr(MsgAttr::Scanned));
  EXPECT_EQ(back.TextView(), "one\r");

  // Setting Read sets the Received bit, and the rewrite replaces the addressee in MSGTOIDX with "*
  // Received *".
  back.SetAttr(MsgAttr::Read, true);
  base_.RewriteHeader(1, back.Header);
  EXPECT_EQ(PStringAt(FileBytes(File("MSGTOIDX.BBS")), 0), "* Received *");
}

TEST_F(HudsonBaseTest, DeleteMsgLowersTheCounterOnce) {
  base_.SetBoard(3);
  Write(base_, MsgType::Echomail, "one\r");
  Write(base_, MsgType::Echomail, "two\r");
  // Deleting marks the message in three places: its index number becomes 0xFFFF, its addressee
  // becomes "* Deleted *" and its header gets the deleted bit 0x1.
  ASSERT_TRUE(base_.DeleteMsg(1));
  const Bytes afterFirst = FileBytes(File("MSGINFO.BBS"));
  EXPECT_EQ(U16At(afterFirst, 4), 1);
  // Both the total and board 3's counter (offset 10) drop from 2 to 1.
  EXPECT_EQ(U16At(afterFirst, 6 + 2 * 2), 1);
  EXPECT_EQ(U16At(FileBytes(File("MSGIDX.BBS")), 0), 0xFFFF);
  EXPECT_EQ(PStringAt(FileBytes(File("MSGTOIDX.BBS")), 0), "* Deleted *");
  EXPECT_EQ(FileBytes(File("MSGHDR.BBS"))[24] & 0x1, 0x1);

  // A second delete of the same message fails and leaves MSGINFO byte for byte as it was, so the
  // counters fall only once.
  EXPECT_FALSE(base_.DeleteMsg(1));
  EXPECT_EQ(FileBytes(File("MSGINFO.BBS")), afterFirst);
  // Deleted messages are skipped when seeking.
  EXPECT_EQ(Numbers(base_), (std::vector<int32_t>{2}));
}

TEST_F(HudsonBaseTest, BoardNumbers) {
  base_.SetBoard(5);
  // 201 lies outside 1..200 and is ignored, so the board stays 5; 200 is still accepted.
  base_.SetBoard(201);
  EXPECT_EQ(base_.GetBoard(), 5);
  base_.SetBoard(200);
  EXPECT_EQ(base_.GetBoard(), 200);
  // A board-0 object cannot append.
  base_.SetBoard(0);
  TMemMsg msg;
  FillHudson(msg, MsgType::Echomail, "x\r");
  EXPECT_EQ(base_.WriteMsg(&msg), MsgBaseStatus::WriteError);
  // The failed write appends no header record.
  EXPECT_EQ(platform::FileSize(File("MSGHDR.BBS")), 0);
}

TEST_F(HudsonBaseTest, FullTextFileTakesNoMessage) {
  base_.SetBoard(3);
  ASSERT_EQ(base_.Close(), 0);
  platform::File txt;
  ASSERT_EQ(txt.Open(File("MSGTXT.BBS"), platform::OpenMode::kReadWrite), 0);
  // The text file is grown to 65281 blocks of 256 bytes before the base is opened again.
  ASSERT_EQ(txt.Truncate(65281LL * 256), 0);
  txt.Close();
  ASSERT_EQ(base_.Open(), 0);
  TMemMsg msg;
  FillHudson(msg, MsgType::Echomail, "x\r");
  // The write is refused as WriteError, and no header is appended either.
  EXPECT_EQ(base_.WriteMsg(&msg), MsgBaseStatus::WriteError);
  EXPECT_EQ(platform::FileSize(File("MSGHDR.BBS")), 0);
}

// A text file cut below texts its headers still list: a new text goes
// behind all of them, never into blocks an old message would then show,
// and the cut is reported.
TEST_F(HudsonBaseTest, TextFileCutShortTakesNewTextsBehindEveryListedBlock) {
  base_.SetBoard(3);
  Write(base_, MsgType::Echomail, "first\r");
  Write(base_, MsgType::Echomail, "second\r");
  // The three texts take blocks 0, 1 and 2 to 4 (600 characters need three blocks), so the headers
  // point into five blocks.
  Write(base_, MsgType::Echomail, std::string(600, 'x'));
  ASSERT_EQ(base_.Close(), 0);
  platform::File txt;
  ASSERT_EQ(txt.Open(File("MSGTXT.BBS"), platform::OpenMode::kReadWrite), 0);
  // Cutting to 256 bytes leaves a single block.
  ASSERT_EQ(txt.Truncate(256), 0);
  txt.Close();

  std::vector<std::string> errors;
  // MessageProc is global, so the old handler is saved here and put back after the two writes; the
  // lambda keeps only messages with a negative code.
  const TMessageProc saved = MessageProc;
  MessageProc = [&](int code, const std::string& text, int) {
    if (code < 0) errors.push_back(text);
  };
  ASSERT_EQ(base_.Open(), 0);
  Write(base_, MsgType::Echomail, "new\r");
  Write(base_, MsgType::Echomail, "newer\r");
  MessageProc = saved;

  const Bytes hdr = FileBytes(File("MSGHDR.BBS"));
  // The new texts go to blocks 5 and 6, behind every listed block rather than at the end of the
  // one-block file, which leaves it 7 blocks long.
  EXPECT_EQ(U16At(hdr, 3 * 187 + 8), 5) << "start block of the first new text";
  EXPECT_EQ(U16At(hdr, 4 * 187 + 8), 6);
  EXPECT_EQ(FileBytes(File("MSGTXT.BBS")).size(), 7u * 256);
  ASSERT_EQ(errors.size(), 1u) << "reported once";
  EXPECT_EQ(errors[0], File("MSGTXT.BBS") + " zu kurz: Header zeigen auf 5 Blöcke, die Datei hat 1"
                       "; neue Texte kommen dahinter, die Texte dazwischen fehlen");
  TMemMsg msg;
  base_.SeekMsg(1);
  ASSERT_EQ(base_.ReadMsg(&msg), 0);
  EXPECT_EQ(msg.TextView(), "first\r");
  base_.SeekMsg(2);
  base_.ReadMsg(&msg);
  // Message 2's block 1 lies in the missing stretch; whatever it now reads, it must not be text
  // written after the cut.
  EXPECT_EQ(msg.TextView().find("new"), std::string_view::npos) << "an old header shows a new text";
  base_.SeekMsg(4);
  ASSERT_EQ(base_.ReadMsg(&msg), 0);
  EXPECT_EQ(msg.TextView(), "new\r");
}

TEST_F(HudsonBaseTest, LastMessageOfABoardBelowTheHighestOverall) {
  THudsonBase board7;
  board7.SetPath(dirPath_);
  board7.SetBoard(7);
  ASSERT_EQ(board7.Open(), 0);
  base_.SetBoard(3);
  Write(base_, MsgType::Echomail, "a\r");
  Write(base_, MsgType::Echomail, "b\r");
  Write(board7, MsgType::Echomail, "c\r");
  ASSERT_EQ(base_.Close(), 0);
  ASSERT_EQ(base_.Open(), 0);
  // HighMsgNum spans all boards (3), while LastMsgNum gives board 3's last message (2).
  EXPECT_EQ(base_.HighMsgNum(), 3);
  EXPECT_EQ(base_.LastMsgNum(), 2);
  // Backwards over all boards from board 0.
  base_.SetBoard(0);
  base_.SeekMsg(3);
  std::vector<int32_t> back;
  // On board 0, SeekPrev walks back across both boards down to message 1.
  for (; base_.Found(); base_.SeekPrev()) back.push_back(base_.CurrentMsgNum());
  EXPECT_EQ(back, (std::vector<int32_t>{3, 2, 1}));
}

TEST_F(HudsonBaseTest, BoardZeroReadsEveryBoardAndTellsTheMessagesBoard) {
  THudsonBase board7;
  board7.SetPath(dirPath_);
  board7.SetBoard(7);
  ASSERT_EQ(board7.Open(), 0);
  base_.SetBoard(3);
  Write(base_, MsgType::Echomail, "a\r");
  Write(board7, MsgType::Echomail, "b\r");
  base_.SetBoard(0);
  std::vector<uint16_t> boards;
  for (base_.SeekMsg(1); base_.Found(); base_.SeekNext()) {
    TMemMsg msg;
    ASSERT_EQ(base_.ReadMsg(&msg), 0);
    // Once a message is read on a board-0 object, GetBoard reports that message's own board (3,
    // then 7).
    boards.push_back(base_.GetBoard());
  }
  EXPECT_EQ(boards, (std::vector<uint16_t>{3, 7}));
}

TEST_F(HudsonBaseTest, LastReadWordsPerUserAndBoard) {
  base_.SetBoard(3);
  // No LastRead file exists yet, and reading still gives 0.
  EXPECT_EQ(base_.GetLastRead(2), 0);
  base_.SetLastRead(2, 17);
  EXPECT_EQ(base_.Status, 0);
  // Writing for user 2 makes room for users 0 to 2: 3 × 400 = 1200 bytes.
  EXPECT_EQ(platform::FileSize(File("LastRead.Bbs")), 3 * 400);
  EXPECT_EQ(base_.GetLastRead(2), 17);
  // User 2's word for board 3 sits at 2 × 400 + 2 × (3 - 1) = 804.
  EXPECT_EQ(U16At(FileBytes(File("LastRead.Bbs")), 2 * 400 + 2 * 2), 17);
  base_.SetBoard(4);
  EXPECT_EQ(base_.GetLastRead(2), 0);
  base_.SetLastRead(2, 9);
  base_.SetBoard(3);
  // Each board keeps its own word, so writing board 4 left board 3's 17 in place.
  EXPECT_EQ(base_.GetLastRead(2), 17);
  EXPECT_EQ(base_.GetLastRead(0), 0);
}

TEST_F(HudsonBaseTest, TempFilesAreABaseOfTheirOwn) {
  THudsonBase temp;
  // The temp files have their own names (MSGHDR.BB$ here) in the same directory and need a Create
  // of their own.
  temp.AssignTempFiles(dirPath_);
  temp.SetBoard(3);
  ASSERT_EQ(temp.Create(0, 0), 0);
  Write(temp, MsgType::Echomail, "x\r");
  ASSERT_EQ(temp.Close(), 0);
  EXPECT_EQ(platform::FileSize(File("MSGHDR.BB$")), 187);
  // The single 187-byte header went to the temp file; the regular header file created by SetUp
  // stays empty.
  EXPECT_EQ(platform::FileSize(File("MSGHDR.BBS")), 0);
}

TEST_F(HudsonBaseTest, FilesAreFoundInAnyCaseAndAllFiveAreNeeded) {
  base_.SetBoard(3);
  Write(base_, MsgType::Echomail, "x\r");
  ASSERT_EQ(base_.Close(), 0);
  for (const char* name : {"MSGINFO", "MSGIDX", "MSGTOIDX", "MSGHDR", "MSGTXT"}) {
    std::string lower = name;
    // Every character of these names is an uppercase letter, so the shift gives the lowercase
    // form.
    for (char& c : lower) c = static_cast<char>(c - 'A' + 'a');
    std::filesystem::rename(File(std::string(name) + ".BBS"), File(lower + ".bbs"));
  }
  // Opening finds the files under their lowercase names.
  ASSERT_EQ(base_.Open(), 0);
  EXPECT_EQ(Numbers(base_), (std::vector<int32_t>{1}));
  ASSERT_EQ(base_.Close(), 0);
  std::filesystem::remove(File("msgtoidx.bbs"));
  EXPECT_FALSE(base_.Exists());
  // With one of the five files gone, the base counts as missing and Open fails.
  EXPECT_EQ(base_.Open(), MsgBaseStatus::OpenFailed);

  // Open-or-create must not empty the four files that are left.
  EXPECT_TRUE(base_.PartlyExists());
  // A partial base makes OpenOrCreateMsgBase give up instead of creating over it, so the text and
  // header files keep their bytes.
  EXPECT_EQ(OpenOrCreateMsgBase(MsgBaseType::Hudson, dirPath_, 3), nullptr);
  EXPECT_GT(std::filesystem::file_size(File("msgtxt.bbs")), 0u);
  EXPECT_GT(std::filesystem::file_size(File("msghdr.bbs")), 0u);
}

// A program opening the base while another moves a rebuilt set of files in
// may find a file missing at one look and all five there at the next, and so
// try to create the base: the files that are there keep their messages.
TEST_F(HudsonBaseTest, CreatingOverABaseThatTurnsUpLeavesItsFilesAsTheyAre) {
  base_.SetBoard(3);
  Write(base_, MsgType::Echomail, "x\r");
  ASSERT_EQ(base_.Close(), 0);
  std::filesystem::rename(File("MSGHDR.BBS"), File("MSGHDR.BAK"));
  THudsonBase late;
  late.SetPath(dirPath_);
  late.SetBoard(3);
  // Exists is checked while MSGHDR.BBS is renamed away; the rename back then makes all five files
  // present again.
  EXPECT_FALSE(late.Exists());
  std::filesystem::rename(File("MSGHDR.BAK"), File("MSGHDR.BBS"));
  // With all five files present, PartlyExists is false.
  EXPECT_FALSE(late.PartlyExists());

  // Create refuses with CreateFailed instead of emptying the files, so the existing base still
  // shows message 1.
  EXPECT_EQ(late.Create(0, 0), MsgBaseStatus::CreateFailed);
  ASSERT_EQ(base_.Open(), 0);
  EXPECT_EQ(Numbers(base_), (std::vector<int32_t>{1}));
  EXPECT_EQ(base_.MsgCount(), 1);
}

TEST_F(HudsonBaseTest, ThroughTheFactoryOnABoard) {
  // The letter 'h' selects the Hudson type; the base is created in a new "other" directory and set
  // to board 12.
  auto created = OpenOrCreateMsgBase(StoredBaseType::FromLetter('h'), dir_ / "other", 12);
  ASSERT_NE(created, nullptr);
  EXPECT_EQ(created->BaseType(), MsgBaseType::Hudson);
  EXPECT_EQ(created->GetBoard(), 12);
  TMemMsg msg;
  FillHudson(msg, MsgType::Echomail, "x\r");
  EXPECT_EQ(created->WriteMsg(&msg), 0);
  EXPECT_TRUE(CloseMsgBase(created));
  auto opened = OpenMsgBase(MsgBaseType::Hudson, dir_ / "other", 12);
  ASSERT_NE(opened, nullptr);
  EXPECT_EQ(opened->MsgCount(), 1);
  opened->SetBoard(11);
  // Switching the same object to board 11 counts none of board 12's messages.
  EXPECT_EQ(opened->MsgCount(), 0);
}

// A header whose board byte lies outside 1..200 (from a damaged or fuzzed
// MSGHDR.BBS) is damage: nothing is indexed by it.
TEST_F(HudsonBaseTest, HeaderWithABoardOutsideTheRangeIsDamage) {
  base_.SetBoard(3);
  Write(base_, MsgType::Echomail, "a\r");
  ASSERT_EQ(base_.Close(), 0);
  // Offset 26 is the header's board byte; 0, 201 and 255 all lie outside 1..200.
  for (const uint8_t bad : {uint8_t{0}, uint8_t{201}, uint8_t{255}}) {
    Bytes hdr = FileBytes(File("MSGHDR.BBS"));
    hdr[26] = bad;
    // The whole header file is rewritten with the damaged board byte, and a fresh board-0 object
    // opens it on each pass.
    ASSERT_EQ(platform::WriteWholeFile(File("MSGHDR.BBS"), std::string(hdr.begin(), hdr.end())), 0);
    THudsonBase all;
    all.SetPath(dirPath_);
    all.SetBoard(0);
    ASSERT_EQ(all.Open(), 0);
    all.SeekMsg(1);
    ASSERT_TRUE(all.Found());
    TMemMsg msg;
    // Reading reports ReadError, and GetBoard stays 0 instead of taking the damaged value.
    EXPECT_EQ(all.ReadMsg(&msg), MsgBaseStatus::ReadError) << int(bad);
    EXPECT_EQ(all.GetBoard(), 0) << int(bad);
    EXPECT_EQ(all.GetLastRead(1), 0) << int(bad);
    // No result is checked here; the write only has to return before the delete check that
    // follows.
    all.SetLastRead(1, 5);
    EXPECT_FALSE(all.DeleteMsg(1)) << int(bad);
    EXPECT_EQ(all.Close(), 0);
  }
}

}  // namespace
