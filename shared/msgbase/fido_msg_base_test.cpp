/*
 * Tests of the numbered-file message base, run against a scratch folder made fresh for each test.
 * Message files are built byte by byte from the header layout by StoredBytes, so reads are checked
 * against bytes the code under test did not write, and writes are compared with the same bytes.
 * Each test puts its files in the folder before Opened, which sets the path and opens the base;
 * Open rescans the folder, so files changed behind the base later need Rescan. Reads go through
 * SeekMsg and ReadMsg, writes through WriteMsg, RewriteHeader and MarkScanned.
 */
#include "shared/msgbase/fido_msg_base.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/byte_codec.h"
#include "platform/dir_listing.h"
#include "platform/file_system.h"
#include "platform/scratch_dir_for_tests.h"
#include "shared/msgbase/mem_msg.h"

namespace {

// Fields in the order the header stores them, so StoredBytes can emit them in one loop; with the
// defaults every zone and point is zero.
struct StoredMsgInput {
  std::string from = "Joe Sender", to = "Sysop", subject = "Hello";
  std::string date = "05 Mar 99  14:07:33";
  uint16_t timesRead = 3, destNode = 1, origNode = 100, cost = 7, origNet = 240, destNet = 241;
  uint16_t destZone = 0, origZone = 0, destPoint = 0, origPoint = 0;
  uint16_t replyTo = 0, attr = 0, nextReply = 0;
  std::string text = "Hi\r";
};

// A message file built from the layout, not by the code under test.
std::string StoredBytes(const StoredMsgInput& s) {
  bytes::Writer w;
  w.zstring(s.from, 36);
  w.zstring(s.to, 36);
  w.zstring(s.subject, 72);
  w.zstring(s.date, 20);
  for (uint16_t v : {s.timesRead, s.destNode, s.origNode, s.cost, s.origNet, s.destNet, s.destZone,
                     s.origZone, s.destPoint, s.origPoint, s.replyTo, s.attr, s.nextReply}) {
    w.u16(v);
  }
  w.cstring(s.text);
  return std::string(w.data().begin(), w.data().end());
}

class FidoMsgBaseTest : public ::testing::Test {
 protected:
  // ASSERT in a void helper only leaves the helper; the calling test goes on after a failed write.
  void Put(const std::string& name, const std::string& data) {
    ASSERT_EQ(platform::WriteWholeFile(dir / name, data), 0);
  }
  std::string Get(const std::string& name) {
    std::string s;
    EXPECT_EQ(platform::ReadWholeFile(dir / name, s), 0);
    return s;
  }
  // Must come after the files are put: Open reads the numbering once.
  TFidoMsgBase& Opened() {
    base.SetPath(dir.Path());
    EXPECT_EQ(base.Open(), 0);
    return base;
  }
  TMemMsg NewNetmail() {
    TMemMsg msg;
    msg.Clear(MsgType::Netmail);
    msg.SetFrom("Joe Sender");
    msg.SetTo("Sysop");
    msg.SetSubject("Hello");
    // Written as "14 Dec 26  09:05:01", as the zone test expects.
    msg.SetDate({2026, 12, 14, 9, 5, 1});
    msg.SetOrig({2, 240, 100, 0});
    msg.SetDest({2, 240, 1, 0});
    msg.PutString("Hi\r");
    return msg;
  }

