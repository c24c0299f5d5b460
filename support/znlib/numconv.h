#pragma once
// Conversion between numbers and text.
//
// Every text-to-integer conversion goes through one reader: leading blanks
// skipped, an optional sign, then decimal digits or '$' and hex digits. An
// empty text, a stray character or a magnitude beyond 31 bits is an error at
// that character. The value is stored into the target width without a range
// check (its low bits), so "70000" read as a Word is 4464 and "-1" is 65535.
// A target is written only when the function returns true, unless noted.
#include <cstdint>
#include <string>
#include <string_view>

namespace znstring {

// Trailing non-digits are cut off; when the conversion then fails, the numeric
// prefix in front of the bad character is taken ("12abc34" gives 12).
bool STR2BYTE(std::string_view S, uint8_t& B);
bool STR2INT(std::string_view S, int16_t& I);
// Trailing spaces are cut off; the whole rest must convert.
bool STR2WORD(std::string_view S, uint16_t& W);
bool STR2LONG(std::string_view S, int32_t& L);
// Trimmed and converted; 0 when the text does not convert.
int32_t STR2DWORD(std::string_view S);
// Trailing spaces cut off; the rest must be a decimal floating-point number.
bool STR2REAL(std::string_view S, double& R);
// Reads hex digits from the end; at the first other character it stops and
// returns false. L always receives the value of the digits read so far, so
// "1G2" gives 2 and false. An empty text is 0 and true.
bool HEXSTR2LONG(std::string_view S, int32_t& L);

std::string LONG2STR(int32_t L);
// Fixed-point text with Places decimals, right-aligned in Width characters;
// a wider number is not cut.
std::string REAL2STR(double R, uint8_t Width, uint8_t Places);

}  // namespace znstring
