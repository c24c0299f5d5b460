/*
 * Converts between std::string and zero-terminated texts in fixed byte buffers. AZ2STR reads a
 * buffer, STR2AZ writes one with truncation, and PAZ terminates a string in place.
 */
#include "support/znlib/azstring.h"

#include <cstring>

#include "support/znlib/strlimit.h"

namespace znstring {

std::string AZ2STR(const void* Buf, uint8_t Len) {
  const char* p = static_cast<const char*>(Buf);
  const void* nul = std::memchr(p, 0, Len);
  return std::string(p, nul ? static_cast<const char*>(nul) - p : Len);
}

void STR2AZ(std::string_view S, uint8_t MaxLen, void* Buf) {
  if (MaxLen == 0) return;
  // With MaxLen 4, "ABCDE" copies 3 bytes and the zero goes into byte 3.
  size_t n = S.size() < MaxLen ? S.size() : MaxLen - 1u;
  char* p = static_cast<char*>(Buf);
  std::memcpy(p, S.data(), n);
  p[n] = '\0';
}

char* PAZ(std::string& S) {
  if (S.size() >= kMaxStringLength) {
    S.resize(kMaxStringLength);
    S[kMaxStringLength - 1] = '\0';
  }
  return S.data();  // std::string keeps a zero byte behind its text
}

}  // namespace znstring
