#include "support/znlib/strcrc.h"

#include "support/znlib/crc32.h"

namespace znstring {

int32_t STRCRC(const std::string& S) {
  int32_t crc = -1;  // 0xFFFFFFFF
  for (unsigned char ch : S) {
    if (ch >= 'a' && ch <= 'z') ch = static_cast<unsigned char>(ch - 'a' + 'A');
    crc = crc32::UPDCRC32(ch, crc);
  }
  return crc;
}

}  // namespace znstring
