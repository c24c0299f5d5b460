/*
 * Sorts a switch value into empty, on, off or invalid by matching it against the two word lists,
 * and builds the report for a value that matches neither.
 */
#include "shared/config/flag_value.h"

#include "support/znlib/znstring.h"

FlagValue ReadFlagValue(std::string_view value) {
  // Trimmed and lower-cased first, so " True " reads as on, while inner text stays and "1 ; an" is
  // invalid.
  const std::string word = znstring::STLOCASE(znstring::TRIM(std::string(value)));
  if (word.empty()) return FlagValue::Empty;
  for (const char* on : kSwitchOnWords)
    if (word == on) return FlagValue::On;
  for (const char* off : kSwitchOffWords)
    if (word == off) return FlagValue::Off;
  return FlagValue::Invalid;
}

std::string FlagValueSlip(const std::string& key, const std::string& value) {
  return key + "=" + value + " ist kein Schalterwert (erlaubt: 1 yes on true fuer ein, 0 no off false fuer aus)";
}
