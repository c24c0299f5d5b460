/*
 * Padding, centring and trimming helpers. Each one copies S into a new string and returns that
 * copy, leaving S as it is.
 */
#include "support/znlib/padtrim.h"

namespace znstring {
namespace {

// Cast to unsigned first, so bytes from 0x80 up, which are negative as a signed char, are not
// taken as blank.
bool IsBlank(char c) { return static_cast<unsigned char>(c) < 0x21; }

}  // namespace

std::string PADCH(std::string_view S, char Ch, uint8_t Len) {
  std::string r(S);
  // A text already Len or longer comes back whole, and a byte-sized Len caps the padding at 255.
  if (r.size() < Len) r.append(Len - r.size(), Ch);
  return r;
}

std::string PAD(std::string_view S, uint8_t Len) { return PADCH(S, ' ', Len); }

std::string LEFTPADCH(std::string_view S, char Ch, uint8_t Len) {
  if (S.size() >= Len) return std::string(S);
  return std::string(Len - S.size(), Ch).append(S);
}

std::string LEFTPAD(std::string_view S, uint8_t Len) { return LEFTPADCH(S, ' ', Len); }

std::string CENTERCH(std::string_view S, char Ch, uint8_t Width) {
  if (S.size() >= Width) return std::string(S);
  std::string r(Width, Ch);
  // The gap in front is rounded down, so "ab" in 5 gets one fill character before it and two
  // after.
  r.replace((Width - S.size()) / 2, S.size(), S);
  return r;
}

std::string CENTER(std::string_view S, uint8_t Width) { return CENTERCH(S, ' ', Width); }

std::string TRIMLEAD(std::string_view S) {
  size_t i = 0;
  while (i < S.size() && IsBlank(S[i])) ++i;
  return std::string(S.substr(i));
}

std::string TRIMTRAIL(std::string_view S) {
  size_t n = S.size();
  while (n > 0 && IsBlank(S[n - 1])) --n;
  return std::string(S.substr(0, n));
}

std::string TRIM(std::string_view S) {
  size_t n = S.size();
  while (n > 0 && IsBlank(S[n - 1])) --n;
  // Trailing blanks go first so the leading scan stops at n; an all-blank text ends with i equal
  // to n and yields an empty string.
  size_t i = 0;
  while (i < n && IsBlank(S[i])) ++i;
  return std::string(S.substr(i, n - i));
}

std::string TRIMLEADCHAR(std::string_view S, char Ch) {
  size_t i = 0;
  while (i < S.size() && S[i] == Ch) ++i;
  return std::string(S.substr(i));
}

std::string TRIMTRAILCHAR(std::string_view S, char Ch) {
  size_t n = S.size();
  while (n > 0 && S[n - 1] == Ch) --n;
  return std::string(S.substr(0, n));
}

// The trailing pass runs first, so "0000" is already empty when the leading pass starts.
std::string TRIMCHAR(std::string_view S, char Ch) { return TRIMLEADCHAR(TRIMTRAILCHAR(S, Ch), Ch); }

}  // namespace znstring
