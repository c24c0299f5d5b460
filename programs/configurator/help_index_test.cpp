/*
 * Checks that an encoded index decodes back to the same topics, keywords and notes. It also checks
 * that damaged copies are refused with an error rather than a hang or an out-of-range read.
 * SampleIndex compiles three topics with keywords and adds one note. Each damage case patches a
 * copy at a byte offset worked out from the file layout.
 */
#include "programs/configurator/help_index.h"

#include <gtest/gtest.h>

#include "programs/configurator/help_compiler.h"

namespace {

std::string SampleIndex() {
  // Three topics. The keyword a is listed by topics 1 and 2 and b by topic 1, with the separator
  // between arguments.
  const THelpCompileResult r = CompileHelp("{T 1\xB3 Eins}{K a\xB3 b}x{T 2\xB3 Zwei}{K a}y{T 3\xB3 Drei}");
  THelpIndex index = r.index;
  index.notes.push_back({"meine Notiz", 2});
  return EncodeHelpIndex(index);
}

void Poke16(std::string& s, size_t at, uint16_t v) {
  s[at] = static_cast<char>(v & 0xFF);
  s[at + 1] = static_cast<char>(v >> 8);
}

TEST(HelpIndex, ReadsBackWhatWasWritten) {
  THelpIndex index;
  std::string error;
  ASSERT_TRUE(DecodeHelpIndex(SampleIndex(), index, error)) << error;
  ASSERT_EQ(index.topics.size(), 3u);
  EXPECT_EQ(index.Find(3), 2);
  EXPECT_EQ(index.Find(4), -1);
  ASSERT_EQ(index.keywords.size(), 2u);
  // Keyword a is listed by table indexes 0 and 1, and the one listed last, index 1, comes first.
  EXPECT_EQ(index.keywords[0].topics, (std::vector<uint16_t>{1, 0}));
  ASSERT_EQ(index.notes.size(), 1u);
  EXPECT_EQ(index.notes[0].text, "meine Notiz");
  EXPECT_EQ(index.notes[0].topic, 2);
}

TEST(HelpIndex, ADamagedIndexGivesAnErrorNeverALoopOrAnOverrun) {
  const std::string good = SampleIndex();
  // With three topics the table spans bytes 16 to 51, and keywords start at 52.
  const size_t table = 16;
  // In the cases below, table+12+8 is the left child of the second entry and table+6 the kind of
  // the first. table+36+1 is the first topic word of the first keyword record. size-4-2-11-2 is
  // the length word of the only note, counting back over the two end words, the topic word and its
  // 11 text bytes.
  const struct {
    const char* what;
    std::function<void(std::string&)> damage;
  } cases[] = {
      {"short header", [](std::string& s) { s.resize(10); }},
      {"count too big", [](std::string& s) { Poke16(s, 10, 5000); }},
      {"count beyond the file", [](std::string& s) { Poke16(s, 10, 900); }},
      {"root outside", [](std::string& s) { Poke16(s, 8, 7); }},
      {"child outside", [&](std::string& s) { Poke16(s, table + 12 + 8, 99); }},
      {"bad kind", [&](std::string& s) { s[table + 6] = 'X'; }},
      {"notes outside", [](std::string& s) { s[4] = '\x7F'; s[5] = '\x7F'; }},
      {"keyword index outside", [&](std::string& s) { Poke16(s, table + 36 + 1, 50); }},
      {"keyword without end", [](std::string& s) { s.resize(s.size() - 20); }},
      {"note longer than the file", [](std::string& s) { Poke16(s, s.size() - 4 - 2 - 11 - 2, 5000); }},
  };
  for (const auto& c : cases) {
    std::string bad = good;
    c.damage(bad);
    THelpIndex index;
    std::string error;
    EXPECT_FALSE(DecodeHelpIndex(bad, index, error)) << c.what;
    EXPECT_EQ(error.rfind("Hilfeindex besch\x84" "digt", 0), 0u) << c.what << ": " << error;
  }
  // A tree whose children point back up is walked at most once per entry.
  THelpIndex looped;
  std::string error;
  ASSERT_TRUE(DecodeHelpIndex(good, looped, error));
  // Topic 1 becomes its own child on both sides, so a search for a missing number would cycle. The
  // step bound in Find ends it with -1.
  looped.topics[1].left = 1;
  looped.topics[1].right = 1;
  EXPECT_EQ(looped.Find(77), -1);
}

}  // namespace
