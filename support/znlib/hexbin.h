#pragma once
// Hexadecimal, binary and flag texts of bytes, words and long integers.
#include <cstdint>
#include <string>
#include <string_view>

namespace znstring {

std::string HEXB(uint8_t B);   // "0F"
std::string HEXW(uint16_t W);  // "0A0F", high byte first
std::string HEXL(int32_t L);   // "12345678", high word first

// Bytes as two hex digits each, and back into bytes; the reverse is false
// for a text of odd length or with a character that is no hex digit (both
// cases are read).
std::string HEXBYTES(std::string_view bytes);
bool HEXBYTES2STR(std::string_view hex, std::string& bytes);
// HEXBYTES appended to out, for a caller building a long text.
void APPENDHEXBYTES(std::string_view bytes, std::string& out);

std::string BINARYB(uint8_t B);   // 8 digits, most significant bit first
std::string BINARYW(uint16_t W);  // 16 digits
std::string BINARYL(int32_t L);   // 32 digits

// Reads up to 8 binary digits, right-aligned: "11" is 3. Any character other
// than '1' counts as 0; characters beyond the eighth are ignored.
uint8_t STR2BIN(std::string_view S);

// Flags as stored in the option texts: bit 0 first, 'X' set, '-' clear.
std::string BYTEFLAG2STR(uint8_t B);
// The reverse; a short text is right-aligned first, so "XX" sets bits 6 and 7.
uint8_t STR2BYTEFLAG(std::string_view S);

}  // namespace znstring
