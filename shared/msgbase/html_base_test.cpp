/*
 * Tests the web-page base: each test writes messages into a fresh "web" folder through WriteMsg,
 * then compares the page and index files with exact expected text. Further tests show that names,
 * subjects and text are escaped, that pages read back as sent and scanned markup, and that
 * deleting removes only the page. Others cover page numbering alongside foreign pages, the
 * folder's lastread file, a missing folder and the factory letter.
 */
#include "shared/msgbase/html_base.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/scratch_dir_for_tests.h"
#include "shared/msgbase/html_page.h"
#include "shared/msgbase/mem_msg.h"
#include "shared/msgbase/msgbase_factory.h"
#include "shared/msgbase/test_bytes.h"
#include "tests/support/test_files.h"

namespace {

using namespace testbytes;
using testfiles::FileText;

// Text lines end in CR, as the page builder expects; "All" and origin 2:240/5 are fixed for every
// test.
void FillHtml(TMemMsg& msg, const std::string& from, const std::string& subject,
          const std::string& text) {
  msg.Clear(MsgType::Echomail);
  msg.SetFrom(from);
  msg.SetTo("All");
  msg.SetSubject(subject);
  msg.SetOrig({2, 240, 5, 0});
  msg.PutString(text);
}

class HtmlBaseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(dir_.Path().empty());
    base_.SetPath(dir_ / "web");
    ASSERT_EQ(base_.Create(0, 0), 0);
  }

  // Goes through WriteMsg, so the page and index are written as in normal use.
  uint16_t Write(const std::string& from, const std::string& subject, const std::string& text) {
    TMemMsg msg;
    FillHtml(msg, from, subject, text);
    return base_.WriteMsg(&msg);
  }

  std::string File(const std::string& name) const { return dir_ / ("web/" + name); }

  platform::ScratchDirForTests dir_;
  THtmlBase base_;
};

// The AREA line and the MSGID kludge do not appear on the page; each remaining line, including the
// empty one, becomes a "<BR>" line. Both the header and the footer link back to AREAIDX.HTM.
TEST_F(HtmlBaseTest, TheFirstMessageBecomesItsPageAndAnIndexEntry) {
  ASSERT_EQ(Write("Hans Meier", "Test", "AREA:TEST\r\x01MSGID: 2:240/5 1\rZeile eins\r\rZeile drei\r"
                                        "--- \r * Origin: x (2:240/5)\rSEEN-BY: 240/5\r"), 0);
  EXPECT_EQ(base_.LastPageName(), "00000001.HTM");
  const std::string expected =
      "<HTML>\n"
      "<HEAD>\n"
      "   <META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=iso-8859-1\">\n"
      "   <META NAME=\"GENERATOR\" CONTENT=\"TXR\">\n"
      "</HEAD>\n"
      "<BODY>\n"
      "<B>From:</B> Hans Meier&nbsp;&nbsp;&nbsp;&nbsp;&nbsp; "
      "<A HREF=\"AREAIDX.HTM\">Back to Index</A> \n"
      "<BR><B>To&nbsp;&nbsp;:</B> All\n"
      "<HR WIDTH=\"100%\">\n"
      "<BR><B>Subject: Test</B>\n"
      "<HR WIDTH=\"100%\">\n"
      "<BR>Zeile eins\n"
      "<BR>\n"
      "<BR>Zeile drei\n"
      "<BR>--- \n"
      "<BR> * Origin: x (2:240/5)\n"
      "<BR>SEEN-BY: 240/5\n"
      "<BR>&nbsp;&nbsp;&nbsp;&nbsp;&nbsp; <A HREF=\"AREAIDX.HTM\">Back to Index</A> \n"
      "</BODY>\n"
      "</HTML>\n";
  EXPECT_EQ(FileText(File("00000001.HTM")), expected);
  EXPECT_EQ(FileText(File("AREAIDX.HTM")),
            "<HTML>\n"
            "<BR><A HREF=\"00000001.HTM\">00000001</A> Hans Meier&nbsp;->Test\n"
            "</HTML>\n");
}

