#pragma once
// The text form of the language file, "txrlng.cfg", one text per line:
//
//   ; a comment
//   1002="Schreibe"
//   3012="first line","second line"
//
// The number is everything before the first '='; the text is the quoted parts
// joined, each ',' between two of them giving a line break (CR LF). Anything
// else outside the quotes is ignored.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

constexpr int32_t kLanguageTextCount = 4000;
constexpr size_t kMaxLanguageTextLength = 255;

struct LanguageLine {
  int32_t Number = 0;  // 1..4000
  std::string Text;    // not empty, at most 255 characters
};

// The text a line defines, or nothing for comments, blank lines, lines whose
// number does not convert or lies outside 1..4000, and empty texts.
std::optional<LanguageLine> ParseLanguageLine(std::string_view line);
