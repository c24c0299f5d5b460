/*
 * Tests for the text-to-number conversions and back, most with a sentinel in the target so each
 * case also shows whether the target was written. They pin down the shared integer reader, the
 * low-bit storing into narrow targets, the numeric-prefix rule of STR2BYTE and STR2INT, and the
 * end-first reading of HEXSTR2LONG.
 */
#include "support/znlib/numconv.h"

#include <gtest/gtest.h>

namespace {

// The integer reader, seen through STR2LONG (whole text, 32 bits).
TEST(NumConv, IntegerReader) {
  // The magnitude is checked against 0x7FFFFFFF before the sign is applied, so -2147483648 is
  // refused although it fits 32 bits; only the space counts as a leading blank.
  struct Case { const char* text; bool ok; int32_t want; };
  const Case cases[] = {
      {"0", true, 0},
      {"123", true, 123},
      {"   42", true, 42},          // leading blanks skipped
      {"42   ", true, 42},          // trailing spaces cut
      {"+7", true, 7},
      {"-7", true, -7},
      {"$ff", true, 255},           // hex in either case
      {"$7FFFFFFF", true, 0x7FFFFFFF},
      {"-$10", true, -16},
      {"2147483647", true, 2147483647},
      {"-2147483647", true, -2147483647},
      {"2147483648", false, 0},     // beyond 31 bits
      {"-2147483648", false, 0},
      {"$80000000", false, 0},
      {"", false, 0},
      {"   ", false, 0},
      {"-", false, 0},
      {"$", false, 0},
      {"1 2", false, 0},
      {"12a", false, 0},
      {"\t12", false, 0},           // only the space is a blank here
      {"0x10", false, 0},
      {"$1G", false, 0},
  };
  for (const Case& c : cases) {
    // -999 is no wanted value here, so an unchanged target proves nothing was stored on failure.
    int32_t v = -999;
    EXPECT_EQ(znstring::STR2LONG(c.text, v), c.ok) << c.text;
    EXPECT_EQ(v, c.ok ? c.want : -999) << c.text << ": target written only on success";
  }
}

// The read value is cast without a range check: 70000 - 65536 = 4464, -1 becomes 0xFFFF, and 65536
// gives 0 yet still succeeds.
TEST(NumConv, Str2WordStoresLowBits) {
  struct Case { const char* text; bool ok; uint16_t want; };
  const Case cases[] = {
      {"70000", true, 4464}, {"-1", true, 65535}, {"65535", true, 65535},
      {"65536", true, 0},    {"", false, 0},      {"12abc", false, 0},
  };
  for (const Case& c : cases) {
    uint16_t w = 0;
    EXPECT_EQ(znstring::STR2WORD(c.text, w), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(w, c.want) << c.text;
    }
  }
}

// Trailing non-digits are cut first, then a failed read is retried on the text in front of the
// failing character. "12 34" fails at the space and reads "12", "a12" leaves an empty prefix and
// fails, and 300 is stored as 300 - 256 = 44.
TEST(NumConv, Str2ByteAndIntTakeTheNumericPrefix) {
  struct Case { const char* text; bool ok; uint8_t want; };
  const Case cases[] = {
      {"12abc34", true, 12}, {"12abc", true, 12},  {"abc", false, 0}, {"", false, 0},
      {" 7 ", true, 7},      {"300", true, 44},    {"-1", true, 255}, {"12 34", true, 12},
      {"$1F", true, 1},      // the trailing non-digit 'F' is cut before reading
      {"a12", false, 0},
      {"2147483648", true, 0xCC},     // overflow at the last digit: 214748364 is read
      {"2147483647999", true, 0xFF},  // the prefix in front of the overflowing digit
  };
  for (const Case& c : cases) {
    uint8_t b = 77;
    EXPECT_EQ(znstring::STR2BYTE(c.text, b), c.ok) << c.text;
    EXPECT_EQ(b, c.ok ? c.want : 77) << c.text;
  }
  int16_t i = 0;
  EXPECT_TRUE(znstring::STR2INT("-123xyz", i));
  EXPECT_EQ(i, -123);
  EXPECT_TRUE(znstring::STR2INT("40000", i));
  // 40000 does not fit int16_t, so only its low 16 bits are kept.
  EXPECT_EQ(i, 40000 - 65536);
}

TEST(NumConv, Str2DWord) {
  // STR2DWORD trims with TRIM, which drops tabs too, whereas STR2LONG refuses a leading tab.
  EXPECT_EQ(znstring::STR2DWORD(" \t123\t "), 123);
  EXPECT_EQ(znstring::STR2DWORD("$10"), 16);
  EXPECT_EQ(znstring::STR2DWORD("12x"), 0);
  EXPECT_EQ(znstring::STR2DWORD(""), 0);
}

// A sign must be followed directly by a digit and an exponent needs a digit, so "- 1" and "1e"
// fail and r keeps -1.
TEST(NumConv, Str2Real) {
  struct Case { const char* text; bool ok; double want; };
  const Case cases[] = {
      {"1.5", true, 1.5},   {" -2.25  ", true, -2.25}, {"+3", true, 3},   {"1E3", true, 1000},
      {"2.5e-1", true, 0.25}, {"", false, 0},         {"1.5x", false, 0}, {"e5", false, 0},
      {"1e", false, 0},     {"1,5", false, 0},        {"- 1", false, 0},
  };
  for (const Case& c : cases) {
    double r = -1;
    EXPECT_EQ(znstring::STR2REAL(c.text, r), c.ok) << c.text;
    EXPECT_DOUBLE_EQ(r, c.ok ? c.want : -1) << c.text;
  }
}

// The target is written even on failure: "$10" reads 0 and then 1 from the right, giving 16,
// before the '$' stops it.
TEST(NumConv, HexStr2LongReadsFromTheEnd) {
  struct Case { const char* text; bool ok; int32_t want; };
  const Case cases[] = {
      {"1G2", false, 2},  {"ff", true, 255},   {" 1a ", true, 26}, {"", true, 0},
      {"G", false, 0},    {"FFFFFFFF", true, -1}, {"1FFFFFFFF", true, -1},  // the ninth digit falls out
      {"$10", false, 16}, {"7fffffff", true, 0x7FFFFFFF},
  };
  for (const Case& c : cases) {
    int32_t l = -5;
    EXPECT_EQ(znstring::HEXSTR2LONG(c.text, l), c.ok) << c.text;
    EXPECT_EQ(l, c.want) << c.text;
  }
}

TEST(NumConv, NumberToText) {
  EXPECT_EQ(znstring::LONG2STR(0), "0");
  EXPECT_EQ(znstring::LONG2STR(-2147483647 - 1), "-2147483648");
  EXPECT_EQ(znstring::LONG2STR(1234), "1234");
  EXPECT_EQ(znstring::REAL2STR(3.14159, 8, 2), "    3.14");
  EXPECT_EQ(znstring::REAL2STR(-2.5, 0, 1), "-2.5");
  EXPECT_EQ(znstring::REAL2STR(1234.5, 3, 1), "1234.5");  // not cut
  EXPECT_EQ(znstring::REAL2STR(7, 4, 0), "   7");
  // 1e300 with 200 places needs 301 digits, a dot and 200 decimals; the buffer of 255 characters
  // plus terminator cuts it.
  EXPECT_EQ(znstring::REAL2STR(1e300, 0, 200).size(), 255u);
}

}  // namespace
