#include "shared/msgbase/fido_date.h"

#include <algorithm>
#include <string>

#include "support/znlib/znstring.h"

namespace {

constexpr const char* kMonthNames[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Characters `from`..`from + count - 1` (1-based) of the text, as far as they exist.
std::string Part(const std::string& text, size_t from, size_t count) {
  if (from - 1 >= text.size()) return std::string();
  return text.substr(from - 1, count);
}

void ConvertInto(const std::string& text, uint16_t& target) {
  uint16_t value = 0;
  if (znstring::STR2WORD(text, value)) target = value;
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
  std::copy_n(text.begin(), std::min(text.size(), field.size() - 1), field.begin());
}

void ParseFidoDate(const TFidoDateField& field, zndate::TDateTime16& dt) {
  const auto nul = std::find(field.begin(), field.end(), 0);
  const std::string text(field.begin(), nul);

  ConvertInto(Part(text, 1, 2), dt.Day);
  const std::string month = Part(text, 4, 3);
  for (uint16_t m = 0; m < 12; ++m) {
    if (month == kMonthNames[m]) dt.Month = m + 1;
  }
  uint16_t year = 0;
  if (znstring::STR2WORD(Part(text, 8, 2), year)) {
    if (year < 1900) year += 1900;
    if (year < 1980) year += 100;
    dt.Year = year;
  }
  ConvertInto(Part(text, 12, 2), dt.Hour);
  ConvertInto(Part(text, 15, 2), dt.Min);
  ConvertInto(Part(text, 18, 2), dt.Sec);
}
