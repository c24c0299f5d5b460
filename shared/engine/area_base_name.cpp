/*
 * Turns an area tag into base file names: NewAreaStem keeps up to eight upper-case letters and
 * digits of the tag, or else hexadecimal time and area count. AreaBaseNameTry gives the stem, then
 * a four-character prefix with the attempt, then time with board plus attempt.
 */
#include "shared/engine/area_base_name.h"

#include "support/znlib/hexbin.h"
#include "support/znlib/strcase.h"

namespace {

constexpr size_t kStemLength = 8;

// The low 16 bits as four upper-case hex digits.
std::string Hex4(uint32_t v) { return znstring::HEXW(static_cast<uint16_t>(v)); }

}  // namespace

std::string NewAreaStem(const std::string& tag, uint32_t secondsOfDay, uint32_t areaCount) {
  std::string stem;
  for (const char u : znstring::STUPCASE(tag)) {
    // Only ASCII letters and digits are kept, so bytes above 127 and punctuation drop out.
    if ((u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9')) stem += u;
    if (stem.size() == kStemLength) break;
  }
  if (stem.empty()) stem = Hex4(secondsOfDay) + Hex4(areaCount);
  return stem;
}

std::string AreaBaseNameTry(const std::string& stem, int attempt, uint32_t secondsOfDay,
                            uint32_t boardNr) {
  // For example 3600 seconds and board 9 at attempt 16 give "0E10" and "0019", i.e. "0E100019".
  if (attempt >= 16) return Hex4(secondsOfDay) + Hex4(boardNr + attempt);
  if (attempt >= 1) return stem.substr(0, 4) + Hex4(attempt);
  return stem;
}
