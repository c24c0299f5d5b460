#pragma once
// Case conversion. Only the ASCII letters a..z and A..Z change; umlauts and the
// other letters of the code page pass through, as every stored key expects.
#include <cstdint>
#include <string>
#include <string_view>

namespace znstring {

std::string STUPCASE(std::string_view S);
char LOCASE(char Ch);
std::string STLOCASE(std::string_view S);
// Len copies of Ch.
std::string CHARSTR(char Ch, uint8_t Len);

}  // namespace znstring
