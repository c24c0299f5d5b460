/*
 * Checks the keyword table in both directions, the exact text SayErrLine writes, what
 * ParseSayErrLine reads from hand-made lines, and that a written line reads back unchanged. The
 * writing cases pin down detail cleaning: quotes, control bytes and DEL are removed, and every
 * other byte is kept.
 */
#include "shared/engine/report/sayerr_line.h"

#include <gtest/gtest.h>

namespace {

const TNodeAddr kLink{2, 240, 5, 0};
const TNodeAddr kPoint{2, 240, 5, 7};

// Lookup ignores case but must match the whole word, so "SEND" is no prefix match for SEND-DUPES.
TEST(SayErrLine, KeywordsAndCodesBothWays) {
  const char* expected[] = {"PKTPWDERR",  "WRITELEVEL", "AREACREATE", "NOT-LINKED", "ECHOAKAERR",
                            "SEND-DUPES", "AREAISDOWN", "MSGROUTING", "PKTORIGAKA", "PKTDESTAKA",
                            "TXTNACHEOM", "AUTOPASSIV", "READONLY"};
  for (int16_t code = 1; code <= 13; ++code) {
    EXPECT_EQ(SayErrKeyword(code), expected[code - 1]);
    EXPECT_EQ(SayErrCodeOf(expected[code - 1]), code);
  }
  EXPECT_EQ(SayErrKeyword(0), "");
  EXPECT_EQ(SayErrKeyword(14), "");
  EXPECT_EQ(SayErrCodeOf("send-dupes"), SayErrCode::SendDupes);
  EXPECT_EQ(SayErrCodeOf("SEND"), 0);
}

// An unbalanced quote in the detail still yields a balanced line. In the CR LF case, the injected
// keyword and address become part of the detail instead of a line of their own.
TEST(SayErrLine, Written) {
  struct Case {
    int16_t code;
    TNodeAddr addr;
    std::string detail, line;
  } cases[] = {
      {SayErrCode::PktPwdErr, kLink, "", "PKTPWDERR 2:240/5"},
      {SayErrCode::SendDupes, kPoint, "12", "SEND-DUPES 2:240/5.7 \"12\""},
      // Quotes already there give the same line as none.
      {SayErrCode::NotLinked, kLink, "\"FIDO.GER\"", "NOT-LINKED 2:240/5 \"FIDO.GER\""},
      {SayErrCode::NotLinked, kLink, "\"FIDO.GER", "NOT-LINKED 2:240/5 \"FIDO.GER\""},
      // A detail from a packet cannot start a line of its own or end the quote.
      {SayErrCode::NotLinked, kLink, "A\r\nPKTPWDERR 1:1/1 \"x",
       "NOT-LINKED 2:240/5 \"APKTPWDERR 1:1/1 x\""},
      {SayErrCode::WriteLevel, kLink, "A\"B\tC\x7F", "WRITELEVEL 2:240/5 \"ABC\""},
      {SayErrCode::WriteLevel, kLink, "\"\"", "WRITELEVEL 2:240/5"},
      {SayErrCode::WriteLevel, kLink, "Ärger", "WRITELEVEL 2:240/5 \"Ärger\""},
  };
  // Streaming c.line names the case that failed.
  for (const Case& c : cases) EXPECT_EQ(SayErrLine(c.code, c.addr, c.detail), c.line) << c.line;
}

// Blanks around the line are trimmed and the keyword is upper-cased. Text after the closing quote
// is ignored. AUTOPASSIV is read even though nothing writes it.
TEST(SayErrLine, Read) {
  struct Case {
    std::string line;
    int16_t code;
    TNodeAddr addr;
    std::string detail;
  } cases[] = {
      {"PKTPWDERR 2:240/5", SayErrCode::PktPwdErr, kLink, ""},
      {"  send-dupes 2:240/5.7 \"12\"  ", SayErrCode::SendDupes, kPoint, "12"},
      {"NOT-LINKED 2:240/5 \"FIDO.GER\" rest \"more\"", SayErrCode::NotLinked, kLink, "FIDO.GER"},
      {"NOT-LINKED 2:240/5 \"open end", SayErrCode::NotLinked, kLink, "open end"},
      {"AUTOPASSIV 2:240/5", SayErrCode::AutoPassiv, kLink, ""},
      {"READONLY nonsense", SayErrCode::ReadOnly, NullAddr, ""},
  };
  for (const Case& c : cases) {
    SayErrEntry entry;
    ASSERT_TRUE(ParseSayErrLine(c.line, entry)) << c.line;
    EXPECT_EQ(entry.Code, c.code) << c.line;
    EXPECT_EQ(entry.Addr, c.addr) << c.line;
    EXPECT_EQ(entry.Detail, c.detail) << c.line;
  }
}

// An empty line, a comment-like line and a bare keyword prefix all yield false.
TEST(SayErrLine, UnknownKeywordsAreNotEntries) {
  SayErrEntry entry;
  EXPECT_FALSE(ParseSayErrLine("", entry));
  EXPECT_FALSE(ParseSayErrLine("; comment 2:240/5", entry));
  EXPECT_FALSE(ParseSayErrLine("PKTPWD 2:240/5", entry));
}

// A detail holding a blank and an address survives the round trip, because only the quoted text is
// read back as detail.
TEST(SayErrLine, WrittenLinesReadBack) {
  SayErrEntry entry;
  ASSERT_TRUE(ParseSayErrLine(SayErrLine(SayErrCode::MsgRouting, kPoint, "via 2:240/1"), entry));
  EXPECT_EQ(entry.Code, SayErrCode::MsgRouting);
  EXPECT_EQ(entry.Addr, kPoint);
  EXPECT_EQ(entry.Detail, "via 2:240/1");
}

}  // namespace
