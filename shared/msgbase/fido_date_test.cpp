/*
 * Uses gtest to check the Fido date field. The tests cover the exact bytes written, agreement with
 * the general date formatter, the two-digit century rule, the keeping of unconvertible parts, and
 * a format-then-parse round trip.
 */
#include "shared/msgbase/fido_date.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "support/znlib/zndate.h"

namespace {

TFidoDateField Field(const char* text) {
  TFidoDateField f{};
  // Copies at most 20 bytes. A shorter text leaves the rest of the field zero.
  std::memcpy(f.data(), text, std::min(std::strlen(text), f.size()));
  return f;
}

TEST(FidoDate, FormatsTheTwentyByteField) {
  TFidoDateField f{};
  // The 0xEE fill exposes any byte the formatter fails to set, including the final NUL.
  f.fill(0xEE);
  FormatFidoDate(zndate::TDateTime16{1999, 3, 5, 14, 7, 33}, f);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(f.data()), 19), "05 Mar 99  14:07:33");
  EXPECT_EQ(f[19], 0);
}

TEST(FidoDate, FormatsLikeTheGeneralDateMask) {
  // Usual dates and odd ones (out-of-range parts) give the same field as the
  // general date formatter with the packet's mask.
  const zndate::TDateTime16 dates[] = {
      {2000, 1, 1, 0, 0, 0},   {2026, 12, 31, 23, 59, 59}, {1987, 7, 9, 8, 5, 1},
      {2105, 6, 15, 12, 30, 45}, {2026, 0, 5, 1, 2, 3},    {2026, 13, 5, 1, 2, 3},
      {2026, 5, 123, 1, 2, 3},   {2026, 5, 5, 100, 2, 3},  {2026, 5, 5, 1, 2, 250},
  };
  for (const auto& dt : dates) {
    TFidoDateField f{};
    f.fill(0xEE);
    FormatFidoDate(dt, f);
    std::string want = zndate::FORMATTEDDATE(dt, "DD NNN YY  HH:II:SS");
    // The expected text is padded with NULs to 20 bytes, so the whole field is compared.
    want.resize(f.size(), '\0');
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(f.data()), f.size()), want)
        << dt.Year << "-" << dt.Month << "-" << dt.Day;
  }
}

TEST(FidoDate, CenturyRuleOfTheTwoDigitYear) {
  struct Case {
    const char* text;
    uint16_t year;
  } cases[] = {
      {"05 Mar 99  14:07:33", 1999},
      {"05 Mar 80  14:07:33", 1980},
      {"05 Mar 05  14:07:33", 2005},
      {"05 Mar 79  14:07:33", 2079},
      {"05 Mar 00  14:07:33", 2000},
  };
  for (const Case& c : cases) {
    // The preset 2026 shows that the year comes from the text and not from the old value.
    zndate::TDateTime16 dt{2026, 1, 1, 0, 0, 0};
    ParseFidoDate(Field(c.text), dt);
    EXPECT_EQ(dt.Year, c.year) << c.text;
    EXPECT_EQ(dt.Month, 3) << c.text;
    EXPECT_EQ(dt.Day, 5) << c.text;
    EXPECT_EQ(dt.Hour, 14) << c.text;
    EXPECT_EQ(dt.Min, 7) << c.text;
    EXPECT_EQ(dt.Sec, 33) << c.text;
  }
}

TEST(FidoDate, PartsThatDoNotConvertKeepTheirValue) {
  // Month names are compared in their exact case; a short text leaves the
  // time as it was.
  zndate::TDateTime16 dt{2026, 12, 13, 16, 27, 15};
  // "xx" and the lower-case "mar" fail to convert, so day 13 and month 12 stay. "99" gives 1999.
  // The text ends before the time, so the time stays.
  ParseFidoDate(Field("xx mar 99"), dt);
  EXPECT_EQ(dt, (zndate::TDateTime16{1999, 12, 13, 16, 27, 15}));

  zndate::TDateTime16 empty{2026, 12, 13, 16, 27, 15};
  ParseFidoDate(Field(""), empty);
  EXPECT_EQ(empty, (zndate::TDateTime16{2026, 12, 13, 16, 27, 15}));
}

TEST(FidoDate, RoundTrip) {
  // Year 2031 is written as "31" and read back as 1931 plus 100.
  const zndate::TDateTime16 dt{2031, 12, 31, 23, 59, 58};
  TFidoDateField f{};
  FormatFidoDate(dt, f);
  zndate::TDateTime16 back{};
  ParseFidoDate(f, back);
  EXPECT_EQ(back, dt);
}

}  // namespace
