/*
 * Checks how TMemMsg reads and rewrites the control lines of a CR-separated message text. It
 * covers the area line, named 0x01 lines, MSGID serials, header parsing from INTL, FMPT, TOPT,
 * REPLYTO, MSGID and Origin lines, and tear and Origin placement. It also covers PATH and SEEN-BY
 * upkeep and Via stamps. Each test builds a message with MakeMsg, calls one or more methods on it,
 * and compares the whole text or the header with the expected result. TMsgIdSerials carries state
 * between calls, so the serial test depends on the order of its calls. QuietReports swaps the
 * global MessageProc for tests that overrun a small buffer.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "shared/fileio/message_proc.h"
#include "shared/msgbase/mem_msg.h"
#include "shared/msgbase/msgid_serial.h"
#include "support/znlib/zndate.h"

namespace {

// Clears the text, writes the given bytes and rewinds the cursor to 0, so each method under test
// starts at the beginning of the text. The small bufSize values used further down (23, text size
// plus 3) force the out-of-room paths.
TMemMsg MakeMsg(std::string_view text, int32_t bufSize = 4096) {
  TMemMsg msg(bufSize);
  msg.ClearText();
  msg.PutString(text);
  msg.SetCursor(0);
  return msg;
}

// Copies the view into a string, so a comparison still holds after later calls rewrite the buffer.
std::string TextOf(const TMemMsg& msg) { return std::string(msg.TextView()); }

// Keeps refused-line reports off the console.
struct QuietReports {
  // The default member initializer runs before the constructor body, so the original handler is
  // saved before it is replaced by the no-op lambda, and the destructor can restore it.
  TMessageProc saved = MessageProc;
  QuietReports() { MessageProc = [](int, const std::string&, int) {}; }
  ~QuietReports() { MessageProc = saved; }
};

// --- area line --------------------------------------------------------------

TEST(ControlLines, SetAreaReplacesTheAreaLine) {
  // An existing area line is replaced in place, and the body behind it stays untouched.
  TMemMsg msg = MakeMsg("AREA:OLD\rHello\r");
  msg.SetArea("NEW.AREA");
  EXPECT_EQ(TextOf(msg), "AREA:NEW.AREA\rHello\r");
  // Setting an area also marks the message as echomail.
  EXPECT_EQ(msg.Header.MsgType, MsgType::Echomail);

  // Without an area line, a new one is inserted as the very first line.
  TMemMsg plain = MakeMsg("Hello\r");
  plain.SetArea("X");
  EXPECT_EQ(TextOf(plain), "AREA:X\rHello\r");
}

TEST(ControlLines, GetAreaTag) {
  // Cases cover case folding (fido.ger becomes FIDO.GER), trimming of blanks around the tag, a
  // last line without CR, an area line that is not first, and an empty text.
  struct Case {
    const char* text;
    const char* tag;
  } cases[] = {
      {"AREA:fido.ger\rHello\r", "FIDO.GER"},
      {"AREA: tavrix \r", "TAVRIX"},
      {"AREA:X", "X"},
      {"Hello\rAREA:X\r", ""},
      {"", ""},
  };
  for (const auto& c : cases) {
    TMemMsg msg = MakeMsg(c.text);
    // Moves the cursor off the start where the text allows it, to show that the tag is read from
    // the start regardless of the cursor. For the empty text TextEnd is 0, so the cursor stays at
    // 0.
    msg.SetCursor(3 < msg.TextEnd() ? 3 : 0);
    std::size_t cursor = msg.Cursor();
    // Starts from a non-empty value, so an empty expected tag proves that the output is cleared
    // when no area line is found.
    std::string tag = "junk";
    msg.GetAreaTag(tag);
    EXPECT_EQ(tag, c.tag) << c.text;
    // The cursor must come back to where it was before the lookup.
    EXPECT_EQ(msg.Cursor(), cursor);
  }
}

// --- named control lines ------------------------------------------------------

TEST(ControlLines, GetKludgeOnlyFindsPresentLines) {
  // The name includes the 0x01 byte and the colon. A match counts only at the start of a line, and
  // the value is trimmed, as the trailing blank of the REPLY case shows.
  struct Case {
    const char* text;
    const char* name;
    const char* value;
  } cases[] = {
      {"\x01MSGID: 2:240/5 12345678\rHi\r", "\x01MSGID:", "2:240/5 12345678"},
      {"AREA:X\r\x01REPLY: 2:240/6 ABCDEF01 \rHi\r", "\x01REPLY:", "2:240/6 ABCDEF01"},
      {"Hi\r\x01PID: Tavrix 2.40B01\r", "\x01PID:", "Tavrix 2.40B01"},
      // Inside a body line it is no control line.
      {"quoted: X\x01MSGID: 1:1/1 1\r", "\x01MSGID:", ""},
      {"Hi\r", "\x01MSGID:", ""},
  };
  for (const auto& c : cases) {
    TMemMsg msg = MakeMsg(c.text);
    // As in the area test, "junk" proves that the value is emptied when the line is missing.
    std::string value = "junk";
    msg.GetKludge(c.name, value);
    EXPECT_EQ(value, c.value) << c.text;
    // MakeMsg left the cursor at 0, and the lookup must not move it.
    EXPECT_EQ(msg.Cursor(), 0u);
  }
}

TEST(ControlLines, SetKludgeReplacesInPlaceOrAddsBehindTheLeadingOnes) {
  // First case: an existing line is rewritten where it stands. Second: a new line goes behind the
  // leading AREA and 0x01 lines, ahead of the body. Third: with no leading lines, it becomes the
  // first line.
  struct Case {
    const char* text;
    const char* expected;
  } cases[] = {
      {"AREA:X\r\x01MSGID: a\r\x01REPLY: old\r\x01PID: p\rBody\r",
       "AREA:X\r\x01MSGID: a\r\x01REPLY: 2:240/6 ABCDEF01\r\x01PID: p\rBody\r"},
      {"AREA:X\r\x01MSGID: a\rBody\r", "AREA:X\r\x01MSGID: a\r\x01REPLY: 2:240/6 ABCDEF01\rBody\r"},
      {"Body\r", "\x01REPLY: 2:240/6 ABCDEF01\rBody\r"},
  };
  for (const auto& c : cases) {
    TMemMsg msg = MakeMsg(c.text);
    msg.SetKludge("\x01REPLY:", "2:240/6 ABCDEF01");
    EXPECT_EQ(TextOf(msg), c.expected) << c.text;
  }
}

TEST(ControlLines, SetKludgeAndInsertLineTakeAViewOfTheTextItself) {
  TMemMsg msg = MakeMsg("\x01MSGID: 2:240/5 1\rHallo Welt\r");
  // The value is a view into the buffer that is being rewritten: offset 18, length 5 is "Hallo" in
  // the second line. SetKludge must use those bytes before it moves the text, or the new line
  // would hold shifted bytes.
  msg.SetKludge("\x01MSGID:", msg.TextView().substr(18, 5));
  EXPECT_EQ(TextOf(msg), "\x01MSGID: Hallo\rHallo Welt\r");
  msg.SetCursor(0);
  // After the rewrite, offset 20, length 4 is "Welt". InsertLine puts it as a line of its own
  // before the cursor at 0 and ends it with a CR.
  EXPECT_TRUE(msg.InsertLine(msg.TextView().substr(20, 4)));
  EXPECT_EQ(TextOf(msg), "Welt\r\x01MSGID: Hallo\rHallo Welt\r");
}

TEST(ControlLines, RemoveKludgeAndRemoveAll) {
  TMemMsg msg = MakeMsg("\x01MSGID: a\r\x01PID: p\r\x01MSGID: b\rBody\r");
  // Only the first matching line goes. The second MSGID line stays until RemoveAllKludges.
  EXPECT_TRUE(msg.RemoveKludge("\x01MSGID:"));
  EXPECT_EQ(TextOf(msg), "\x01PID: p\r\x01MSGID: b\rBody\r");
  msg.RemoveAllKludges("\x01MSGID:");
  EXPECT_EQ(TextOf(msg), "\x01PID: p\rBody\r");
  EXPECT_FALSE(msg.RemoveKludge("\x01MSGID:"));
  // An empty name matches nothing and reports false.
  EXPECT_FALSE(msg.RemoveKludge(""));
  // Lines one behind the other, and one at the very end without its CR.
  TMemMsg lines = MakeMsg("Body\r---\rSEEN-BY: 240/1\rSEEN-BY: 250/1\r\x01PATH: 240/5\rSEEN-BY: 260/1");
  // All three SEEN-BY lines go, including the last one that has no CR, while the PATH line between
  // them keeps its own CR.
  lines.RemoveAllKludges("SEEN-BY:");
  EXPECT_EQ(TextOf(lines), "Body\r---\r\x01PATH: 240/5\r");
  // A body quoting the name inside a line keeps its quote, and the lines
  // behind it still go.
  TMemMsg quoted = MakeMsg("> the SEEN-BY: lines\rBody\rSEEN-BY: 240/1\rSEEN-BY: 250/1\r");
  // The quote matches only inside a line, so it stays, and the two real SEEN-BY lines behind it
  // are still removed.
  quoted.RemoveAllKludges("SEEN-BY:");
  EXPECT_EQ(TextOf(quoted), "> the SEEN-BY: lines\rBody\r");
}

TEST(ControlLines, StripControlLinesLeavesAreaBodyAndOrigin) {
  TMemMsg msg = MakeMsg(
      "AREA:X\r\x01MSGID: a\rBody\r---\r * Origin: Box (2:240/5)\r"
      "SEEN-BY: 240/1 5\rSEEN-BY: 250/1\r\x01PATH: 240/5\r");
  // The 0x01 lines, SEEN-BY lines and PATH line are dropped. The AREA line, body, tear line and
  // Origin line are kept.
  msg.StripControlLines();
  EXPECT_EQ(TextOf(msg), "AREA:X\rBody\r---\r * Origin: Box (2:240/5)\r");
}

// --- MSGID ------------------------------------------------------------------

TEST(ControlLines, SetMsgIdNeedsAnOriginZone) {
  TMemMsg msg = MakeMsg("Body\r");
  // A zone of 0 makes the origin too incomplete to build a MSGID from.
  msg.SetOrig(TNodeAddr{0, 240, 5, 0});
  TMsgIdSerials serials;
  EXPECT_FALSE(msg.SetMsgId(serials));
  // A refused MSGID leaves the text byte for byte as it was.
  EXPECT_EQ(TextOf(msg), "Body\r");
}

TEST(ControlLines, SetMsgIdReplacesEveryOldMsgId) {
  TMemMsg msg = MakeMsg("AREA:X\r\x01MSGID: 1:1/1 1\r\x01MSGID: 1:1/1 2\rBody\r");
  msg.SetOrig(TNodeAddr{2, 240, 5, 7});
  TMsgIdSerials serials;
  ASSERT_TRUE(msg.SetMsgId(serials));
  std::string text = TextOf(msg);
  // Both old MSGID lines collapse into one, kept behind the AREA line. The value holds the origin
  // with its point and exactly eight uppercase hex digits.
  EXPECT_TRUE(std::regex_match(text, std::regex("AREA:X\r\x01MSGID: 2:240/5\\.7 [0-9A-F]{8}\rBody\r")))
      << text;
}

// Builds a MSGID value without writing it, then parses the hex digits after the first blank as the
// serial.
uint32_t SerialOf(TMemMsg& msg, TMsgIdSerials& serials) {
  std::string value;
  msg.MakeMsgIdValue(value, serials);
  return static_cast<uint32_t>(std::stoul(value.substr(value.find(' ') + 1), nullptr, 16));
}

TEST(ControlLines, MsgIdSerialsAreUniqueForTheSameSecondAndTheNext) {
  // The date is fixed, so the serials depend only on it and on what the issuer has handed out
  // before.
  zndate::TDateTime16 date{2031, 5, 17, 12, 0, 0};
  std::vector<uint32_t> serials;
  TMsgIdSerials issuer;
  // A default-built message suffices, because only the header origin and date feed MakeMsgIdValue.
  TMemMsg msg;
  msg.SetOrig(TNodeAddr{2, 240, 5, 0});
  msg.SetDate(date);
  for (int i = 0; i < 3; ++i) serials.push_back(SerialOf(msg, issuer));
  uint32_t s = serials[0];
  // The first serial is at least the Unix time of the message date. Repeats within the same second
  // count up by one from it.
  EXPECT_GE(s, static_cast<uint32_t>(zndate::DTTOUNIXDATE(date)));
  EXPECT_EQ(serials[1], s + 1);
  EXPECT_EQ(serials[2], s + 2);
  // A message written one second later must not get the serial given out
  // for the second one above.
  date.Sec = 1;
  msg.SetDate(date);
  // Worked example: with s equal to the date's time T, the next second T+1 was already handed out
  // as serials[1], so the issuer goes on with s+3 instead.
  EXPECT_EQ(SerialOf(msg, issuer), s + 3);
  // Much later the date counts again.
  date.Hour = 13;
  msg.SetDate(date);
  // An hour later, T+3600 is far above every serial issued, so the serial falls back to the date's
  // own Unix time.
  EXPECT_EQ(SerialOf(msg, issuer), static_cast<uint32_t>(zndate::DTTOUNIXDATE(date)));
}

// --- INTL, FMPT, TOPT, REPLYTO, FLAGS: ParseKludges ---------------------------

struct ParseCase {
  const char* name;
  const char* text;
  TNodeAddr orig, dest;    // header before parsing
  uint8_t kind;            // header kind before parsing
  // Passed to ParseKludges: when true, the kind set before parsing stays, whatever the text
  // implies.
  bool keepType;
  // Expected header after parsing.
  TNodeAddr wantOrig, wantDest;
  uint8_t wantKind;
};

TEST(ControlLines, ParseKludges) {
  const TNodeAddr zero{};
  // INTL names the destination first and the origin second. FMPT adds the origin point and TOPT
  // the destination point. A MSGID or the last Origin line fills an empty origin. A known zone on
  // one side fills a zero zone on the other. AREA at the very start makes echomail, otherwise
  // netmail. Addresses already set in the header stay.
  ParseCase cases[] = {
      {"intl", "\x01INTL 2:240/100 1:123/4\rHi\r", zero, zero, 0, false,
       {1, 123, 4, 0}, {2, 240, 100, 0}, MsgType::Netmail},
      {"intl and fmpt", "\x01INTL 2:240/100 1:123/4\r\x01" "FMPT 3\rHi\r", zero, zero, 0, false,
       {1, 123, 4, 3}, {2, 240, 100, 0}, MsgType::Netmail},
      {"topt", "\x01INTL 2:240/100 2:240/5\r\x01TOPT 9\r", zero, zero, 0, false,
       {2, 240, 5, 0}, {2, 240, 100, 9}, MsgType::Netmail},
      {"msgid", "AREA:X\r\x01MSGID: 2:240/5.1 1234abcd\rHi\r", zero, zero, 0, false,
       {2, 240, 5, 1}, {2, 0, 0, 0}, MsgType::Echomail},
      {"origin line", "AREA:X\rHi\r---\r * Origin: My (Box) BBS (2:240/5.1)\rSEEN-BY: 240/1\r",
       zero, zero, 0, false, {2, 240, 5, 1}, zero, MsgType::Echomail},
      {"last origin line counts", "AREA:X\r * Origin: quoted (1:1/1)\r * Origin: Box (2:240/7)\r",
       zero, zero, 0, false, {2, 240, 7, 0}, zero, MsgType::Echomail},
      {"origin line without address keeps the header", "AREA:X\rHi\r * Origin: Box\r",
       {0, 240, 5, 0}, zero, 0, false, {0, 240, 5, 0}, zero, MsgType::Echomail},
      {"origin zone completes the destination", "Hi\r * Origin: Box (2:240/5)\r",
       {0, 240, 5, 0}, {0, 240, 6, 0}, 0, false, {2, 240, 5, 0}, {2, 240, 6, 0},
       MsgType::Netmail},
      {"destination zone completes the origin", "\x01REPLYTO 3:1/2 UUCP\rHi\r",
       {0, 240, 5, 0}, zero, 0, false, {3, 240, 5, 0}, {3, 0, 0, 0}, MsgType::Netmail},
      {"msgid of another form is ignored", "\x01MSGID: fidonet#2:240/5 abc\rHi\r", zero, zero, 0,
       false, zero, zero, MsgType::Netmail},
      {"settled addresses stay", "\x01INTL 3:3/3 3:3/4\r\x01MSGID: 3:3/4 1\r",
       {2, 240, 5, 1}, {2, 240, 6, 2}, 0, false, {2, 240, 5, 1}, {2, 240, 6, 2}, MsgType::Netmail},
      {"AREA: only at the very start", "Hello AREA:X\r", zero, zero, 0, false, zero, zero,
       MsgType::Netmail},
      {"kind kept by a base that stores it", "\x01INTL 2:240/100 1:123/4\r", zero, zero,
       MsgType::Local, true, {1, 123, 4, 0}, {2, 240, 100, 0}, MsgType::Local},
      {"echomail kind kept against the text", "Hi\r", zero, zero, MsgType::Echomail, true, zero,
       zero, MsgType::Echomail},
      {"control lines end at the first other line", "Hi\r\x01INTL 2:240/100 1:123/4\r", zero,
       zero, 0, false, zero, zero, MsgType::Netmail},
  };
  for (const auto& c : cases) {
    TMemMsg msg = MakeMsg(c.text);
    msg.SetOrig(c.orig);
    msg.SetDest(c.dest);
    msg.SetType(c.kind);
    // The cursor starts off zero so the test can check that ParseKludges rewinds it to 0.
    msg.SetCursor(2);
    msg.ParseKludges(c.keepType);
    EXPECT_EQ(msg.Header.OrigAddr, c.wantOrig) << c.name;
    EXPECT_EQ(msg.Header.DestAddr, c.wantDest) << c.name;
    EXPECT_EQ(msg.Header.MsgType, c.wantKind) << c.name;
    EXPECT_EQ(msg.Cursor(), 0u) << c.name;
  }
}

TEST(ControlLines, FlagsDirSetsDirect) {
  TMemMsg msg = MakeMsg("\x01" "FLAGS IMM DIR\rHi\r");
  msg.ParseKludges();
  // Only DIR from the FLAGS line shows as an attribute here; IMM leaves Immediate unset.
  EXPECT_TRUE(msg.TestAttr(MsgAttr::Direct));
  EXPECT_FALSE(msg.TestAttr(MsgAttr::Immediate));
}

TEST(ControlLines, IntlFmptToptRoundTrip) {
  TMemMsg out = MakeMsg("Hello\r");
  out.SetType(MsgType::Netmail);
  out.SetOrig(TNodeAddr{2, 240, 5, 7});
  out.SetDest(TNodeAddr{1, 123, 4, 0});
  // Writes the destination first and the origin with its point, as the expected text shows
  // (2:240/5.7). The FMPT line is added by hand.
  out.SetIntl();
  out.SetKludge("\x01" "FMPT", "7");
  EXPECT_EQ(TextOf(out), "\x01INTL 1:123/4 2:240/5.7\r\x01" "FMPT 7\rHello\r");

  TMemMsg in = MakeMsg(TextOf(out));
  // Parsing the written lines gives back the same addresses and the netmail kind.
  in.ParseKludges();
  EXPECT_EQ(in.Header.OrigAddr, out.Header.OrigAddr);
  EXPECT_EQ(in.Header.DestAddr, out.Header.DestAddr);
  EXPECT_EQ(in.Header.MsgType, MsgType::Netmail);
}

TEST(ControlLines, SetIntlNeedsBothZones) {
  TMemMsg msg = MakeMsg("Hello\r");
  msg.SetOrig(TNodeAddr{2, 240, 5, 0});
  msg.SetDest(TNodeAddr{0, 240, 6, 0});
  // A zero zone on either side means no INTL line is written.
  msg.SetIntl();
  EXPECT_EQ(TextOf(msg), "Hello\r");
  msg.SetDest(TNodeAddr{2, 240, 6, 0});
  msg.SetIntl();
  // The second call replaces the line from the first, so exactly one INTL line results.
  msg.SetIntl();
  EXPECT_EQ(TextOf(msg), "\x01INTL 2:240/6 2:240/5\rHello\r");
}

// --- tear and Origin line ----------------------------------------------------

TEST(ControlLines, AddOriginPlacesTearAndOriginLine) {
  const TNodeAddr box{2, 240, 5, 1};
  struct Case {
    const char* text;
    const char* expected;
  } cases[] = {
      {"AREA:X\rHi\r", "AREA:X\rHi\r---\r * Origin: Box (2:240/5.1)\r"},
      {"AREA:X\rHi", "AREA:X\rHi\r---\r * Origin: Box (2:240/5.1)\r"},
      {"AREA:X\rHi\rSEEN-BY: 240/1\r\x01PATH: 240/1\r",
       "AREA:X\rHi\r---\r * Origin: Box (2:240/5.1)\rSEEN-BY: 240/1\r\x01PATH: 240/1\r"},
      {"AREA:X\rHi\r\x01PATH: 240/1\r", "AREA:X\rHi\r---\r * Origin: Box (2:240/5.1)\r\x01PATH: 240/1\r"},
      // A SEEN-BY quoted inside a line is no place for it.
      {"AREA:X\rsee > SEEN-BY: 1/1\rHi\r",
       "AREA:X\rsee > SEEN-BY: 1/1\rHi\r---\r * Origin: Box (2:240/5.1)\r"},
  };
  for (const auto& c : cases) {
    TMemMsg msg = MakeMsg(c.text);
    msg.SetType(MsgType::Echomail);
    // The address is printed with its point only when the point is nonzero, as 2:240/5.1 and the
    // later 2:240/5 show.
    msg.AddOrigin("Box", box);
    EXPECT_EQ(TextOf(msg), c.expected) << c.text;
  }
}

TEST(ControlLines, AddOriginCutsALongText) {
  TMemMsg msg = MakeMsg("AREA:X\rHi\r");
  msg.SetType(MsgType::Echomail);
  msg.AddOrigin(std::string(70, 'o'), TNodeAddr{2, 240, 5, 0});
  // The tail " (2:240/5)" has 10 characters: 55 of the text are left.
  EXPECT_EQ(TextOf(msg), "AREA:X\rHi\r---\r * Origin: " + std::string(55, 'o') + " (2:240/5)\r");
}

TEST(ControlLines, AddOriginChangesNothingWhereItDoesNotBelong) {
  struct Case {
    const char* text;
    uint8_t kind;
    const char* origin;
    TNodeAddr addr;
  } cases[] = {
      {"Hi\r", MsgType::Netmail, "Box", {2, 240, 5, 0}},
      {"AREA:X\rHi\r---\r * Origin: Old (2:240/5)\r", MsgType::Echomail, "Box", {2, 240, 5, 0}},
      {"AREA:X\rHi\r", MsgType::Echomail, "", {2, 240, 5, 0}},
      {"AREA:X\rHi\r", MsgType::Echomail, "Box", {0, 240, 5, 0}},
  };
  for (const auto& c : cases) {
    TMemMsg msg = MakeMsg(c.text);
    msg.SetType(c.kind);
    msg.AddOrigin(c.origin, c.addr);
    EXPECT_EQ(TextOf(msg), c.text);
  }
}

// --- PATH --------------------------------------------------------------------

TEST(ControlLines, AddPath) {
  const std::string line70 = "\x01PATH: 240/1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22222";
  // Guards the case table: line70 must be exactly 70 characters, so that no further entry fits on
  // it.
  ASSERT_EQ(line70.size(), 70u);
  struct Case {
    std::string text;
    TNodeAddr addr;
    std::string expected;
  } cases[] = {
      {"Hi\r", {2, 240, 100, 0}, "Hi\r\x01PATH: 240/100\r"},
      {"Hi", {2, 240, 100, 0}, "Hi\r\x01PATH: 240/100\r"},
      {"Hi\r\x01PATH: 250/1 240/100\r", {2, 240, 100, 0}, "Hi\r\x01PATH: 250/1 240/100\r"},
      {"Hi\r\x01PATH: 240/1 100\r", {2, 240, 100, 0}, "Hi\r\x01PATH: 240/1 100\r"},
      {"Hi\r\x01PATH: 250/1 240/99\r", {2, 240, 100, 0}, "Hi\r\x01PATH: 250/1 240/99 100\r"},
      {"Hi\r\x01PATH: 240/99\r", {2, 250, 100, 0}, "Hi\r\x01PATH: 240/99 250/100\r"},
      // Only the last PATH line is looked at.
      {"Hi\r\x01PATH: 240/100\r\x01PATH: 250/1\r", {2, 240, 100, 0},
       "Hi\r\x01PATH: 240/100\r\x01PATH: 250/1 240/100\r"},
      // A full line gets a new one right behind it.
      {"Hi\r" + line70 + "\r\x01Via x\r", {2, 240, 100, 0},
       "Hi\r" + line70 + "\r\x01PATH: 240/100\r\x01Via x\r"},
      {"Hi\r" + line70, {2, 240, 100, 0}, "Hi\r" + line70 + "\r\x01PATH: 240/100\r"},
  };
  for (const auto& c : cases) {
    TMemMsg msg = MakeMsg(c.text);
    msg.AddPath(c.addr);
    EXPECT_EQ(TextOf(msg), c.expected) << c.text;
  }
}

TEST(ControlLines, AddPathFillsALineUpTo70Characters) {
  TMemMsg msg = MakeMsg("Hi\r");
  // Forty nodes in net 240, appended one by one, must wrap into new PATH lines.
  for (uint16_t node = 1; node <= 40; ++node) msg.AddPath(TNodeAddr{2, 240, node, 0});
  msg.SetCursor(0);
  std::string line;
  // Skips the body line "Hi", so that the loop counts only PATH lines.
  msg.ReadLine(line);
  std::size_t pathLines = 0;
  while (!msg.EndOfText()) {
    msg.ReadLine(line);
    ++pathLines;
    EXPECT_TRUE(line.starts_with("\x01PATH: 240/")) << line;
    // ReadLine's result may be at most 71 characters. A new PATH line restarts with the full
    // net/node.
    EXPECT_LE(line.size(), 71u) << line;
  }
  EXPECT_EQ(pathLines, 2u);
}

// --- SEEN-BY -------------------------------------------------------------------

TEST(ControlLines, AnyPathAddrReadsTheFirstRunOfPathLines) {
  // Records each address passed to the visitor, with the 0-based index of its line within the run.
  struct Visited {
    TNodeAddr addr;
    int line;
    bool operator==(const Visited&) const = default;
  };
  struct Case {
    std::string text;
    std::vector<Visited> visited;
  } cases[] = {
      {"Hi\r", {}},
      {"Hi\r\x01PATH: 240/1 2  250/3\r",
       {{{0, 240, 1, 0}, 0}, {{0, 240, 2, 0}, 0}, {{0, 250, 3, 0}, 0}}},
      {"Hi\r\x01PATH: 240/1\r\x01PATH: 5 2:250/3.4\r",
       {{{0, 240, 1, 0}, 0}, {{0, 240, 5, 0}, 1}, {{2, 250, 3, 4}, 1}}},
      // Only the run of PATH lines that comes first; none quoted in a line.
      {"Hi \x01PATH: 1/1\r\x01PATH: 240/1\r\x01Via x\r\x01PATH: 250/1\r", {{{0, 240, 1, 0}, 0}}},
  };
  for (const auto& c : cases) {
    const TMemMsg msg = MakeMsg(c.text);
    std::vector<Visited> visited;
    // The visitor always returns false here, so every address is visited and AnyPathAddr reports
    // false.
    EXPECT_FALSE(msg.AnyPathAddr([&](const TNodeAddr& a, int line) {
      visited.push_back({a, line});
      return false;
    }));
    EXPECT_EQ(visited, c.visited) << c.text;
  }
  const TMemMsg msg = MakeMsg("Hi\r\x01PATH: 240/1 2 3\r");
  int calls = 0;
  // The comma operator counts the call and returns whether the node is 2, so the walk stops at the
  // second address after two calls and reports true.
  EXPECT_TRUE(msg.AnyPathAddr([&](const TNodeAddr& a, int) { return ++calls, a.Node == 2; }));
  EXPECT_EQ(calls, 2);
}

TEST(ControlLines, AddSeenBy) {
  const char* origin = "AREA:X\rHi\r---\r * Origin: Box (2:240/5)\r";
  struct Case {
    const char* seenBy;
    TNodeAddr addr;
    bool added;
    const char* expected;
  } cases[] = {
      {"SEEN-BY: 240/1 7 250/1\r", {2, 240, 5, 0}, true, "SEEN-BY: 240/1 5 7 250/1\r"},
      {"SEEN-BY: 240/1 7 250/1\r", {2, 240, 7, 0}, false, "SEEN-BY: 240/1 7 250/1\r"},
      {"SEEN-BY: 240/1 7 250/1\r", {2, 245, 1, 0}, true, "SEEN-BY: 240/1 7 245/1 250/1\r"},
      {"SEEN-BY: 240/1 7 250/1\r", {2, 240, 9, 0}, true, "SEEN-BY: 240/1 7 9 250/1\r"},
      {"SEEN-BY: 240/1 7 250/1\r", {2, 100, 1, 0}, true, "SEEN-BY: 100/1 240/1 7 250/1\r"},
      {"SEEN-BY: 240/3 7\r", {2, 240, 1, 0}, true, "SEEN-BY: 240/1 3 7\r"},
      {"SEEN-BY: 240/1 7 250/1\r", {2, 250, 3, 0}, true, "SEEN-BY: 240/1 7 250/1 3 \r"},
      {"SEEN-BY: 240/1 7 250/1\r", {2, 260, 1, 0}, true, "SEEN-BY: 240/1 7 250/1 260/1 \r"},
      // Entries run on across lines; a line still begins with net/node.
      {"SEEN-BY: 240/1 7\rSEEN-BY: 250/1\r", {2, 240, 9, 0}, true,
       "SEEN-BY: 240/1 7\rSEEN-BY: 240/9 250/1\r"},
      {"SEEN-BY: 240/1 7\rSEEN-BY: 250/1\r", {2, 250, 1, 0}, false,
       "SEEN-BY: 240/1 7\rSEEN-BY: 250/1\r"},
      {"SEEN-BY: 240/1\r\x01PATH: 240/1\r", {2, 240, 2, 0}, true,
       "SEEN-BY: 240/1 2 \r\x01PATH: 240/1\r"},
      // Without SEEN-BY lines one is started before PATH, or at the end.
      {"\x01PATH: 240/1\r", {2, 240, 5, 0}, true, "SEEN-BY: 240/5 \r\x01PATH: 240/1\r"},
      {"", {2, 240, 5, 0}, true, "SEEN-BY: 240/5 \r"},
  };
  for (const auto& c : cases) {
    TMemMsg msg = MakeMsg(std::string(origin) + c.seenBy);
    // Each case places the SEEN-BY lines behind an Origin line, where AddSeenBy looks for them.
    EXPECT_EQ(msg.AddSeenBy(c.addr), c.added) << c.seenBy;
    EXPECT_EQ(TextOf(msg), std::string(origin) + c.expected) << c.seenBy;
  }
}

TEST(ControlLines, AddSeenBySearchesBehindTheLastOriginLine) {
  TMemMsg msg = MakeMsg("AREA:X\rSEEN-BY: 240/5\r---\r * Origin: Box (2:240/5)\rSEEN-BY: 240/1\r");
  // The SEEN-BY above the Origin line is body text, so 240/5 is not found there and is added to
  // the line behind it.
  EXPECT_TRUE(msg.AddSeenBy(TNodeAddr{2, 240, 5, 0}));
  EXPECT_EQ(TextOf(msg), "AREA:X\rSEEN-BY: 240/5\r---\r * Origin: Box (2:240/5)\rSEEN-BY: 240/1 5 \r");
}

TEST(ControlLines, ReformatSeenBy) {
  const char* origin = "AREA:X\rHi\r---\r * Origin: Box (2:240/5)\r";
  struct Case {
    const char* seenBy;
    std::size_t width;
    const char* expected;
  } cases[] = {
      {"SEEN-BY: 240/1 2 3 4 5 6 7 8\r", 20, "SEEN-BY: 240/1 2 3 4\rSEEN-BY: 240/5 6 7 8\r"},
      {"SEEN-BY: 240/1\rSEEN-BY: 240/2 250/3 \r\x01PATH: 240/1\r", 75,
       "SEEN-BY: 240/1 2 250/3\r\x01PATH: 240/1\r"},
      {"SEEN-BY: 240/1 240/2 250/3 250/4 4\r", 75, "SEEN-BY: 240/1 2 250/3 4 4\r"},
      {"SEEN-BY: 240/1 2 250/3 4\r", 16, "SEEN-BY: 240/1 2\rSEEN-BY: 250/3 4\r"},
      {"SEEN-BY: 240/1 2 250/3 4\r", 18, "SEEN-BY: 240/1 2\rSEEN-BY: 250/3 4\r"},
      {"SEEN-BY: 240/1 2 250/3 4\r", 24, "SEEN-BY: 240/1 2 250/3 4\r"},
  };
  for (const auto& c : cases) {
    TMemMsg msg = MakeMsg(std::string(origin) + c.seenBy);
    msg.ReformatSeenBy(c.width);
    EXPECT_EQ(TextOf(msg), std::string(origin) + c.expected) << c.seenBy << " width " << c.width;
  }
}

TEST(ControlLines, ReformatSeenByNeedsAnOriginLine) {
  const char* text = "AREA:X\rHi\rSEEN-BY: 240/1 2 3 4 5 6 7 8\r";
  TMemMsg msg = MakeMsg(text);
  // Without an Origin line, nothing is taken as a SEEN-BY block to reformat.
  msg.ReformatSeenBy(20);
  EXPECT_EQ(TextOf(msg), text);
}

TEST(ControlLines, AddedSeenBysAreMergedSortedAndWrapped) {
  TMemMsg msg = MakeMsg("AREA:X\rHi\r---\r * Origin: Box (2:240/5)\rSEEN-BY: 240/1 250/1\r\x01PATH: 240/1\r");
  const TNodeAddr links[] = {{2, 250, 7, 0}, {2, 240, 30, 0}, {2, 100, 1, 0}, {2, 240, 2, 0},
                             {2, 250, 7, 0}, {2, 300, 5, 0}};
  // The repeated 250/7 is added only once. 100/1 sorts in front of 240/1.
  for (const auto& link : links) msg.AddSeenBy(link);
  // "SEEN-BY: 100/1 240/1 2 30" is 25 characters; adding " 250/1" would make 31, above the width
  // of 30, so a second line starts with 250/1.
  msg.ReformatSeenBy(30);
  EXPECT_EQ(TextOf(msg),
            "AREA:X\rHi\r---\r * Origin: Box (2:240/5)\r"
            "SEEN-BY: 100/1 240/1 2 30\r"
            "SEEN-BY: 250/1 7 300/5\r"
            "\x01PATH: 240/1\r");
}

TEST(ControlLines, SeenBysAddedTogetherGiveWhatAddingThemOneByOneGives) {
  const TNodeAddr addrs[] = {{2, 250, 7, 0}, {2, 240, 1, 0}, {2, 240, 30, 0}, {2, 100, 1, 0},
                             {2, 250, 7, 0}, {2, 240, 2, 0}, {2, 300, 5, 0}};
  // The texts cover a PATH line, a non-address entry "x", a quoted SEEN-BY above the Origin line,
  // no SEEN-BY, no PATH, and no Origin line at all.
  const char* texts[] = {
      "AREA:X\rHi\r---\r * Origin: Box (2:240/5)\rSEEN-BY: 240/1 250/1\r\x01PATH: 240/1\r",
      "AREA:X\rHi\r---\r * Origin: Box (2:240/5)\rSEEN-BY: 240/9 5 x 7\rSEEN-BY: 250/1\r",
      "AREA:X\rSEEN-BY: 240/5\r---\r * Origin: Box (2:240/5)\rSEEN-BY: 240/1\r",
      "AREA:X\rHi\r---\r * Origin: Box (2:240/5)\r\x01PATH: 240/1\r",
      "AREA:X\rHi\r---\r * Origin: Box (2:240/5)\r",
      "AREA:X\rHi without an origin\r",
  };
  for (const char* text : texts) {
    TMemMsg together = MakeMsg(text);
    TMemMsg single = MakeMsg(text);
    std::vector<bool> expected;
    // The reference run: AddSeenBy once per address on a second copy of the text.
    for (const TNodeAddr& a : addrs) expected.push_back(single.AddSeenBy(a));
    // AddSeenBys must give the same answers, one per address in order, and the same bytes.
    EXPECT_EQ(together.AddSeenBys(addrs), expected) << text;
    EXPECT_EQ(TextOf(together), TextOf(single)) << text;
    // Every text here gains at least one entry, so the text never stays as it was.
    EXPECT_NE(TextOf(together), text);
  }
}

// A message without SEEN-BY lines gets all its entries in one line: the same
// bytes and answers as adding them one by one to an empty SEEN-BY line there.
TEST(ControlLines, SeenBysOfAMessageWithoutSeenByGoInAsOneLine) {
  const std::string origin = "AREA:X\rHi\r---\r * Origin: Box (2:240/5)\r";
  struct Case {
    std::string text;
    std::vector<TNodeAddr> addrs;
    std::string expected;
    std::vector<bool> added;
  } cases[] = {
      {origin, {{2, 250, 1, 0}, {2, 240, 5, 0}, {2, 240, 1, 0}}, origin + "SEEN-BY: 240/1 5 250/1 \r",
       {true, true, true}},
      // Zone and point do not count: 1:240/5.3 is 240/5 again.
      {origin, {{2, 240, 5, 0}, {2, 100, 7, 0}, {1, 240, 5, 3}, {2, 240, 3, 0}, {2, 100, 7, 0}},
       origin + "SEEN-BY: 100/7 240/3 5 \r", {true, true, false, true, false}},
      {origin, {{2, 0, 5, 0}, {2, 65535, 65535, 0}, {2, 0, 65535, 0}},
       origin + "SEEN-BY: 0/5 65535 65535/65535 \r", {true, true, true}},
      // Before the PATH line, also one above the origin.
      {origin + "\x01PATH: 240/5\r", {{2, 250, 1, 0}, {2, 240, 5, 0}},
       origin + "SEEN-BY: 240/5 250/1 \r\x01PATH: 240/5\r", {true, true}},
      {"AREA:X\r\x01PATH: 240/5\rHi\r * Origin: Box (2:240/5)\r", {{2, 240, 9, 0}},
       "AREA:X\rSEEN-BY: 240/9 \r\x01PATH: 240/5\rHi\r * Origin: Box (2:240/5)\r", {true}},
      // A SEEN-BY line quoted above the origin is body text.
      {"AREA:X\rSEEN-BY: 240/1\r * Origin: Box (2:240/5)\r", {{2, 240, 1, 0}},
       "AREA:X\rSEEN-BY: 240/1\r * Origin: Box (2:240/5)\rSEEN-BY: 240/1 \r", {true}},
      // An open last line is ended first.
      {"AREA:X\rHi", {{2, 240, 2, 0}, {2, 240, 1, 0}}, "AREA:X\rHi\rSEEN-BY: 240/1 2 \r", {true, true}},
      {"", {{2, 240, 2, 0}}, "SEEN-BY: 240/2 \r", {true}},
  };
  for (const auto& c : cases) {
    TMemMsg together = MakeMsg(c.text);
    // Each answer is true for a new net/node and false for one seen earlier in the same list.
    EXPECT_EQ(together.AddSeenBys(c.addrs), c.added) << c.text;
    EXPECT_EQ(TextOf(together), c.expected) << c.text;
    // The reference: the first address starts the line, each of the others
    // is put into it on its own.
    TMemMsg single = MakeMsg(c.text);
    std::vector<bool> added;
    // Adding the same addresses one by one to a copy must give the same answers and bytes.
    for (const TNodeAddr& a : c.addrs) added.push_back(single.AddSeenBy(a));
    EXPECT_EQ(added, c.added) << c.text;
    EXPECT_EQ(TextOf(single), c.expected) << c.text;
  }
}

TEST(ControlLines, ManySeenBysOfAMessageWithoutSeenByGoInAsOneLine) {
  // 90 addresses, 30 of them different.
  std::vector<TNodeAddr> addrs;
  for (int i = 0; i < 90; ++i)
    addrs.push_back({2, static_cast<uint16_t>(240 + i % 3), static_cast<uint16_t>(i * 7 % 30), 0});
  const std::string text = "AREA:X\rHi\r---\r * Origin: Box (2:240/5)\r\x01PATH: 240/5\r";
  TMemMsg together = MakeMsg(text);
  TMemMsg single = MakeMsg(text);
  std::vector<bool> expected;
  for (const TNodeAddr& a : addrs) expected.push_back(single.AddSeenBy(a));
  EXPECT_EQ(together.AddSeenBys(addrs), expected);
  EXPECT_EQ(std::count(expected.begin(), expected.end(), false), 60);
  EXPECT_EQ(TextOf(together), TextOf(single));
  // All 30 entries go into one line longer than 70 characters, sorted, with a trailing blank,
  // ahead of the PATH line.
  EXPECT_EQ(TextOf(together),
            "AREA:X\rHi\r---\r * Origin: Box (2:240/5)\r"
            "SEEN-BY: 240/0 3 6 9 12 15 18 21 24 27 241/1 4 7 10 13 16 19 22 25 28 242/2 5 8 11 14 17 20 23 26 29 \r"
            "\x01PATH: 240/5\r");
}

// What does not fit at once goes in entry by entry, as far as it fits.
TEST(ControlLines, ASeenByLineTooLongForTheBufferGoesInAsFarAsItFits) {
  // Keeps the out-of-room report about the entry that does not fit off the console for this test.
  QuietReports quiet;
  TMemMsg msg = MakeMsg("Hi\r", 23);
  const TNodeAddr addrs[] = {{2, 240, 2, 0}, {2, 240, 1, 0}, {2, 250, 3, 0}};
  EXPECT_EQ(msg.AddSeenBys(addrs), (std::vector<bool>{true, true, true}));
  // "Hi\r" plus "SEEN-BY: 240/1 2 \r" fill 21 of the 23 bytes, so 250/3 does not appear, while all
  // three answers stay true.
  EXPECT_EQ(TextOf(msg), "Hi\rSEEN-BY: 240/1 2 \r");
}

TEST(ControlLines, AFullBufferLeavesTheTextAsItWas) {
  QuietReports quiet;
  const std::string text = "AREA:X\rHi\r---\r * Origin: Box (2:240/5)\rSEEN-BY: 240/1 2 3 4 5 6\r";
  // Only 3 bytes of room remain, which is too few for the new entry, a wider layout or a new PATH
  // line.
  TMemMsg msg = MakeMsg(text, static_cast<int32_t>(text.size() + 3));
  ASSERT_EQ(TextOf(msg), text);
  EXPECT_TRUE(msg.AddSeenBy(TNodeAddr{2, 250, 1, 0}));
  msg.ReformatSeenBy(20);
  msg.AddPath(TNodeAddr{2, 240, 5, 0});
  // AddSeenBy answered true, yet all three calls leave the text byte for byte unchanged.
  EXPECT_EQ(TextOf(msg), text);
}

// --- Via ---------------------------------------------------------------------

TEST(ControlLines, AddViaStampsDateAndTime) {
  TMemMsg msg = MakeMsg("Hi");
  // The open last line "Hi" is ended with a CR first. The Via line holds the address with its
  // point, an @ and a YYYYMMDD.HHMMSS stamp, then the given text.
  EXPECT_TRUE(msg.AddVia(TNodeAddr{2, 240, 5, 1}, "Tavrix 2.40B01"));
  std::string text = TextOf(msg);
  EXPECT_TRUE(std::regex_match(
      text, std::regex("Hi\r\x01Via 2:240/5\\.1 @20[0-9]{6}\\.[0-2][0-9][0-5][0-9][0-5][0-9] Tavrix 2\\.40B01\r")))
      << text;
}

}  // namespace
