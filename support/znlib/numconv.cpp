#include "support/znlib/numconv.h"

#include <charconv>
#include <cstdio>

#include "support/znlib/padtrim.h"
#include "support/znlib/strcase.h"
#include "support/znlib/strlimit.h"

namespace znstring {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int HexDigitValue(char c) {
  if (IsDigit(c)) return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The one integer reader. Returns 0 on success, else the 1-based position of
// the character where reading failed (one past the end when the text stops
// too early).
size_t ReadInteger(std::string_view s, int32_t& value) {
  size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  bool hex = false;
  if (i < s.size() && s[i] == '$') {
    hex = true;
    ++i;
  }
  if (i >= s.size()) return s.size() + 1;
  int64_t magnitude = 0;
  for (; i < s.size(); ++i) {
    int digit = hex ? HexDigitValue(s[i]) : (IsDigit(s[i]) ? s[i] - '0' : -1);
    if (digit < 0) return i + 1;
    magnitude = magnitude * (hex ? 16 : 10) + digit;
    if (magnitude > 0x7FFFFFFF) return i + 1;
  }
  value = static_cast<int32_t>(negative ? -magnitude : magnitude);
  return 0;
}

std::string_view CutTrailingSpaces(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// Reads the whole text, storing the low bits into the target width.
template <typename T>
bool ReadWhole(std::string_view s, T& target) {
  int32_t v = 0;
  if (ReadInteger(CutTrailingSpaces(s), v) != 0) return false;
  target = static_cast<T>(v);
  return true;
}

// Reads the numeric prefix of a text: trailing non-digits are cut, and when
// the rest still fails, the part in front of the failing character is read.
template <typename T>
bool ReadPrefix(std::string_view s, T& target) {
  while (!s.empty() && !IsDigit(s.back())) s.remove_suffix(1);
  int32_t v = 0;
  size_t failedAt = ReadInteger(s, v);
  if (failedAt > 0) failedAt = ReadInteger(s.substr(0, failedAt - 1), v);
  if (failedAt > 0) return false;
  target = static_cast<T>(v);
  return true;
}

}  // namespace

bool STR2BYTE(std::string_view S, uint8_t& B) { return ReadPrefix(S, B); }
bool STR2INT(std::string_view S, int16_t& I) { return ReadPrefix(S, I); }
bool STR2WORD(std::string_view S, uint16_t& W) { return ReadWhole(S, W); }
bool STR2LONG(std::string_view S, int32_t& L) { return ReadWhole(S, L); }

int32_t STR2DWORD(std::string_view S) {
  int32_t v = 0;
  return ReadInteger(TRIM(S), v) == 0 ? v : 0;
}

bool STR2REAL(std::string_view S, double& R) {
  std::string_view s = CutTrailingSpaces(S);
  size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  // Accepted: digits, an optional fraction, an optional exponent; at least one
  // digit in front of the exponent.
  size_t start = i, mantissaDigits = 0;
  while (i < s.size() && IsDigit(s[i])) ++i, ++mantissaDigits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && IsDigit(s[i])) ++i, ++mantissaDigits;
  }
  if (mantissaDigits == 0) return false;
  if (i < s.size() && (s[i] == 'E' || s[i] == 'e')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    size_t exponentDigits = 0;
    while (i < s.size() && IsDigit(s[i])) ++i, ++exponentDigits;
    if (exponentDigits == 0) return false;
  }
  if (i != s.size()) return false;
  double value = 0;
  auto [end, ec] = std::from_chars(s.data() + start, s.data() + s.size(), value);
  if (ec != std::errc() || end != s.data() + s.size()) return false;
  R = negative ? -value : value;
  return true;
}

bool HEXSTR2LONG(std::string_view S, int32_t& L) {
  std::string s = STUPCASE(TRIM(S));
  uint32_t value = 0;
  bool ok = true;
  for (size_t distance = 0; distance < s.size(); ++distance) {
    int digit = HexDigitValue(s[s.size() - 1 - distance]);
    if (digit < 0) {
      ok = false;
      break;
    }
    // Digits beyond the eighth from the end fall out of the 32 bits.
    if (distance < 8) value += static_cast<uint32_t>(digit) << (4 * distance);
  }
  L = static_cast<int32_t>(value);
  return ok;
}

std::string LONG2STR(int32_t L) { return std::to_string(L); }

std::string REAL2STR(double R, uint8_t Width, uint8_t Places) {
  char buf[kMaxStringLength + 1];  // snprintf cuts a longer text, as the limit asks
  std::snprintf(buf, sizeof buf, "%*.*f", Width, Places, R);
  return buf;
}

}  // namespace znstring
