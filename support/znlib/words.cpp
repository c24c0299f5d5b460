#include "support/znlib/words.h"

namespace znstring {
namespace {

// Steps past the separator at i: the delimiter itself, then further
// delimiters only while they are spaces.
size_t SkipSeparator(std::string_view s, size_t i, const CharSet& delims) {
  ++i;
  while (i < s.size() && s[i] == ' ' && delims.contains(' ')) ++i;
  return i;
}

size_t WordEnd(std::string_view s, size_t i, const CharSet& delims) {
  while (i < s.size() && !delims.contains(s[i])) ++i;
  return i;
}

}  // namespace

uint8_t WORDCOUNT(std::string_view S, const CharSet& Delims) {
  unsigned count = 0;
  size_t i = 0;
  while (i < S.size()) {
    if (Delims.contains(S[i])) i = SkipSeparator(S, i, Delims);
    if (i < S.size()) {
      ++count;
      i = WordEnd(S, i, Delims);
    }
  }
  return static_cast<uint8_t>(count);
}

std::string EXTRACTWORD(uint8_t N, std::string_view S, const CharSet& Delims) {
  unsigned count = 0;
  size_t i = 0;
  while (i < S.size() && count < N) {
    if (Delims.contains(S[i])) i = SkipSeparator(S, i, Delims);
    if (i < S.size()) {
      ++count;
      size_t end = WordEnd(S, i, Delims);
      if (count == N) return std::string(S.substr(i, end - i));
      i = end;
    }
  }
  return "";
}

void WORDWRAP(std::string_view InSt, std::string& OutSt, std::string& Overlap, uint8_t Margin,
              bool PadToMargin) {
  const std::string in(InSt);  // OutSt or Overlap may be the caller's InSt
  // Positions are 1-based below: at(p) is the character at position p.
  auto at = [&](size_t p) { return in[p - 1]; };
  const size_t len = in.size();
  size_t b = len;
  if (len > Margin) {
    b = Margin;
    while (b < len && (b == 0 || at(b) != ' ')) ++b;  // right to the first space
    while (b > 0 && at(b) == ' ') --b;                // left over the spaces
    if (b > Margin) {
      // The word runs past the margin: break in front of it.
      while (b > 0 && at(b) != ' ') --b;
      if (b == 0) {
        b = Margin;  // no space in front: hard break inside the word
      } else {
        while (b > 0 && at(b) == ' ') --b;
      }
    }
  }
  size_t rest = b;
  while (rest < len && in[rest] == ' ') ++rest;
  OutSt = in.substr(0, b);
  Overlap = in.substr(rest);
  if (PadToMargin && OutSt.size() < Margin) OutSt.append(Margin - OutSt.size(), ' ');
}

}  // namespace znstring
