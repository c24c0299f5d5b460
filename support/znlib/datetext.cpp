/*
 * Converts between day numbers, date texts and mask-formatted date-times. DATETOSTRING renders the
 * day, month and year from DATETODMY. DATESTRINGTODATE takes up to three digit groups with
 * NextDigitGroup and turns them into numbers with GroupValue. It then applies the century rule and
 * returns DMYTODATE's result unchanged. FORMATTEDDATE copies the mask and overwrites the first
 * match of each token, which FindToken finds regardless of case.
 */
#include "support/znlib/datetext.h"

#include <cstdio>

#include "support/znlib/datecache.h"
#include "support/znlib/daynumber.h"

namespace zndate {
namespace {

constexpr size_t kMaxFormattedLength = 20;

std::string Digits(unsigned value, int width) {
  char text[16];
  // The width only pads with zeros, and a wider value prints in full, so callers reduce the year
  // to two digits themselves.
  std::snprintf(text, sizeof text, "%0*u", width, value);
  return text;
}

bool IsDigit(char ch) { return ch >= '0' && ch <= '9'; }

// The next run of digits from pos on, skipping anything else before it.
bool NextDigitGroup(const std::string& s, size_t& pos, std::string& group) {
  while (pos < s.size() && !IsDigit(s[pos])) ++pos;
  // Only non-digits were left, so there is no further group and pos stays at the end.
  if (pos == s.size()) return false;
  const size_t start = pos;
  while (pos < s.size() && IsDigit(s[pos])) ++pos;
  group = s.substr(start, pos - start);
  return true;
}

// Value of a digit text; long texts stop at 9999, which no part of a valid
// date reaches, so they stay invalid instead of overflowing.
int16_t GroupValue(const std::string& digits) {
  int value = 0;
  for (char ch : digits) {
    value = value * 10 + (ch - '0');
    // For example, "99999" passes 9999 at its fifth digit and returns 9999.
    if (value > 9999) return 9999;
  }
  return static_cast<int16_t>(value);
}

// First position of an upper-case token in a mask written in any case.
size_t FindToken(const std::string& mask, const std::string& token) {
  auto upper = [](char ch) { return ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 'a' + 'A') : ch; };
  // A mask shorter than the token never enters the loop and gives npos; the token must already be
  // upper-case, since only the mask is converted.
  for (size_t i = 0; i + token.size() <= mask.size(); ++i) {
    size_t j = 0;
    while (j < token.size() && upper(mask[i + j]) == token[j]) ++j;
    if (j == token.size()) return i;
  }
  return std::string::npos;
}

}  // namespace

std::string DATETOSTRING(int32_t Date) {
  // Any negative day number counts as no date.
  if (Date < 0) return "  .  .  ";
  int16_t day = 0, month = 0, year = 0;
  DATETODMY(Date, day, month, year);
  return Digits(static_cast<unsigned>(day), 2) + "." + Digits(static_cast<unsigned>(month), 2) +
         "." + Digits(static_cast<unsigned>(year % 100), 2);
}

int32_t DATESTRINGTODATE(const std::string& S) {
  size_t pos = 0;
  std::string dayText, monthText, yearText;
  const bool hasDay = NextDigitGroup(S, pos, dayText);
  const bool hasMonth = hasDay && NextDigitGroup(S, pos, monthText);
  if (hasMonth) NextDigitGroup(S, pos, yearText);

  // A single group of six or more digits is read as packed. For example, "131226999" gives day 13,
  // month 12 and year "2699" (digits 5 to 8). A five-digit group stays a day with no month.
  if (hasDay && !hasMonth && dayText.size() > 5) {  // packed "ddmmyy" or "ddmmyyyy"
    yearText = dayText.substr(4, 4);
    monthText = dayText.substr(2, 2);
    dayText = dayText.substr(0, 2);
  }

  const int16_t day = GroupValue(dayText);
  const int16_t month = GroupValue(monthText);
  int16_t year = GroupValue(yearText);
  // A year of 0, whether missing or written as "00" or "0000", takes the year of loading, but only
  // when day and month are present.
  if (day != 0 && month != 0 && year == 0) year = static_cast<int16_t>(CurrentYear());
  // Two-digit years: 80..99 are this century's past, 00..79 the next one's.
  if (year < 100) year += 1900;
  // Traces: "79" becomes 1979 and then 2079; "1979" also becomes 2079; "80" stays 1980; "1900"
  // becomes 2000.
  if (year < 1980) year += 100;
  return DMYTODATE(day, month, year);
}

std::string FORMATTEDDATE(const TDateTime16& DT, const std::string& Mask) {
  static const char* const kMonthNames[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  // Fields are written only inside this copy of at most 20 characters, so a token near the end is
  // cut. For example, YYYY at position 18 leaves "20".
  std::string result = Mask.substr(0, kMaxFormattedLength);
  // When YYYY is present, the YY entry matches at the same position and writes four digits.
  const bool fourDigitYear = FindToken(Mask, "YYYY") != std::string::npos;
  const std::string monthName =
      DT.Month >= 1 && DT.Month <= 12 ? kMonthNames[DT.Month - 1] : "???";

  const struct {
    const char* token;
    std::string text;
  } fields[] = {
      {"DD", Digits(DT.Day, 2)},
      {"YY", fourDigitYear ? Digits(DT.Year, 4) : Digits(DT.Year % 100, 2)},
      {"MM", Digits(DT.Month, 2)},
      {"HH", Digits(DT.Hour, 2)},
      {"SS", Digits(DT.Sec, 2)},
      {"II", Digits(DT.Min, 2)},
      {"NNN", monthName},
  };
  for (const auto& field : fields) {
    const size_t at = FindToken(Mask, field.token);
    if (at == std::string::npos) continue;
    for (size_t k = 0; k < field.text.size() && at + k < result.size(); ++k)
      result[at + k] = field.text[k];
  }
  return result;
}

}  // namespace zndate
