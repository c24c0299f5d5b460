/*
 * Tests topic layout on sources compiled by CompileHelp: word wrapping under an indent, reference
 * positions and cell colours. Page compiles a source, finds a topic number and lays it out, and
 * returns an empty page when the number is missing.
 */
#include "programs/configurator/help_page.h"

#include <gtest/gtest.h>

#include "programs/configurator/help_compiler.h"

namespace {

std::string Text(const std::vector<THelpCell>& cells) {
  std::string s;
  for (const THelpCell& c : cells) s += static_cast<char>(c.ch);
  return s;
}

THelpPage Page(const std::string& source, uint16_t topic) {
  const THelpCompileResult r = CompileHelp(source);
  EXPECT_TRUE(r.ok) << (r.errors.empty() ? "" : r.errors.front());
  const int at = r.index.Find(topic);
  return at < 0 ? THelpPage{} : LayoutHelpTopic(source, r.index.topics[static_cast<size_t>(at)].position, r.index);
}

TEST(HelpPage, WrapsAtTheLastBlankOrHardAndIndents) {
  const std::string longWord(90, 'x');
  const std::string words = "wort " + std::string(70, 'a') + " ende";
  // Indent 2, then a line that must break at its last blank, then 90 letters with no blank, which
  // break hard.
  const THelpPage page = Page("{T 1\xB3 Titel }\n{I 2}" + words + "\n" + longWord + "\n{T 2\xB3 Weiter}", 1);
  EXPECT_EQ(page.title, "Titel");
  ASSERT_GE(page.lines.size(), 4u);
  EXPECT_EQ(Text(page.lines[0]), "  wort " + std::string(70, 'a'));
  EXPECT_EQ(Text(page.lines[1]), "  ende");
  EXPECT_EQ(Text(page.lines[2]), "  " + std::string(75, 'x'));  // hard at column 77
  EXPECT_EQ(Text(page.lines[3]), "  " + std::string(15, 'x'));
  for (const auto& line : page.lines) EXPECT_LE(line.size(), 77u);
}

TEST(HelpPage, ReferencesAndColoursAreRecorded) {
  const THelpPage page = Page("{T 1\xB3 A}\nsiehe {R 2\xB3  Zwei} und {R 3\xB3 drei} {C 14\xB3gelb}\n"
                              "{T 2\xB3 Zwei}\n{D 3\xB3 Drei}\n",
                              1);
  ASSERT_EQ(page.refs.size(), 2u);
  EXPECT_EQ(page.refs[0].topic, 2);
  // The line is 0 because the break after the title's brace is dropped. "siehe " puts Zwei at
  // columns 6 to 9, and the blanks after the separator are skipped.
  EXPECT_EQ(page.refs[0].line, 0);
  EXPECT_EQ(page.refs[0].col, 6);
  EXPECT_EQ(page.refs[0].endCol, 9);
  const auto& line = page.lines[0];
  EXPECT_EQ(Text(line), "siehe Zwei und drei gelb");
  // The expected attributes are the index's default colours 0, 1 and 2 and the number given to C.
  EXPECT_EQ(line[0].attr, 0x70);
  EXPECT_EQ(line[6].attr, 0x7F);   // a topic
  EXPECT_EQ(line[15].attr, 0x7A);  // a definition
  EXPECT_EQ(line[20].attr, 14);
  // A position past the source gives a page with no lines.
  EXPECT_TRUE(LayoutHelpTopic("kurz", 99, THelpIndex{}).lines.empty());
}

}  // namespace
