#pragma once
// Zero-terminated strings in fixed buffers, as other programs' records hold them.
#include <cstdint>
#include <string>
#include <string_view>

namespace znstring {

// Len bytes of Buf, cut before the first zero byte.
std::string AZ2STR(const void* Buf, uint8_t Len);
// S and a zero byte into Buf, MaxLen bytes at most: a text of MaxLen or more
// characters is cut to MaxLen-1. MaxLen 0 writes nothing.
void STR2AZ(std::string_view S, uint8_t MaxLen, void* Buf);
// Makes S usable as a zero-terminated text in place and returns its first
// character. A text of 255 characters or more loses its last (255th) character
// to the zero byte, as the length-byte form has no room behind it.
char* PAZ(std::string& S);

}  // namespace znstring