// The index gains a complete HTML block per message, so two messages leave two wrapped blocks in
// one file.
TEST_F(HtmlBaseTest, EveryMessageAppendsItsOwnIndexBlock) {
  ASSERT_EQ(Write("Hans", "Eins", "a\r"), 0);
  ASSERT_EQ(Write("Paul", "Zwei", "b\r"), 0);
  EXPECT_EQ(FileText(File("AREAIDX.HTM")),
            "<HTML>\n<BR><A HREF=\"00000001.HTM\">00000001</A> Hans&nbsp;->Eins\n</HTML>\n"
            "<HTML>\n<BR><A HREF=\"00000002.HTM\">00000002</A> Paul&nbsp;->Zwei\n</HTML>\n");
  EXPECT_EQ(base_.HighMsgNum(), 2);
  EXPECT_EQ(base_.MsgCount(), 2);
}

// Sender, subject and text each carry markup, and none of it survives unescaped on the page or in
// the index.
TEST_F(HtmlBaseTest, MessageTextCannotInjectMarkup) {
  ASSERT_EQ(Write("Evil <b>\"x\"", "<script>alert('x')</script>",
                  "<script>alert(1)</script> & <img src=x onerror=\"y\">\r"), 0);
  const std::string page = FileText(File("00000001.HTM"));
  EXPECT_EQ(page.find("<script"), std::string::npos);
  EXPECT_EQ(page.find("<img"), std::string::npos);
  EXPECT_EQ(page.find("<b>"), std::string::npos);
  EXPECT_NE(page.find("<B>From:</B> Evil &lt;b&gt;&quot;x&quot;&nbsp;"), std::string::npos);
  EXPECT_NE(page.find("<BR><B>Subject: &lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt;</B>\n"),
            std::string::npos);
  EXPECT_NE(page.find("<BR>&lt;script&gt;alert(1)&lt;/script&gt; &amp; "
                      "&lt;img src=x onerror=&quot;y&quot;&gt;\n"),
            std::string::npos);
  const std::string index = FileText(File("AREAIDX.HTM"));
  EXPECT_EQ(index.find("<script"), std::string::npos);
  EXPECT_NE(index.find("Evil &lt;b&gt;&quot;x&quot;&nbsp;->&lt;script&gt;"), std::string::npos);
}

// Covers the five escaped characters; an existing entity is escaped again, and high bytes pass
// through unchanged.
TEST(HtmlPage, EscapeTable) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {{"plain text", "plain text"}, {"a&b", "a&amp;b"},     {"<>", "&lt;&gt;"},
               {"\"q\"", "&quot;q&quot;"},    {"it's", "it&#39;s"}, {"&amp;", "&amp;amp;"},
               {"\x84\x94\x81", "\x84\x94\x81"}};
  for (const auto& c : cases) EXPECT_EQ(htmlpage::Escape(c.in), c.out) << c.in;
}

// Each page reads back with zero addresses and Sent|Scanned. A 10-byte buffer keeps 9 characters
// of markup, "<HTML>\n<H".
TEST_F(HtmlBaseTest, PagesReadBackAsSentAndScanned) {
  ASSERT_EQ(Write("Hans", "Eins", "a\r"), 0);
  ASSERT_EQ(Write("Paul", "Zwei", "b\r"), 0);
  std::vector<int32_t> numbers;
  for (base_.SeekMsg(base_.LowMsgNum()); base_.Found(); base_.SeekNext()) {
    TMemMsg msg;
    ASSERT_EQ(base_.ReadMsg(&msg), 0);
    EXPECT_EQ(msg.Header.Attr, MsgAttr::Sent | MsgAttr::Scanned);
    EXPECT_EQ(msg.Header.OrigAddr, TNodeAddr{});
    EXPECT_TRUE(std::string(msg.TextView()).starts_with("<HTML>\n<HEAD>"));
    numbers.push_back(base_.CurrentMsgNum());
  }
  EXPECT_EQ(numbers, (std::vector<int32_t>{1, 2}));
  TMemMsg small(10);
  base_.SeekMsg(1);
  ASSERT_EQ(base_.ReadMsg(&small), 0);
  EXPECT_EQ(std::string(small.TextView()), "<HTML>\n<H");
}

