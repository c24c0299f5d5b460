/*
 * Checks the help compiler on small sources: the exact bytes of an encoded index, the error text
 * and line for each kind of mistake, and the topic and keyword limits. It also checks that the
 * shipped help source compiles with a topic for every help context used.
 */
#include "programs/configurator/help_compiler.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/byte_codec.h"
#include "programs/configurator/config_commands.h"

namespace {

// The separator of the help source, CP437 179.
std::string S(std::string text) {
  // Tests write '|' for readability; the compiler expects the separator byte instead.
  for (char& c : text)
    if (c == '|') c = '\xB3';
  return text;
}

TEST(HelpCompiler, ThreeTopicsGiveTheHeaderTableAndKeywordsOfTheFormat) {
  const std::string source = S("{T 20|Zwanzig}\n{K beta|alpha}Text {R 5|fuenf}\n{D 5|Fuenf}\nDef\n{T 9|Neun}{K alpha}\n");
  const THelpCompileResult result = CompileHelp(source);
  ASSERT_TRUE(result.ok) << (result.errors.empty() ? "" : result.errors.front());
  const std::string file = EncodeHelpIndex(result.index);
  bytes::Reader r(file);
  // The header is 16 bytes, followed by 12 bytes per topic: 2 for the number, 4 for the position,
  // 1 for the kind, 1 zero byte, 2 for the left child and 2 for the right child.
  EXPECT_EQ(r.u32(), 16u + 3 * 12);  // KeywordOffset
  const uint32_t notes = r.u32();
  EXPECT_EQ(r.u16(), 1);  // root: the middle of three
  EXPECT_EQ(r.u16(), 3);
  EXPECT_EQ(r.raw(4), std::string("\x70\x7F\x7A\x20", 4));
  // Positions point just past the separator, at the first character of each title.
  struct Entry {
    uint16_t number;
    uint32_t position;
    char kind;
    uint16_t left, right;
  } expected[] = {
      {5, static_cast<uint32_t>(source.find("Fuenf}")), 'D', 0xFFFF, 0xFFFF},
      {9, static_cast<uint32_t>(source.find("Neun")), 'T', 0, 2},
      {20, static_cast<uint32_t>(source.find("Zwanzig")), 'T', 0xFFFF, 0xFFFF},
  };
  // Topic 9, row 1, is the root with rows 0 and 2 as its children; the other two topics are
  // leaves.
  for (const Entry& e : expected) {
    EXPECT_EQ(r.u16(), e.number);
    EXPECT_EQ(r.u32(), e.position) << e.number;
    EXPECT_EQ(r.u8(), e.kind);
    EXPECT_EQ(r.u8(), 0);
    EXPECT_EQ(r.u16(), e.left) << e.number;
    EXPECT_EQ(r.u16(), e.right) << e.number;
  }
  // "alpha" listed by topic 20 (index 2), then by 9 (index 1): newest first.
  EXPECT_EQ(r.u8(), 2);
  EXPECT_EQ(r.u16(), 1);
  EXPECT_EQ(r.u16(), 2);
  // After the rows come the word's length and its bytes. Words follow in sorted order, "alpha"
  // before "beta".
  EXPECT_EQ(r.u8(), 5);
  EXPECT_EQ(r.raw(5), "alpha");
  EXPECT_EQ(r.u8(), 1);
  EXPECT_EQ(r.u16(), 2);
  EXPECT_EQ(r.u8(), 4);
  EXPECT_EQ(r.raw(4), "beta");
  // A zero count ends the keyword list, which must end exactly at the notes offset read from the
  // header.
  EXPECT_EQ(r.u8(), 0);
  EXPECT_EQ(r.pos(), notes);
  EXPECT_EQ(r.u32(), 0u);  // the empty note section
  EXPECT_EQ(r.remaining(), 0u);
}

TEST(HelpCompiler, MistakesAreRefusedWithTheirLine) {
  const struct {
    std::string source;
    std::string error;
  } cases[] = {
      {"{T 1|A}\n{T 1|B}\n", "Zeile 2: Fehler : Hilfenummer schon verwendet"},
      {"{T 1|A} {R 7|x}\n\n{T 2|B}\n", "Zeile 1: Fehler : Nur als Verweis vorhanden. (Nr. 7)"},
      {"{K wort}{T 1|A}", "Zeile 1: Fehler : Schl\x81sselwort steht vor Hilfethema"},
      {"{T 1|A}\n{C 256|x}", "Zeile 2: Fehler : Ung\x81ltige Farbenzahl [0..255]"},
      {"{T 1|A}{N 1|2|300}", "Fehler : Ung\x81ltige Farbenzahl [0..255]"},
      {"{T 1|A}{I 71}", "Fehler : Zu gro\xE1" "er Einzugwert [0..70]"},
      {"{T 1|A}{X}", "Fehler : Ung\x81ltiges Zeichen nach {"},
      {"{T 1|A}{I 5 x}", "Fehler : Fehlendes }"},
      {"{T 1 A}", "Fehler : \xB3 erwartet."},
      {"nur Text", "Fehler : Kein Hilfethema vorhanden"},
  };
  for (const auto& c : cases) {
    const THelpCompileResult result = CompileHelp(S(c.source));
    EXPECT_FALSE(result.ok) << c.source;
    ASSERT_FALSE(result.errors.empty()) << c.source;
    EXPECT_NE(result.errors.front().find(c.error), std::string::npos) << c.source << ": " << result.errors.front();
  }
}

TEST(HelpCompiler, MoreThanATableOfTopicsOrKeywordsIsAnErrorNotAnOverrun) {
  std::string topics;
  // Topics 0 to 1000 are 1001 numbers, one more than the table holds.
  for (int i = 0; i <= 1000; ++i) topics += "{T " + std::to_string(i) + "|t}\n";
  EXPECT_FALSE(CompileHelp(S(topics)).ok);
  std::string keywords = "{T 1|t}";
  // 256 distinct words on one topic overflow the word table before any per-word limit is reached.
  for (int i = 0; i < 256; ++i) keywords += "{K w" + std::to_string(i) + "}";
  const THelpCompileResult many = CompileHelp(S(keywords));
  EXPECT_FALSE(many.ok);
  ASSERT_FALSE(many.errors.empty());
  EXPECT_NE(many.errors.front().find("255"), std::string::npos) << many.errors.front();
}

TEST(HelpCompiler, TheShippedHelpCompilesAndHasATopicForEveryHelpContext) {
  // An absent file leaves the text empty, which fails with no topic instead of passing.
  std::ifstream in(std::string(TAVRIX_SOURCE_DIR) + "/programs/TXRCFG.hlp", std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  const THelpCompileResult result = CompileHelp(text.str());
  ASSERT_TRUE(result.ok) << (result.errors.empty() ? "" : result.errors.front());
  // Find gives a negative value for a context without a topic.
  for (uint16_t hc : {CfgHc::None, CfgHc::TosserFlagsLeft, CfgHc::TosserFlagsRight, CfgHc::AreaMgrFlags,
                      CfgHc::DirectorySetup, CfgHc::InBound, CfgHc::OutBound, CfgHc::SemaphorePath, CfgHc::LinkEdit,
                      CfgHc::AreaEdit, CfgHc::ExportToMailbox, CfgHc::UserAreaListTemplate, CfgHc::PackerSetup,
                      CfgHc::PackerListChar, CfgHc::AkaMemo, CfgHc::DupeDays, CfgHc::MaxTime, CfgHc::MaxFilesOpen,
                      CfgHc::RoutingSetup, CfgHc::RelinkAreas, CfgHc::AutoExportSquish, CfgHc::UplinkManager})
    EXPECT_GE(result.index.Find(hc), 0) << hc;
  EXPECT_FALSE(result.index.keywords.empty());
}

}  // namespace
