/*
 * Converts bytes, words and 32-bit values to and from hexadecimal, binary and flag texts. The hex
 * functions share one digit table, the binary ones go through Binary, and the two readers trim and
 * left-pad their input to eight characters before reading it position by position.
 */
#include "support/znlib/hexbin.h"

#include "support/znlib/padtrim.h"

namespace znstring {
namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

std::string Binary(uint32_t value, int bits) {
  std::string r;
  for (int bit = bits - 1; bit >= 0; --bit) r.push_back(((value >> bit) & 1) ? '1' : '0');
  return r;
}

}  // namespace

std::string HEXB(uint8_t B) { return {kHexDigits[B >> 4], kHexDigits[B & 0x0F]}; }

std::string HEXW(uint16_t W) { return HEXB(static_cast<uint8_t>(W >> 8)) + HEXB(static_cast<uint8_t>(W)); }

std::string HEXL(int32_t L) {
  std::string hex(8, '0');
  uint32_t u = static_cast<uint32_t>(L);
  // The low nibble goes into the next digit from the right; the unsigned copy shifts in zeros, so
  // -1 gives "FFFFFFFF".
  for (auto digit = hex.rbegin(); digit != hex.rend(); ++digit, u >>= 4) *digit = kHexDigits[u & 0x0F];
  return hex;
}

void APPENDHEXBYTES(std::string_view bytes, std::string& out) {
  for (const unsigned char c : bytes) {
    out += kHexDigits[c >> 4];
    out += kHexDigits[c & 0x0F];
  }
}

std::string HEXBYTES(std::string_view bytes) {
  std::string hex;
  hex.reserve(2 * bytes.size());
  APPENDHEXBYTES(bytes, hex);
  return hex;
}

bool HEXBYTES2STR(std::string_view hex, std::string& bytes) {
  const auto digit = [](char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  // bytes is emptied first, so after a false result it holds only the pairs decoded before the
  // unreadable one.
  bytes.clear();
  if (hex.size() % 2 != 0) return false;
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    const int high = digit(hex[i]), low = digit(hex[i + 1]);
    if (high < 0 || low < 0) return false;
    bytes += static_cast<char>(high << 4 | low);
  }
  return true;
}

std::string BINARYB(uint8_t B) { return Binary(B, 8); }
std::string BINARYW(uint16_t W) { return Binary(W, 16); }
std::string BINARYL(int32_t L) { return Binary(static_cast<uint32_t>(L), 32); }

uint8_t STR2BIN(std::string_view S) {
  // Left padding right-aligns a short text: "11" becomes "00000011", which is 3; a longer text
  // keeps only its first eight characters.
  std::string digits = LEFTPADCH(TRIM(S), '0', 8);
  uint8_t value = 0;
  for (int i = 0; i < 8; ++i)
    if (digits[i] == '1') value |= static_cast<uint8_t>(0x80 >> i);
  return value;
}

std::string BYTEFLAG2STR(uint8_t B) {
  std::string r;
  for (int bit = 0; bit < 8; ++bit) r.push_back(((B >> bit) & 1) ? 'X' : '-');
  return r;
}

uint8_t STR2BYTEFLAG(std::string_view S) {
  std::string flags = LEFTPADCH(TRIM(S), '-', 8);
  uint8_t value = 0;
  for (int i = 0; i < 8; ++i)
    if (flags[i] == 'X' || flags[i] == 'x') value |= static_cast<uint8_t>(1 << i);
  return value;
}

}  // namespace znstring
