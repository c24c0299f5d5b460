/*
 * Packs a date and time into one 32-bit value in the layout described in file_time.h, and unpacks
 * it again. Each field is masked to its bit width.
 */
#include "shared/fileio/file_time.h"

namespace fileutil {

int32_t PackFileTime(const zndate::TDateTime16& DT) {
  // The 7-bit mask keeps only years 1980 to 2107 in range; other years wrap.
  const uint32_t date = ((static_cast<uint32_t>(DT.Year - 1980) & 0x7F) << 9) |
                        ((DT.Month & 0x0Fu) << 5) | (DT.Day & 0x1Fu);
  // Seconds are halved, so odd seconds lose 1 on the way back: 59 unpacks as 58.
  const uint32_t time = ((DT.Hour & 0x1Fu) << 11) | ((DT.Min & 0x3Fu) << 5) | ((DT.Sec / 2) & 0x1Fu);
  return static_cast<int32_t>((date << 16) | time);
}

void UnpackFileTime(int32_t Packed, zndate::TDateTime16& DT) {
  const uint32_t p = static_cast<uint32_t>(Packed);
  DT.Year = static_cast<uint16_t>(1980 + ((p >> 25) & 0x7F));
  DT.Month = static_cast<uint16_t>((p >> 21) & 0x0F);
  DT.Day = static_cast<uint16_t>((p >> 16) & 0x1F);
  DT.Hour = static_cast<uint16_t>((p >> 11) & 0x1F);
  DT.Min = static_cast<uint16_t>((p >> 5) & 0x3F);
  DT.Sec = static_cast<uint16_t>((p & 0x1F) * 2);
}

}  // namespace fileutil
