/*
 * Converts between TDateTime16 and the 20-byte Fido date field. Each direction first tries a
 * direct path for the usual "DD NNN YY  HH:II:SS" form. Formatting falls back to zndate's general
 * formatter when a part would not fit two digits. Parsing falls back to reading each part at its
 * fixed position and leaves unconvertible parts as they were.
 */
#include "shared/msgbase/fido_date.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "support/znlib/znstring.h"

namespace {

constexpr const char* kMonthNames[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Characters `from`..`from + count - 1` (1-based) of the text, as far as they exist.
std::string Part(const std::string& text, size_t from, size_t count) {
  // from is 1-based. When from - 1 is at or past the end, the result is empty. substr cuts count
  // short at the end of the text.
  if (from - 1 >= text.size()) return std::string();
  return text.substr(from - 1, count);
}

void ConvertInto(const std::string& text, uint16_t& target) {
  uint16_t value = 0;
  // Target is changed only when the conversion succeeds, which keeps the caller's preset.
  if (znstring::STR2WORD(text, value)) target = value;
}

// The date as nearly every program writes it, "DD NNN YY  HH:II:SS", read
// directly, as the general reading would; false for anything else. A scan
// reads one per message.
bool ParseUsualFidoDate(const TFidoDateField& field, zndate::TDateTime16& dt) {
  auto digit = [&field](size_t at) { return field[at] >= '0' && field[at] <= '9'; };
  for (size_t at : {0, 1, 7, 8, 11, 12, 14, 15, 17, 18})
    if (!digit(at)) return false;
  // Blanks at 2, 6, 9 and 10, colons at 13 and 16, and the NUL at 19 must all be in place.
  if (field[2] != ' ' || field[6] != ' ' || field[9] != ' ' || field[10] != ' ' || field[13] != ':' ||
      field[16] != ':' || field[19] != 0)
    return false;
  const auto month = std::find_if(std::begin(kMonthNames), std::end(kMonthNames),
                                  [&field](const char* name) { return std::equal(name, name + 3, &field[3]); });
  if (month == std::end(kMonthNames)) return false;
  auto two = [&field](size_t at) { return static_cast<uint16_t>((field[at] - '0') * 10 + (field[at + 1] - '0')); };
  dt.Day = two(0);
  dt.Month = static_cast<uint16_t>(month - std::begin(kMonthNames) + 1);
  const uint16_t year = static_cast<uint16_t>(two(7) + 1900);
  // A year below 80 belongs to the 2000s: "99" gives 1999, and "05" gives 1905 and then 2005.
  dt.Year = year < 1980 ? static_cast<uint16_t>(year + 100) : year;
  dt.Hour = two(11);
  dt.Min = two(14);
  dt.Sec = two(17);
  return true;
}

}  // namespace

void FormatFidoDate(const zndate::TDateTime16& dt, TFidoDateField& field) {
  // Every packed message carries one: the usual date is written directly,
  // anything odd goes through the general formatter.
  if (dt.Month >= 1 && dt.Month <= 12 && dt.Day < 100 && dt.Hour < 100 && dt.Min < 100 &&
      dt.Sec < 100) {
    field.fill(0);
    auto two = [&field](size_t at, unsigned value) {
      field[at] = static_cast<uint8_t>('0' + value / 10);
      field[at + 1] = static_cast<uint8_t>('0' + value % 10);
    };
    const char* month = kMonthNames[dt.Month - 1];
    two(0, dt.Day);
    field[2] = ' ';
    std::copy_n(month, 3, field.begin() + 3);
    field[6] = ' ';
    // Only the last two digits are written: 2031 gives "31".
    two(7, dt.Year % 100u);
    field[9] = ' ';
    field[10] = ' ';
    two(11, dt.Hour);
    field[13] = ':';
    two(14, dt.Min);
    field[16] = ':';
    two(17, dt.Sec);
    return;
  }
  const std::string text = zndate::FORMATTEDDATE(dt, "DD NNN YY  HH:II:SS");
  field.fill(0);
  // At most 19 characters are copied, so byte 19 stays NUL after the fill.
  std::copy_n(text.begin(), std::min(text.size(), field.size() - 1), field.begin());
}

void ParseFidoDate(const TFidoDateField& field, zndate::TDateTime16& dt) {
  if (ParseUsualFidoDate(field, dt)) return;
  // The text ends at the first NUL, or takes all 20 bytes if there is none.
  const auto nul = std::find(field.begin(), field.end(), 0);
  const std::string text(field.begin(), nul);

  ConvertInto(Part(text, 1, 2), dt.Day);
  const std::string month = Part(text, 4, 3);
  for (uint16_t m = 0; m < 12; ++m) {
    // A month name that matches nothing leaves dt.Month unchanged.
    if (month == kMonthNames[m]) dt.Month = m + 1;
  }
  uint16_t year = 0;
  if (znstring::STR2WORD(Part(text, 8, 2), year)) {
    // A two-digit year is always below 1900 and gets 1900 added. Then the same below-1980 rule as
    // the direct path applies.
    if (year < 1900) year += 1900;
    if (year < 1980) year += 100;
    dt.Year = year;
  }
  ConvertInto(Part(text, 12, 2), dt.Hour);
  ConvertInto(Part(text, 15, 2), dt.Min);
  ConvertInto(Part(text, 18, 2), dt.Sec);
}
