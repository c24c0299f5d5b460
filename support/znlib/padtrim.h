#pragma once
// Padding, centring and trimming. None of them shortens a text that is
// already long enough. The trimming functions take every character below
// 0x21 (space, tab and the other control characters) as blank.
#include <cstdint>
#include <string>
#include <string_view>

namespace znstring {

std::string PADCH(std::string_view S, char Ch, uint8_t Len);      // S, then Ch up to Len
std::string PAD(std::string_view S, uint8_t Len);
std::string LEFTPADCH(std::string_view S, char Ch, uint8_t Len);  // Ch up to Len, then S
std::string LEFTPAD(std::string_view S, uint8_t Len);
// S placed after (Width - length) div 2 copies of Ch, filled up to Width.
std::string CENTERCH(std::string_view S, char Ch, uint8_t Width);
std::string CENTER(std::string_view S, uint8_t Width);

std::string TRIMLEAD(std::string_view S);
std::string TRIMTRAIL(std::string_view S);
std::string TRIM(std::string_view S);

std::string TRIMLEADCHAR(std::string_view S, char Ch);
std::string TRIMTRAILCHAR(std::string_view S, char Ch);
std::string TRIMCHAR(std::string_view S, char Ch);

}  // namespace znstring