  platform::ScratchDirForTests dir;
  TFidoMsgBase base;
};

TEST_F(FidoMsgBaseTest, NumbersAndNavigation) {
  // Name case is ignored; x.msg and 0.msg have no usable number and are left out of the count and
  // the low number.
  Put("1.MSG", StoredBytes({}));
  Put("2.msg", StoredBytes({}));
  Put("7.Msg", StoredBytes({}));
  Put("x.msg", StoredBytes({}));
  Put("0.msg", StoredBytes({}));
  TFidoMsgBase& b = Opened();
  EXPECT_EQ(b.HighMsgNum(), 7);
  EXPECT_EQ(b.LowMsgNum(), 1);
  EXPECT_EQ(b.MsgCount(), 3);
  EXPECT_EQ(b.LastMsgNum(), 7);
  // Seeking a missing number lands on the next one present: 3 gives 7; back from 7 gives 2; two
  // steps on from 2 run past 7 and nothing is found.
  b.SeekMsg(3);
  EXPECT_TRUE(b.Found());
  EXPECT_EQ(b.CurrentMsgNum(), 7);
  b.SeekPrev();
  EXPECT_EQ(b.CurrentMsgNum(), 2);
  b.SeekNext();
  b.SeekNext();
  EXPECT_FALSE(b.Found());

  TMemMsg msg = NewNetmail();
  // A new message takes the high number plus one, 8, and its name is written in lower case
  // whatever the case of the others.
  EXPECT_EQ(b.WriteMsg(&msg), 0);
  EXPECT_TRUE(platform::PathExists(dir / "8.msg"));
  EXPECT_EQ(platform::ListDirectory(dir / "8.*").at(0).name, "8.msg");
}

// Numbers above the 16-bit range are listed and walked like the rest, and a new message after
// 70000 is numbered 70001.
TEST_F(FidoMsgBaseTest, NumbersBeyondTheBitmap) {
  Put("3.msg", StoredBytes({}));
  Put("12345.MSG", StoredBytes({}));
  Put("70000.msg", StoredBytes({}));
  TFidoMsgBase& b = Opened();
  EXPECT_EQ(b.HighMsgNum(), 70000);
  EXPECT_EQ(b.MsgCount(), 3);
  b.SeekMsg(4);
  EXPECT_EQ(b.CurrentMsgNum(), 12345);
  TMemMsg msg;
  EXPECT_EQ(b.ReadMsg(&msg), 0);
  EXPECT_EQ(msg.GetFrom(), "Joe Sender");
  b.SeekNext();
  EXPECT_EQ(b.CurrentMsgNum(), 70000);
  b.SeekPrev();
  EXPECT_EQ(b.CurrentMsgNum(), 12345);
  b.SeekPrev();
  EXPECT_EQ(b.CurrentMsgNum(), 3);
  TMemMsg next = NewNetmail();
  EXPECT_EQ(b.WriteMsg(&next), 0);
  EXPECT_TRUE(platform::PathExists(dir / "70001.msg"));
}

TEST_F(FidoMsgBaseTest, ReadsAStoredMessage) {
  StoredMsgInput s;
  // 0x0008 reads as both Sent and Scanned; 0x0100, 0x0001 and 0x0010 read as Local, Private and
  // FileAttach.
  s.attr = 0x0100 | 0x0001 | 0x0008 | 0x0010;
  // Zones and the origin point come from the INTL and FMPT control lines, not the header: origin
  // 2:240/100.5, destination 2:241/1.
  s.text = "\x01" "INTL 2:241/1 2:240/100\r\x01" "FMPT 5\rHi\r";
  // Bytes after the text's NUL must not show up in the text.
  Put("1.msg", StoredBytes(s) + "junk behind the NUL");
  TFidoMsgBase& b = Opened();
  b.SeekMsg(1);
  TMemMsg msg;
  EXPECT_EQ(b.ReadMsg(&msg), 0);
  EXPECT_EQ(msg.GetFrom(), "Joe Sender");
  EXPECT_EQ(msg.GetTo(), "Sysop");
  EXPECT_EQ(msg.GetSubject(), "Hello");
  EXPECT_EQ(msg.Header.DateWritten, (zndate::TDateTime16{1999, 3, 5, 14, 7, 33}));
  EXPECT_EQ(msg.Header.Attr,
            MsgAttr::Local | MsgAttr::Private | MsgAttr::Sent | MsgAttr::Scanned | MsgAttr::FileAttach);
  EXPECT_EQ(msg.Header.OrigAddr, (TNodeAddr{2, 240, 100, 5}));
  EXPECT_EQ(msg.Header.DestAddr, (TNodeAddr{2, 241, 1, 0}));
  EXPECT_EQ(msg.TextView(), s.text);
}

// 0x0200 and 0x0002 together read as Direct, each alone as Hold or Crash; 0x4000 maps to no
// attribute and is only seen through HasAuditReq.
TEST_F(FidoMsgBaseTest, AttributesBothWays) {
  struct Case {
    uint16_t stored;
    TMsgAttr attr;
  } reads[] = {
      {0x0200 | 0x0002, MsgAttr::Direct},
      {0x0200, MsgAttr::Hold},
      {0x0002, MsgAttr::Crash},
      {0x0004, MsgAttr::Read},
      {0x0020, MsgAttr::InTransit},
      {0x0040, MsgAttr::Orphan},
      {0x0080, MsgAttr::KillSent},
      {0x0800, MsgAttr::FileRequest},
      {0x1000, MsgAttr::ReceiptReq},
      {0x2000, MsgAttr::ConfirmReq},
      {0x4000, 0},
  };
  TFidoMsgBase& b = Opened();
  for (const Case& c : reads) {
    StoredMsgInput s;
    s.attr = c.stored;
    Put("1.msg", StoredBytes(s));
    b.SeekMsg(1);
    // The file was rewritten outside the base, so the numbering is read again before seeking to
    // it.
    b.Rescan();
    b.SeekMsg(1);
    TMemMsg msg;
    b.ReadMsg(&msg);
    EXPECT_EQ(msg.Header.Attr, c.attr) << std::hex << c.stored;
    EXPECT_EQ(b.HasAuditReq(), c.stored == 0x4000);
  }
  struct WriteCase {
    TMsgAttr attr;
    uint16_t stored;
  } writes[] = {
      {MsgAttr::Direct, 0},
      {MsgAttr::Scanned, 0x0008},
      {MsgAttr::Hold | MsgAttr::Crash, 0x0202},
      {MsgAttr::Private | MsgAttr::Local | MsgAttr::Read | MsgAttr::FileAttach |
           MsgAttr::FileRequest | MsgAttr::InTransit | MsgAttr::Orphan | MsgAttr::KillSent |
           MsgAttr::ReceiptReq | MsgAttr::ConfirmReq,
       0x0001 | 0x0100 | 0x0004 | 0x0010 | 0x0800 | 0x0020 | 0x0040 | 0x0080 | 0x1000 | 0x2000},
  };
  for (const WriteCase& c : writes) {
    // With the folder empty again, each write is numbered 1, so the word at offset 186 is the
    // attribute (164 + 11 × 2).
    platform::RemoveFile(dir / "1.msg");
    b.Rescan();
    TMemMsg msg = NewNetmail();
    // Direct stores no bits, Scanned stores 0x0008, and Hold with Crash stores 0x0202.
    msg.Header.Attr = c.attr;
    ASSERT_EQ(b.WriteMsg(&msg), 0);
    const std::string file = Get("1.msg");
    bytes::Reader r(file);
    r.seek(186);
    EXPECT_EQ(r.u16(), c.stored) << std::hex << c.attr;
  }
}

// The header gets zero zones and points, which travel in FMPT and TOPT lines that WriteMsg adds to
// the message's own text; ReplyTo goes to replyTo and FirstReply to nextReply.
TEST_F(FidoMsgBaseTest, WritesZonesAndPointsAsZeroAndReadsThemFromControlLines) {
  TFidoMsgBase& b = Opened();
  TMemMsg msg = NewNetmail();
  msg.SetOrig({2, 240, 100, 7});
  msg.SetDest({1, 123, 4, 9});
  msg.Header.ReplyTo = 12;
  msg.Header.FirstReply = 14;
  msg.SetIntl();
  ASSERT_EQ(b.WriteMsg(&msg), 0);

  StoredMsgInput expected;
  expected.subject = "Hello";
  expected.date = "14 Dec 26  09:05:01";
  expected.timesRead = 0;
  expected.cost = 0;
  expected.origNet = 240;
  expected.origNode = 100;
  expected.destNet = 123;
  expected.destNode = 4;
  expected.replyTo = 12;
  expected.nextReply = 14;
  // Taken after the write, since WriteMsg changed the text in memory.
  expected.text = std::string(msg.TextView());
  EXPECT_EQ(Get("1.msg"), StoredBytes(expected));
  EXPECT_NE(expected.text.find("\x01" "FMPT 7\r"), std::string::npos);
  EXPECT_NE(expected.text.find("\x01" "TOPT 9\r"), std::string::npos);

  b.SeekMsg(1);
  TMemMsg back;
  EXPECT_EQ(b.ReadMsg(&back), 0);
  EXPECT_EQ(back.Header.OrigAddr, (TNodeAddr{2, 240, 100, 7}));
  EXPECT_EQ(back.Header.DestAddr, (TNodeAddr{1, 123, 4, 9}));
  EXPECT_EQ(back.TextView(), msg.TextView());
}

TEST_F(FidoMsgBaseTest, NamesAndSubjectAreCut) {
  TFidoMsgBase& b = Opened();
  TMemMsg msg = NewNetmail();
  msg.SetFrom(std::string(50, 'f'));
  msg.SetSubject(std::string(90, 's'));
  ASSERT_EQ(b.WriteMsg(&msg), 0);
  b.SeekMsg(1);
  TMemMsg back;
  b.ReadMsg(&back);
  // A 36-byte field keeps 35 characters and its NUL; the 72-byte subject keeps 71.
  EXPECT_EQ(back.GetFrom(), std::string(35, 'f'));
  EXPECT_EQ(back.GetSubject(), std::string(71, 's'));
}

TEST_F(FidoMsgBaseTest, EmptyFileIsErasedWhenLoaded) {
  Put("5.msg", "");
  // 100 bytes is shorter than the 190-byte header.
  Put("6.msg", StoredBytes({}).substr(0, 100));
  TFidoMsgBase& b = Opened();
  b.SeekMsg(5);
  TMemMsg msg;
  EXPECT_EQ(b.ReadMsg(&msg), MsgBaseStatus::ReadError);
  // An empty file is erased and leaves the numbering, so seeking 5 again lands on 6.
  EXPECT_FALSE(platform::PathExists(dir / "5.msg"));
  // A short file holds something: it is kept.
  b.SeekMsg(5);
  EXPECT_EQ(b.CurrentMsgNum(), 6);
  // A short file is a read error too, but it holds something and is kept.
  EXPECT_EQ(b.ReadMsg(&msg), MsgBaseStatus::ReadError);
  EXPECT_TRUE(platform::PathExists(dir / "6.msg"));
}

TEST_F(FidoMsgBaseTest, TextIsBoundedByTheBuffer) {
  StoredMsgInput s;
  s.text = std::string(5000, 'x');
  Put("1.msg", StoredBytes(s));
  TFidoMsgBase& b = Opened();
  b.SeekMsg(1);
  // A buffer of 1000 leaves room for 999 bytes of text, as ReadCurrentFile keeps one byte free.
  TMemMsg msg(1000);
  b.ReadMsg(&msg);
  EXPECT_EQ(msg.TextView(), std::string(999, 'x'));
}

// A walk whose files are read ahead reads what a walk without reads: the
// text up to its buffer, an empty file erased, a short one kept, and a
// message the base changed on the way as changed.
TEST_F(FidoMsgBaseTest, AWalkReadingAheadReadsWhatIsOnTheDisk) {
  // File 2 is empty and file 3 short; file 4's text runs past the 64 KiB read ahead of each file,
  // so it must be read again whole.
  std::array<platform::WorkerThread, platform::FileReadAhead::kReaders> readers;
  auto put = [&](const std::string& tag) {
    std::filesystem::create_directory(dir / tag);
    for (int n = 1; n <= 6; ++n) {
      StoredMsgInput s;
      s.subject = "Message " + std::to_string(n);
      s.text = n == 4 ? std::string(70000, 'x') : "Text " + std::to_string(n) + "\r";
      Put(tag + "/" + std::to_string(n) + ".msg", n == 2 ? "" : n == 3 ? StoredBytes(s).substr(0, 100) : StoredBytes(s));
    }
  };
  auto walk = [&](const std::string& tag, bool ahead) {
    std::vector<std::string> seen;
    TFidoMsgBase walked;
    walked.SetPath(dir / tag);
    EXPECT_EQ(walked.Open(), 0);
    // kDefaultWindow + 1 open files gives a window of kDefaultWindow, one file being the folder's
    // own.
    if (ahead) walked.ExpectWalkFrom(1, platform::FileReadAhead::kDefaultWindow + 1, readers);
    // Large enough for file 4's 70000 bytes of text.
    TMemMsg msg(80000);
    for (walked.SeekMsg(1); walked.Found(); walked.SeekNext()) {
      const int32_t n = walked.CurrentMsgNum();
      if (n == 5) {
        // Takes the header last read, which is message 4's, with a new subject, and writes it into
        // message 6 before the walk reaches it: the later read of 6 must show the file as changed,
        // not a copy read ahead earlier.
        TMemMsg changed = msg;
        changed.SetSubject("Changed");
        walked.RewriteHeader(6, changed.Header);
        walked.SeekMsg(5);
      }
      walked.ReadMsg(&msg);
      seen.push_back(std::to_string(n) + " " + std::to_string(walked.Status) + " " + msg.GetSubject() + " " +
                     std::to_string(msg.TextView().size()));
    }
    seen.push_back(platform::PathExists(dir / (tag + "/2.msg")) ? "2 kept" : "2 erased");
    return seen;
  };
  put("plain");
  put("ahead");
  const std::vector<std::string> plain = walk("plain", false);
  // Six messages walked, each giving an entry even when its read fails, and the final line about
  // file 2.
  EXPECT_EQ(plain.size(), 7u);
  EXPECT_EQ(plain.back(), "2 erased");
  // Message 6 has the changed subject and its own 7-byte text "Text 6\r".
  EXPECT_EQ(plain[5], "6 0 Changed 7");
  EXPECT_EQ(plain[3], "4 0 Message 4 70000");
  // Reading ahead must yield exactly the entries of the plain walk.
  EXPECT_EQ(walk("ahead", true), plain);
}

TEST_F(FidoMsgBaseTest, RewriteHeaderTouchesOnlyThatMessage) {
  StoredMsgInput s;
  s.cost = 77;
  s.timesRead = 4;
  Put("2.msg", StoredBytes(s));
  Put("4.msg", StoredBytes(s));
  TFidoMsgBase& b = Opened();
  b.SeekMsg(2);
  TMemMsg msg;
  b.ReadMsg(&msg);
  msg.SetAttr(MsgAttr::Sent, true);
  // Only an existing message is rewritten; file 4 stays byte for byte as put.
  b.RewriteHeader(3, msg.Header);  // no message 3: nothing written
  EXPECT_EQ(Get("4.msg"), StoredBytes(s));
  b.RewriteHeader(2, msg.Header);
  EXPECT_EQ(b.Status, 0);
  StoredMsgInput sent = s;
  sent.attr = 0x0008;
  // The header from memory sets Sent (0x0008), while cost 77 and timesRead 4 on the disk are kept.
  EXPECT_EQ(Get("2.msg"), StoredBytes(sent));
}

TEST_F(FidoMsgBaseTest, MarkScannedSetsSentAndLeavesTheRestAsOnTheDisk) {
  StoredMsgInput s;
  s.attr = 0x4101;  // audit request (no attribute of ours), local, private
  const std::string other = StoredBytes(s);
  Put("2.msg", StoredBytes(s));
  Put("4.msg", other);
  TFidoMsgBase& b = Opened();
  b.SeekMsg(2);
  TMemMsg msg;
  b.ReadMsg(&msg);
  // A reader counts the message while the scan runs; the copy in memory
  // changes as exporting needs.
  s.timesRead = 9;
  // The file on the disk now differs from what was read in its read count.
  Put("2.msg", StoredBytes(s));
  msg.SetSubject("changed by the export");
  b.MarkScanned(3, msg.Header);  // no message 3: nothing written
  EXPECT_EQ(b.Status, 0);
  b.MarkScanned(2, msg.Header);
  EXPECT_EQ(b.Status, 0);
  StoredMsgInput sent = s;
  sent.attr = 0x4101 | 0x0008;
  // Only 0x0008 is added to the stored attribute; the count of 9 from the disk is kept and the
  // subject changed in memory is not written.
  EXPECT_EQ(Get("2.msg"), StoredBytes(sent));
  EXPECT_EQ(Get("4.msg"), other);
  b.SeekMsg(2);
  b.ReadMsg(&msg);
  EXPECT_TRUE(msg.TestAttr(MsgAttr::Scanned));
  EXPECT_TRUE(msg.IsDeletedOrScanned());

  // A file that cannot be written to is a failed mark.
  platform::RemoveFile(dir / "4.msg");
  // A folder in place of the file cannot be opened for writing.
  std::filesystem::create_directory(dir / "4.msg");
  b.MarkScanned(4, msg.Header);
  EXPECT_EQ(b.Status, MsgBaseStatus::WriteError);
}

TEST_F(FidoMsgBaseTest, DeleteAndLastRead) {
  Put("1.msg", StoredBytes({}));
  Put("2.msg", StoredBytes({}));
  TFidoMsgBase& b = Opened();
  EXPECT_TRUE(b.DeleteMsg(1));
  EXPECT_FALSE(b.DeleteMsg(3));
  EXPECT_FALSE(platform::PathExists(dir / "1.msg"));
  EXPECT_EQ(b.MsgCount(), 1);

  // With no lastread file yet, the value is 0.
  EXPECT_EQ(b.GetLastRead(0), 0);
  b.SetLastRead(2, 70000);
  // User 2's value comes after 8 zero bytes, and 70000 reads back as 4465.
  EXPECT_EQ(Get("lastread"), std::string(8, '\0') + "\x71\x11" + std::string(2, '\0'));
  EXPECT_EQ(b.GetLastRead(2), 4465);
  b.SetLastRead(0, 15);
  EXPECT_EQ(b.GetLastRead(0), 15);
  // A longer file with the same leading bytes reads the same.
  Put("lastread", std::string(8, '\0') + "\x71\x11\0\0" + std::string(2, '\0'));
  EXPECT_EQ(b.GetLastRead(2), 4465);
}

TEST_F(FidoMsgBaseTest, MissingFolder) {
  base.SetPath(dir / "sub/netmail");
  // SetPath adds the trailing separator.
  EXPECT_EQ(base.Path, dir / "sub/netmail/");
  EXPECT_FALSE(base.Exists());
  EXPECT_EQ(base.Open(), MsgBaseStatus::NotFound);
  // Create makes the missing parent folder as well.
  EXPECT_EQ(base.Create(0, 0), 0);
  EXPECT_TRUE(platform::DirectoryExists(dir / "sub/netmail"));
  EXPECT_EQ(base.Open(), 0);
  EXPECT_EQ(base.LastMsgNum(), 0);
}

}  // namespace
