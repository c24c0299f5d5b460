/*
 * Tests EncodeLanguageFile and DecodeLanguageFile byte for byte against files built by hand. Frame
 * rebuilds the 14-byte header and trailer, so the tests can state the exact layout and make
 * headers the decoder must reject.
 */
#include "shared/config/language_file.h"

#include <gtest/gtest.h>

namespace {

// Ten signature bytes, then level and count as 16-bit values, low byte first: 10 + 2 + 2 = 14
// bytes.
std::vector<uint8_t> Frame(const char* signature, uint16_t level, uint16_t count) {
  std::vector<uint8_t> frame(signature, signature + 10);
  frame.push_back(level & 0xFF);
  frame.push_back(level >> 8);
  frame.push_back(count & 0xFF);
  frame.push_back(count >> 8);
  return frame;
}

void Append(std::vector<uint8_t>& bytes, const std::string& s) {
  bytes.insert(bytes.end(), s.begin(), s.end());
}

// Size: 14 header + 3999 empty texts at 1 byte + text 7 at 1 + 4 bytes + 14 trailer = 4032.
TEST(LanguageFile, OneTextGivesA4032ByteFile) {
  LanguageTexts texts = EmptyLanguageTexts();
  texts[7] = "a\r\nb";
  const std::vector<uint8_t> file = EncodeLanguageFile(texts);
  ASSERT_EQ(file.size(), 4032u);

  std::vector<uint8_t> expected = Frame("TAVRIXLANG", 14, 4000);
  for (int n = 1; n <= 4000; ++n) {
    if (n == 7) {
      Append(expected, std::string("\x04" "a\r\nb"));
    } else {
      expected.push_back(0);
    }
  }
  const auto trailer = Frame("TAVRIXLANG", 14, 4000);
  expected.insert(expected.end(), trailer.begin(), trailer.end());
  EXPECT_EQ(file, expected);
}

// Every text at the 255-character limit gives 2 * 14 + 4000 * 256 = 1,024,028 bytes, the
// constant's value.
TEST(LanguageFile, FullTableRoundTripsAtTheLargestSize) {
  LanguageTexts texts = EmptyLanguageTexts();
  for (int n = 1; n <= 4000; ++n) texts[n] = std::string(255, static_cast<char>('A' + n % 26));
  const std::vector<uint8_t> file = EncodeLanguageFile(texts);
  EXPECT_EQ(file.size(), kMaxLanguageFileSize);
  const LanguageFileContents contents = DecodeLanguageFile(file);
  EXPECT_EQ(contents.Result, LanguageFileResult::kOk);
  EXPECT_EQ(contents.Texts, texts);
}

// An empty or three-byte file cannot hold a header, so the reader fails and this counts as a wrong
// signature.
TEST(LanguageFile, HeadersThatDoNotFit) {
  struct Case {
    std::vector<uint8_t> file;
    LanguageFileResult result;
  };
  const std::vector<Case> cases = {
      {{}, LanguageFileResult::kWrongSignature},
      {{'T', 'A', 'V'}, LanguageFileResult::kWrongSignature},
      {Frame("TXRAREACFG", 14, 4000), LanguageFileResult::kWrongSignature},
      {Frame("TAVRIXLANG", 13, 4000), LanguageFileResult::kWrongLevel},
      {Frame("TAVRIXLANG", 14, 4001), LanguageFileResult::kCountTooLarge},
  };
  for (const Case& c : cases) EXPECT_EQ(DecodeLanguageFile(c.file).Result, c.result);
  // A rejected level is still reported in DataLevel, so a message can name it.
  EXPECT_EQ(DecodeLanguageFile(Frame("TAVRIXLANG", 13, 4000)).DataLevel, 13);
}

TEST(LanguageFile, ReadsTheAnnouncedCountAndStopsAtTheEnd) {
  std::vector<uint8_t> file = Frame("TAVRIXLANG", 14, 3);
  // Texts 1 to 3 are "x", empty and "yz"; the fourth entry lies past the announced count of 3 and
  // is never read.
  Append(file, std::string("\x01" "x" "\x00" "\x02" "yz" "\x05" "q", 8));  // text 4 not announced
  LanguageFileContents contents = DecodeLanguageFile(file);
  EXPECT_EQ(contents.Result, LanguageFileResult::kOk);
  EXPECT_EQ(contents.Texts[1], "x");
  EXPECT_EQ(contents.Texts[2], "");
  EXPECT_EQ(contents.Texts[3], "yz");
  EXPECT_EQ(contents.Texts[4], "");

  // A text cut off by the end of the file is not taken.
  file = Frame("TAVRIXLANG", 14, 4000);
  // Text 2 announces 9 bytes but only 2 remain, so decoding stops there and text 2 stays empty.
  Append(file, std::string("\x01" "x" "\x09" "ab"));
  contents = DecodeLanguageFile(file);
  EXPECT_EQ(contents.Result, LanguageFileResult::kOk);
  EXPECT_EQ(contents.Texts[1], "x");
  EXPECT_EQ(contents.Texts[2], "");
  // The table keeps its 4001 slots (index 0 unused) whatever the file holds.
  EXPECT_EQ(contents.Texts.size(), 4001u);
}

}  // namespace
