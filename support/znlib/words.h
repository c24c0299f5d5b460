#pragma once
// Words of a text and word wrap.
//
// Word scanning: a delimiter separates words; behind it, further delimiters
// are skipped only while they are spaces. So a run of spaces or ", " is one
// separator, but ",," and " ," enclose an empty word. A delimiter at the very
// start or end opens no word.
#include <cstdint>
#include <string>
#include <string_view>

#include "support/znlib/charset.h"

namespace znstring {

uint8_t WORDCOUNT(std::string_view S, const CharSet& Delims);
// The N-th word (1-based), '' when there are fewer.
std::string EXTRACTWORD(uint8_t N, std::string_view S, const CharSet& Delims);

// Breaks InSt at the last space before Margin (hard break inside a word that
// has no space in front of it). OutSt receives the line, Overlap the rest
// without its leading spaces. With PadToMargin, OutSt is filled with spaces up
// to Margin.
void WORDWRAP(std::string_view InSt, std::string& OutSt, std::string& Overlap, uint8_t Margin,
              bool PadToMargin);

}  // namespace znstring
