#pragma once
#include <cstdint>

namespace zndate {

// A local date and time as six 16-bit words (12 bytes in stored records).
struct TDateTime16 {
  uint16_t Year = 0;   // four digits
  uint16_t Month = 0;  // 1..12
  uint16_t Day = 0;    // 1..31
  uint16_t Hour = 0;
  uint16_t Min = 0;
  uint16_t Sec = 0;

  bool operator==(const TDateTime16&) const = default;
};

}  // namespace zndate
