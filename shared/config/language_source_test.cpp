/*
 * Tests ParseLanguageLine on single lines, then checks the shipped txrlng.cfg. The file must hold
 * CP437 bytes, define no number twice, and define every text the configuration modules use.
 */
#include "shared/config/language_source.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

namespace {

TEST(LanguageSource, LinesAndTheirTexts) {
  struct Case {
    const char* line;
    // A zero number marks a line expected to give no text; its text is then not compared.
    int32_t number;  // 0: the line defines no text
    std::string text;
  };
  // The cases show a leading '$' read as hex ("$10" gives 16), text outside quotes ignored, and an
  // unclosed quote running to the end of the line.
  const std::vector<Case> cases = {
      {"7=\"a\",\"b\"", 7, "a\r\nb"},
      {"  12 = \"Text\"  \r", 12, "Text"},
      {"1=\"a\" , \"b\",\"c\"", 1, "a\r\nb\r\nc"},
      {"1=\"a\",,\"b\"", 1, "a\r\n\r\nb"},
      {"1=,\"a\",", 1, "a"},
      {"1=x\"a\"y\"b\"z", 1, "ab"},
      {"1=\"a\"\"b\"", 1, "ab"},
      {"1=\"a=b;c\"", 1, "a=b;c"},
      {"1=\"unclosed", 1, "unclosed"},
      {"4000=\"last\"", 4000, "last"},
      {"$10=\"hex\"", 16, "hex"},
      {"0000000001=\"ten digits\"", 1, "ten digits"},
      {"00000000001=\"cut to ten digits: 0\"", 0, ""},
      {"0=\"zero\"", 0, ""},
      {"4001=\"too high\"", 0, ""},
      {"-3=\"negative\"", 0, ""},
      {"x7=\"not a number\"", 0, ""},
      {"7 x=\"not a number\"", 0, ""},
      {"=\"no number\"", 0, ""},
      {"7\"no equals sign\"", 0, ""},
      {"; 7=\"comment\"", 0, ""},
      {"   ;7=\"comment\"", 0, ""},
      {"7=\"\"", 0, ""},
      {"7=", 0, ""},
      {"", 0, ""},
      {" \t ", 0, ""},
  };
  for (const Case& c : cases) {
    const auto parsed = ParseLanguageLine(c.line);
    if (c.number == 0) {
      EXPECT_FALSE(parsed.has_value()) << c.line;
    } else {
      ASSERT_TRUE(parsed.has_value()) << c.line;
      EXPECT_EQ(parsed->Number, c.number) << c.line;
      EXPECT_EQ(parsed->Text, c.text) << c.line;
    }
  }
}

// 300 characters in, the first 255 come back.
TEST(LanguageSource, TextIsCutAt255Characters) {
  const std::string long_text(300, 'x');
  const auto parsed = ParseLanguageLine("5=\"" + long_text + "\"");
  ASSERT_TRUE(parsed.has_value());
  EXPECT_EQ(parsed->Text, std::string(255, 'x'));
}

// The language file shipped with the programs holds every text the
// configuration modules ask for, in code page 437.
TEST(LanguageSource, ShippedFileHoldsTheTextsInUse) {
  // The file is read in binary mode so the raw bytes, including CR and the umlaut bytes, reach the
  // check unchanged.
  std::ifstream in(TAVRIX_SOURCE_DIR "/programs/txrlng.cfg", std::ios::binary);
  ASSERT_TRUE(in) << "programs/txrlng.cfg";
  std::stringstream content;
  content << in.rdbuf();
  const std::string bytes = content.str();
  // UTF-8 umlauts start with 0xC3; the file must hold CP437 bytes instead.
  EXPECT_EQ(bytes.find('\xC3'), std::string::npos);
  EXPECT_NE(bytes.find("k\x94nnen"), std::string::npos) << "CP437 umlaut expected";

  std::set<int32_t> numbers;
  std::istringstream lines(bytes);
  int lineNumber = 0;
  for (std::string line; std::getline(lines, line);) {
    ++lineNumber;
    // A number given twice shows only one of its texts, whichever comes last.
    if (auto parsed = ParseLanguageLine(line)) {
      // insert returns false for a number already seen, and the message names the line of the
      // second definition.
      EXPECT_TRUE(numbers.insert(parsed->Number).second)
          << "programs/txrlng.cfg:" << lineNumber << ": text " << parsed->Number
          << " is defined a second time; keep one of its lines";
    }
  }
  // Texts 10, 11 to 25, 123, 1002, 1004, 2885 and 3012 must each be defined.
  std::vector<int32_t> needed = {10, 123, 1002, 1004, 2885, 3012};
  for (int32_t n = 11; n <= 25; ++n) needed.push_back(n);
  for (int32_t n : needed) EXPECT_TRUE(numbers.count(n)) << "text " << n;
}

}  // namespace
