/*
 * Checks TMemMsg by building messages through MakeMsg and reading them back with TextOf, so each
 * test starts from known text with the cursor at 0. ReportCapture swaps the global MessageProc for
 * a recorder while it lives, so tests can compare what an over-full insertion reports. The tests
 * cover cursor reads forwards and backwards, overwriting and the buffer limit, line insertion and
 * its refusal, wrapping, body and control lines, search, attributes, copying, clearing and address
 * parsing.
 */
#include "shared/msgbase/mem_msg.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shared/fileio/base_globals.h"
#include "shared/fileio/message_proc.h"

namespace {

// PutString leaves the cursor behind the text; SetCursor(0) makes the first read start at the
// beginning. The default of 4096 bytes is larger than any text passed here.
TMemMsg MakeMsg(std::string_view text, int32_t bufSize = 4096) {
  TMemMsg msg(bufSize);
  msg.PutString(text);
  msg.SetCursor(0);
  return msg;
}

// Ends at TextEnd(), so the closing 0 is not part of the result.
std::string TextOf(const TMemMsg& msg) { return std::string(msg.TextView()); }

// Records what is reported while it lives.
struct ReportCapture {
  struct Report {
    int code;
    std::string text;
    int level;
  };
  std::vector<Report> reports;
  // Member initializers run before the constructor body, so saved holds the handler that was
  // active before the recorder replaces it.
  TMessageProc saved = MessageProc;
  ReportCapture() {
    MessageProc = [this](int code, const std::string& text, int level) {
      reports.push_back({code, text, level});
    };
  }
  // Restoring in the destructor also happens when an ASSERT leaves the test early, so later tests
  // report through the old handler.
  ~ReportCapture() { MessageProc = saved; }
};

// A size of 0 gives kDefaultMsgBufSize. A nonzero year shows that both dates were set. Text()[0]
// is the closing 0 of the empty text.
TEST(MemMsg, NewMessageHasEqualDatesAndEmptyText) {
  TMemMsg msg;
  EXPECT_EQ(msg.Status, 0);
  EXPECT_EQ(msg.BufSize(), kDefaultMsgBufSize);
  EXPECT_EQ(msg.Header.DateWritten, msg.Header.DateArrived);
  EXPECT_NE(msg.Header.DateWritten.Year, 0);
  EXPECT_EQ(msg.TextLength(), 0u);
  EXPECT_EQ(msg.Text()[0], 0);
}

// 10000 is below the default and gives the default. 4000000 is accepted, since the limit is
// inclusive. 4000001 is over it and falls back to 65524.
TEST(MemMsg, RaiseDefaultBufSizeOnlyUpToTheLimit) {
  struct Case {
    int32_t maxMsgSize, expected;
  } cases[] = {{10000, 65524}, {100000, 100000}, {4000000, 4000000}, {4000001, 65524}};
  for (const auto& c : cases) EXPECT_EQ(MsgBufSizeFor(c.maxMsgSize), c.expected) << c.maxMsgSize;
}

// CR LF ends one line, not two. After the last line, which has no CR, a further read returns an
// empty string.
TEST(MemMsg, ReadLineSkipsLfBehindCr) {
  TMemMsg msg = MakeMsg("abc\r\ndef");
  std::string s;
  msg.ReadLine(s);
  EXPECT_EQ(s, "abc");
  msg.ReadLine(s);
  EXPECT_EQ(s, "def");
  EXPECT_TRUE(msg.EndOfText());
  msg.ReadLine(s);
  EXPECT_EQ(s, "");
}

// The 0 is rewritten to CR in the buffer itself but not consumed. The second read takes that CR as
// an empty line before "cd".
TEST(MemMsg, ReadLineTurnsAStrayZeroIntoALineEnd) {
  TMemMsg msg = MakeMsg(std::string("ab\0cd", 5));
  std::string s;
  msg.ReadLine(s);
  EXPECT_EQ(s, "ab");
  EXPECT_EQ(TextOf(msg), "ab\rcd");
  msg.ReadLine(s);
  EXPECT_EQ(s, "");
  msg.ReadLine(s);
  EXPECT_EQ(s, "cd");
}

TEST(MemMsg, ReadLineStopsAtMax) {
  // Trace: with 4 the first read stops inside "abcdef". The second returns "ef" and takes its CR.
  // With 2, "gh" fills max before its CR, so the following read of 2 returns that CR alone.
  TMemMsg msg = MakeMsg("abcdef\rgh\rij");
  // With max reached at a CR, the next read takes the CR: an empty line.
  const struct {
    std::size_t max;
    const char* line;
  } reads[] = {{4, "abcd"}, {4, "ef"}, {2, "gh"}, {2, ""}, {10, "ij"}};
  std::string s;
  for (const auto& r : reads) {
    msg.ReadLine(s, r.max);
    EXPECT_EQ(s, r.line) << r.max;
  }
  EXPECT_TRUE(msg.EndOfText());
}

// Starting at TextEnd, each call returns the line before the cursor and moves the cursor to that
// line's start. CR LF behind "two" counts as one line end. Once at 0, a further call gives an
// empty string.
TEST(MemMsg, ReadLineBackWalksTowardsTheStart) {
  TMemMsg msg = MakeMsg("one\rtwo\r\nthree");
  msg.SetCursor(msg.TextEnd());
  std::string s;
  for (const char* expected : {"three", "two", "one", ""}) {
    msg.ReadLineBack(s);
    EXPECT_EQ(s, expected);
  }
  EXPECT_EQ(msg.Cursor(), 0u);
}

// PutChar replaces the byte under the cursor instead of inserting. A buffer of 5 keeps 4
// characters and the closing 0, and the rest is dropped. Writing CR over 'd' marks the last line
// as ended.
TEST(MemMsg, PutCharOverwritesAndDropsAtTheLastByte) {
  TMemMsg msg = MakeMsg("abc");
  msg.SetCursor(1);
  msg.PutChar('X');
  EXPECT_EQ(TextOf(msg), "aXc");

  TMemMsg small(5);
  small.PutString("abcdefg");
  EXPECT_EQ(TextOf(small), "abcd");
  EXPECT_EQ(small.Text()[4], 0);
  EXPECT_TRUE(small.LastLineOpen());
  small.SetCursor(3);
  small.PutChar('\r');
  EXPECT_FALSE(small.LastLineOpen());
}

// Cursor 2 stands on the first 'b'. DeleteLine removes the whole line "b\r\n" including its LF,
// and the cursor stays at 2, now on "c".
TEST(MemMsg, DeleteCharAndDeleteLine) {
  TMemMsg msg = MakeMsg("a\rbb\r\nc");
  msg.SetCursor(2);
  msg.DeleteChar();
  EXPECT_EQ(TextOf(msg), "a\rb\r\nc");
  msg.DeleteLine();
  EXPECT_EQ(TextOf(msg), "a\rc");
  EXPECT_EQ(msg.Cursor(), 2u);
  EXPECT_EQ(msg.Text()[msg.TextEnd()], 0);
}

TEST(MemMsg, InsertLineRefusesALineThatDoesNotFit) {
  TMemMsg msg(200);
  msg.PutString(std::string(48, 'x'));  // 200 - 48 - 2 = 150 bytes free
  msg.SetCursor(10);
  ReportCapture capture;
  // Without DebugMode a refusal gives exactly one report, code -1 at level 1. Text and cursor are
  // left untouched.
  EXPECT_FALSE(msg.InsertLine(std::string(200, 'y')));
  EXPECT_EQ(TextOf(msg), std::string(48, 'x'));
  EXPECT_EQ(msg.Cursor(), 10u);
  ASSERT_EQ(capture.reports.size(), 1u);
  EXPECT_EQ(capture.reports[0].code, -1);
  EXPECT_EQ(capture.reports[0].text, "MEMMSG insertline -> MsgTxt zu lang");
  EXPECT_EQ(capture.reports[0].level, 1);
}

TEST(MemMsg, InsertLineTellsTheSizesInDebugMode) {
  TMemMsg msg(20);
  // The buffer of 20 takes 19 characters and its closing 0. Even the empty line below is refused,
  // because its CR needs room.
  msg.PutString(std::string(30, 'x'));  // 19 fit: no room even for a CR
  ReportCapture capture;
  DebugMode = 1;
  // DebugMode adds the buffer size, text length and inserted text to the report. The inserted text
  // is shown cut to 60 characters, and an empty one as <LEER>. DebugMode is global, so it is set
  // back to 0 for the other tests.
  EXPECT_FALSE(msg.InsertLine(std::string(70, 'y')));
  EXPECT_FALSE(msg.InsertLine(""));
  DebugMode = 0;
  std::vector<std::string> texts;
  for (const auto& r : capture.reports) texts.push_back(r.text);
  const std::vector<std::string> sizes = {"MEMMSG insertline -> MsgTxt zu lang", "Buffergröße : 20",
                                          "  Textlänge   : 19"};
  std::vector<std::string> expected = sizes;
  expected.push_back("Inserttext  : " + std::string(60, 'y'));
  expected.insert(expected.end(), sizes.begin(), sizes.end());
  expected.push_back("Inserttext  : <LEER>");
  EXPECT_EQ(texts, expected);
}

TEST(MemMsg, InsertLineUsesTheRoomUpToTheBoundary) {
  struct Case {
    std::size_t length;
    bool fits;
  } cases[] = {{16, true}, {17, true}, {18, false}};
  for (const auto& c : cases) {
    TMemMsg msg(20);
    ReportCapture capture;
    EXPECT_EQ(msg.InsertLine(std::string(c.length, 'z')), c.fits) << c.length;
    if (c.fits) {
      EXPECT_EQ(TextOf(msg), std::string(c.length, 'z') + "\r");
    }
  }
}

TEST(MemMsg, InsertLineMovesTheRestUp) {
  TMemMsg msg = MakeMsg("one\rthree\r");
  // Cursor 4 is the start of "three". The new line goes in front of it, and the cursor ends behind
  // its CR at 8.
  msg.SetCursor(4);
  EXPECT_TRUE(msg.InsertLine("two"));
  EXPECT_EQ(TextOf(msg), "one\rtwo\rthree\r");
  EXPECT_EQ(msg.Cursor(), 8u);
}

TEST(MemMsg, AppendLineStartsANewLine) {
  struct Case {
    const char* text;
    const char* expected;
  } cases[] = {
      {"x", "x\rline\r"},
      {"x\r", "x\rline\r"},
      {"x\r\n", "x\r\nline\r"},
      {"", "line\r"},
  };
  // A CR is added first only when the text does not already end in a line end; a CR LF ending
  // counts as ended. Empty text gets no leading CR.
  for (const auto& c : cases) {
    TMemMsg msg = MakeMsg(c.text);
    EXPECT_TRUE(msg.AppendLine("line"));
    EXPECT_EQ(TextOf(msg), c.expected) << c.text;
    EXPECT_EQ(msg.Cursor(), msg.TextEnd());
  }
}

TEST(MemMsg, ReadWrappedLineBreaksAtBlanks) {
  // With max 10, "hello wonderful" is 15 characters and breaks at the blank after "hello". The
  // blank belongs to neither piece. LastLineOpen stays true until the piece that takes the CR.
  TMemMsg msg = MakeMsg("hello wonderful world\r");
  std::string s;
  msg.ReadWrappedLine(s, 10);
  EXPECT_EQ(s, "hello");
  EXPECT_TRUE(msg.LastLineOpen());
  msg.ReadWrappedLine(s, 10);
  EXPECT_EQ(s, "wonderful");
  msg.ReadWrappedLine(s, 10);
  EXPECT_EQ(s, "world");
  EXPECT_FALSE(msg.LastLineOpen());
  EXPECT_TRUE(msg.EndOfText());
}

TEST(MemMsg, ReadWrappedLineCases) {
  struct Case {
    const char* text;
    std::size_t max;
    std::vector<std::string> lines;
  } cases[] = {
      // A soft CR is a blank and a break point.
      {"abc\x8D" "def ghi", 5, {"abc", "def", "ghi"}},
      // No break point: cut hard.
      {"abcdefghij", 4, {"abcd", "efgh", "ij"}},
      // Leading blanks are skipped; an empty line stays one.
      {"  a\r\rb\r", 10, {"a", "", "b"}},
      // A line of exactly max characters is not wrapped.
      {"abcd\refg", 4, {"abcd", "efg"}},
  };
  // EndOfText after the expected pieces shows that no extra empty piece is left over, for example
  // from a trailing CR.
  for (const auto& c : cases) {
    TMemMsg msg = MakeMsg(c.text);
    std::string s;
    for (const auto& expected : c.lines) {
      msg.ReadWrappedLine(s, c.max);
      EXPECT_EQ(s, expected) << c.text;
    }
    EXPECT_TRUE(msg.EndOfText()) << c.text;
  }
}

TEST(MemMsg, ReadWrappedLineAltPiecesJoinToTheText) {
  const std::string line = "hello wonderful world";
  TMemMsg msg = MakeMsg(line + "\r\nnext");
  std::string s, joined;
  std::vector<std::string> pieces;
  do {
    // With max 12, each piece keeps its trailing blank ("hello " is 6, "wonderful " is 10).
    // Reading until LastLineOpen is false consumes the CR LF, so the next call starts on "next".
    msg.ReadWrappedLineAlt(s, 12);
    pieces.push_back(s);
    joined += s;
  } while (msg.LastLineOpen());
  EXPECT_EQ(pieces, (std::vector<std::string>{"hello ", "wonderful ", "world"}));
  EXPECT_EQ(joined, line);
  msg.ReadWrappedLineAlt(s, 12);
  EXPECT_EQ(s, "next");
}

TEST(MemMsg, ReadBodyLineNeverReturnsAControlLine) {
  // The first ReadBodyLine starts behind AREA and MSGID. The Via and PATH lines are skipped, and
  // once only control lines remain the result is empty with the cursor at the end.
  TMemMsg msg = MakeMsg("AREA:X\r\x01MSGID: 1:1/1 1\rHello\r\x01Via x\rWorld\r\x01PATH: 1/1\r");
  msg.GotoBody();
  std::string s;
  msg.ReadBodyLine(s, 79);
  EXPECT_EQ(s, "Hello");
  msg.ReadBodyLine(s, 79);
  EXPECT_EQ(s, "World");
  msg.ReadBodyLine(s, 79);
  EXPECT_EQ(s, "");
  EXPECT_TRUE(msg.EndOfText());
}

TEST(MemMsg, ReadBodyLineSkipsTheWrappedRestOfAControlLine) {
  // Both PATH lines are longer than max 20. The part of a control line beyond max is skipped as
  // well, not returned as body text, even in the last line, which has no CR.
  TMemMsg msg = MakeMsg("Hello\r\x01PATH: 240/1 2 3 4 5 6 7 8 9 10 11 12\rWorld\r\x01PATH: 1/1 2 3 4 5 6 7 8 9");
  std::string s;
  msg.ReadBodyLine(s, 20);
  EXPECT_EQ(s, "Hello");
  msg.ReadBodyLine(s, 20);
  EXPECT_EQ(s, "World");
  msg.ReadBodyLine(s, 20);
  EXPECT_EQ(s, "");
  EXPECT_TRUE(msg.EndOfText());
}

TEST(MemMsg, FindTextAndFindNext) {
  TMemMsg msg = MakeMsg("xyz abc abc");
  // FindText searches from the start and leaves the cursor on the match (4). FindNext searches
  // behind the cursor and finds 8. A miss leaves the cursor where it was.
  EXPECT_TRUE(msg.FindText("abc"));
  EXPECT_EQ(msg.Cursor(), 4u);
  EXPECT_TRUE(msg.FindNext("abc"));
  EXPECT_EQ(msg.Cursor(), 8u);
  EXPECT_FALSE(msg.FindNext("abc"));
  EXPECT_EQ(msg.Cursor(), 8u);
  EXPECT_FALSE(msg.FindText("abd"));
}

TEST(MemMsg, GotoBodySkipsAreaLineAndLeadingControlLines) {
  struct Case {
    const char* text;
    std::size_t body;
  } cases[] = {
      {"AREA:FOO\r\x01MSGID: x\r\x01PID: y\rBody\r\x01PATH: 1/1\r", 27},
      {"\x01INTL 1:1/1 1:1/2\rBody\r", 18},
      {"Body\r", 0},
      // An empty line ends the run of control lines.
      {"\x01" "A\r\r\x01" "B\rBody", 3},
      // AREA: counts only at the very start.
      {" AREA:FOO\rBody", 0},
  };
  for (const auto& c : cases) {
    TMemMsg msg = MakeMsg(c.text);
    EXPECT_EQ(msg.GotoBody(), c.body) << c.text;
    EXPECT_EQ(msg.Cursor(), c.body);
    // TextLength() counts from the body start to TextEnd().
    EXPECT_EQ(msg.TextLength(), msg.TextEnd() - c.body);
  }
}

TEST(MemMsg, AttributesSetClearAndTest) {
  TMemMsg msg;
  // SetAttr sets or clears every bit of the mask, leaving the others. TestAttr is true when any
  // bit of the mask is set, as the Deleted | Hold check shows with only Deleted on.
  msg.SetAttr(MsgAttr::Sent, true);
  EXPECT_FALSE(msg.TestAttr(MsgAttr::Scanned));
  EXPECT_FALSE(msg.IsDeletedOrScanned());
  msg.SetAttr(MsgAttr::Scanned | MsgAttr::Private, true);
  EXPECT_EQ(msg.Header.Attr, MsgAttr::Sent | MsgAttr::Scanned | MsgAttr::Private);
  EXPECT_TRUE(msg.IsDeletedOrScanned());
  msg.SetAttr(MsgAttr::Scanned | MsgAttr::Sent, false);
  EXPECT_EQ(msg.Header.Attr, MsgAttr::Private);
  msg.SetAttr(MsgAttr::Deleted, true);
  EXPECT_TRUE(msg.IsDeletedOrScanned());
  EXPECT_TRUE(msg.TestAttr(MsgAttr::Deleted | MsgAttr::Hold));
}

TEST(MemMsg, AttributeValuesAreTheStoredOnes) {
  // The flags are checked as fixed sums, so changing the bit of any flag makes this test fail.
  EXPECT_EQ(MsgAttr::Local | MsgAttr::InTransit | MsgAttr::Private | MsgAttr::Read |
                MsgAttr::Sent | MsgAttr::KillSent | MsgAttr::Hold | MsgAttr::Crash |
                MsgAttr::Immediate | MsgAttr::Direct,
            0x7BFu);
  EXPECT_EQ(MsgAttr::FileRequest | MsgAttr::FileAttach | MsgAttr::TruncFile |
                MsgAttr::KillFile | MsgAttr::ReceiptReq | MsgAttr::ConfirmReq |
                MsgAttr::Orphan | MsgAttr::Scanned,
            0xFF000u);
  EXPECT_EQ(MsgAttr::Deleted, 0x80000000u);
}

TEST(MemMsg, DebugStringNamesKindAndFlags) {
  TMemMsg msg;
  msg.SetType(MsgType::Netmail);
  msg.SetAttr(MsgAttr::Local | MsgAttr::Direct | MsgAttr::Sent | MsgAttr::Deleted, true);
  std::string s;
  msg.DebugString(s);
  // The kind is padded to the same width for each kind, and flags appear in the order shown, by
  // short names. With no flags nothing follows "Flags:".
  EXPECT_EQ(s, "MsgDebug:  Typ:Netmsg Flags: loc dir sent del");
  msg.Clear(MsgType::Echomail);
  msg.SetAttr(MsgAttr::FileAttach | MsgAttr::Scanned, true);
  msg.DebugString(s);
  EXPECT_EQ(s, "MsgDebug:  Typ:Echo   Flags: Fatt scanned");
  msg.Clear(MsgType::Local);
  msg.DebugString(s);
  EXPECT_EQ(s, "MsgDebug:  Typ:Local  Flags:");
}

TEST(MemMsg, CopyHasTheSameTextAndHeader) {
  TMemMsg msg = MakeMsg("AREA:X\r\x01MSGID: 1:1/1 1\rHello\r", 1000);
  msg.SetFrom("Hans");
  msg.SetAttr(MsgAttr::Private, true);
  msg.SetCursor(9);
  // The copy takes the source's buffer size, header and text, but its cursor is 0 although the
  // source's is 9.
  TMemMsg copy(msg);
  EXPECT_EQ(copy.BufSize(), 1000);
  EXPECT_EQ(copy.Cursor(), 0u);
  EXPECT_EQ(TextOf(copy), TextOf(msg));
  EXPECT_EQ(copy.TextLength(), msg.TextLength());
  EXPECT_EQ(copy.GetFrom(), "Hans");
  EXPECT_TRUE(copy.TestAttr(MsgAttr::Private));
}

TEST(MemMsg, CopyFromKeepsALargeEnoughBufferAndTakesEverythingElse) {
  TMemMsg scratch(4000);
  const char* buffer = scratch.Text();
  for (const char* text : {"AREA:X\rerste, lange Nachricht\r", "kurz\r"}) {
    TMemMsg msg = MakeMsg(text, 1000);
    msg.SetFrom(text);
    scratch.SetCursor(3);
    scratch.CopyFrom(msg);
    // The 4000-byte buffer is large enough for a source of 1000, so the same memory is reused. The
    // shorter second text ends in its own closing 0, without leftovers of the first.
    EXPECT_EQ(scratch.Text(), buffer);
    EXPECT_EQ(scratch.BufSize(), 4000);
    EXPECT_EQ(TextOf(scratch), text);
    EXPECT_EQ(scratch.Text()[scratch.TextEnd()], 0);
    EXPECT_EQ(scratch.Cursor(), 0u);
    EXPECT_EQ(scratch.GetFrom(), text);
  }
  // A smaller buffer gets one of the source's size.
  TMemMsg small(10);
  TMemMsg msg = MakeMsg("zu lang fuer zehn Bytes\r", 1000);
  small.CopyFrom(msg);
  // The new buffer has the source's buffer size (1000), not the length of its text.
  EXPECT_EQ(small.BufSize(), 1000);
  EXPECT_EQ(TextOf(small), "zu lang fuer zehn Bytes\r");
}

TEST(MemMsg, ClearKeepsTheKindAndClearTextZeroesTheHeader) {
  TMemMsg msg = MakeMsg("text\r");
  msg.SetSubject("s");
  msg.SetAttr(MsgAttr::Sent, true);
  msg.Clear(MsgType::Netmail);
  EXPECT_EQ(msg.TextEnd(), 0u);
  EXPECT_EQ(msg.Header.MsgType, MsgType::Netmail);
  EXPECT_EQ(msg.Header.Attr, 0u);
  EXPECT_EQ(msg.GetSubject(), "");
  EXPECT_NE(msg.Header.DateWritten.Year, 0);
  EXPECT_EQ(msg.Header.DateWritten, msg.Header.DateArrived);

  msg.PutLine("more");
  msg.ClearText();
  EXPECT_EQ(msg.TextEnd(), 0u);
  // ClearText zeroes the whole header, and a zero kind reads as MsgType::Local. Clear, by
  // contrast, sets the kind passed and stamps both dates.
  EXPECT_EQ(msg.Header.MsgType, MsgType::Local);
  EXPECT_EQ(msg.Header.DateWritten.Year, 0);
  EXPECT_FALSE(msg.LastLineOpen());
}

TEST(MemMsg, AddressTextsAreParsedOntoAZeroAddress) {
  TMemMsg msg;
  msg.SetOrig(TNodeAddr{1, 1, 1, 1});
  // Parsing starts from a zero address, not the one already set. The earlier zone 1 and point 1
  // become 0 because "240/5" names neither.
  msg.SetOrigStr("240/5");
  EXPECT_EQ(msg.Header.OrigAddr, (TNodeAddr{0, 240, 5, 0}));
  // The "@fidonet" domain does not appear in the TNodeAddr compared below.
  msg.SetDestStr("2:240/6.7@fidonet");
  TNodeAddr dest;
  msg.GetDest(dest);
  EXPECT_EQ(dest, (TNodeAddr{2, 240, 6, 7}));
}

TEST(MemMsg, NamesAreCutTo255Characters) {
  TMemMsg msg;
  // The setters keep the first MaxLine (255) characters.
  msg.SetTo(std::string(300, 'a'));
  EXPECT_EQ(msg.GetTo().size(), 255u);
}

}  // namespace
