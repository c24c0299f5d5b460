/*
 * Accepts a tag of 1 to kAreaTagSize bytes, each printable ASCII from 0x21 to 0x7E and none of the
 * listed refused characters.
 */
#include "shared/config/area_tag.h"

#include "shared/config/area_record.h"

bool IsAcceptableAreaTag(std::string_view tag) {
  if (tag.empty() || tag.size() > kAreaTagSize) return false;
  constexpr std::string_view kRefused = "[]\";=,/\\*?%";
  for (char c : tag) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x21 || byte > 0x7E) return false;
    if (kRefused.find(c) != std::string_view::npos) return false;
  }
  return true;
}