// The index is left byte for byte unchanged, and a second delete of the same page fails.
TEST_F(HtmlBaseTest, DeletingErasesThePageAndKeepsTheIndexEntry) {
  ASSERT_EQ(Write("Hans", "Eins", "a\r"), 0);
  const std::string index = FileText(File("AREAIDX.HTM"));
  EXPECT_TRUE(base_.DeleteMsg(1));
  EXPECT_FALSE(platform::PathExists(File("00000001.HTM")));
  EXPECT_EQ(FileText(File("AREAIDX.HTM")), index);
  EXPECT_FALSE(base_.MsgExists(1));
  EXPECT_FALSE(base_.DeleteMsg(1));
  base_.SeekMsg(1);
  EXPECT_FALSE(base_.Found());
}

// The lower-case "00000007.htm" counts, so the next page is 8. A page 9 written meanwhile is
// skipped, giving 10. Pages 7 to 10 then count 4.
TEST_F(HtmlBaseTest, NumbersFollowTheHighestPageAndSkipPagesOfOthers) {
  ASSERT_EQ(platform::WriteWholeFile(File("00000007.htm"), "x"), 0);
  ASSERT_EQ(base_.Open(), 0);
  EXPECT_EQ(base_.HighMsgNum(), 7);
  ASSERT_EQ(Write("Hans", "Eins", "a\r"), 0);
  EXPECT_EQ(base_.LastPageName(), "00000008.HTM");
  // Another program wrote page 9 meanwhile.
  ASSERT_EQ(platform::WriteWholeFile(File("00000009.HTM"), "x"), 0);
  ASSERT_EQ(Write("Hans", "Zwei", "b\r"), 0);
  EXPECT_EQ(base_.LastPageName(), "00000010.HTM");
  EXPECT_EQ(base_.LowMsgNum(), 7);
  EXPECT_EQ(base_.MsgCount(), 4);
}

// The value for slot 1 is the second 32-bit little-endian word of "lastread", after a zero first
// word.
TEST_F(HtmlBaseTest, LastReadAsInAMessageFolder) {
  EXPECT_EQ(base_.GetLastRead(1), 0);
  base_.SetLastRead(1, 12);
  EXPECT_EQ(base_.GetLastRead(1), 12);
  std::string words;
  ASSERT_EQ(platform::ReadWholeFile(File("lastread"), words), 0);
  EXPECT_EQ(words, std::string("\0\0\0\0\x0C\0\0\0", 8));
}

// Without the folder, Open reports NotFound and a write fails, while the fixture's own base has no
// message 1.
TEST_F(HtmlBaseTest, AMissingFolderIsNoBaseAndWritingFails) {
  THtmlBase missing;
  missing.SetPath(dir_ / "nowhere");
  EXPECT_FALSE(missing.Exists());
  EXPECT_EQ(missing.Open(), MsgBaseStatus::NotFound);
  TMemMsg msg;
  FillHtml(msg, "Hans", "Eins", "a\r");
  EXPECT_EQ(missing.WriteMsg(&msg), MsgBaseStatus::WriteError);
  base_.SeekMsg(1);
  EXPECT_FALSE(base_.Found());
}

// The factory creates the nested folder, and Path ends with a separator.
TEST_F(HtmlBaseTest, FactoryMakesTheBaseForLetterL) {
  std::unique_ptr<TMsgBase> base = OpenOrCreateMsgBase(StoredBaseType::FromLetter('l'), dir_ / "new/web", 0);
  ASSERT_NE(base, nullptr);
  EXPECT_EQ(base->BaseType(), MsgBaseType::Html);
  EXPECT_TRUE(platform::DirectoryExists(dir_ / "new/web"));
  EXPECT_EQ(base->Path, dir_ / "new/web/");
}

}  // namespace
