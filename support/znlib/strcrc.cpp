#include "support/znlib/strcrc.h"

#include <algorithm>
#include <cstddef>

#include "support/znlib/crc32.h"

namespace znstring {

int32_t STRCRC(const std::string& S) {
  int32_t crc = -1;  // 0xFFFFFFFF
  // Upper-cased piece by piece, each piece summed in one call rather than
  // one call per character.
  uint8_t piece[64];
  for (size_t at = 0; at < S.size(); at += sizeof piece) {
    const size_t n = std::min(sizeof piece, S.size() - at);
    for (size_t i = 0; i < n; ++i) {
      unsigned char ch = static_cast<unsigned char>(S[at + i]);
      if (ch >= 'a' && ch <= 'z') ch = static_cast<unsigned char>(ch - 'a' + 'A');
      piece[i] = ch;
    }
    crc = crc32::JCRC32(piece, static_cast<uint16_t>(n), crc);
  }
  return crc;
}

}  // namespace znstring
