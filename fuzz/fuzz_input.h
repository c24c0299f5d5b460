#pragma once
// Splitting a fuzz input into the files of a message base.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace fuzzinput {

// The next `length` bytes of the input (fewer at its end).
inline std::string_view Take(std::string_view& rest, size_t length) {
  const std::string_view part = rest.substr(0, length);
  rest.remove_prefix(part.size());
  return part;
}

// A 16-bit little-endian length; 0 when the input is used up.
inline size_t TakeLength(std::string_view& rest) {
  const std::string_view two = Take(rest, 2);
  return two.size() < 2 ? 0 : static_cast<uint8_t>(two[0]) | static_cast<uint8_t>(two[1]) << 8;
}

}  // namespace fuzzinput
