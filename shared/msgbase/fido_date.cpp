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
