#pragma once
// Reading the brace commands of the help source, for the compiler and the
// topic layout alike: a position in the source and the few steps both take.
#include <cstddef>
#include <string>

inline constexpr char kHelpSeparator = '\xB3';  // between arguments

struct THelpSourceCursor {
  const std::string& s;
  size_t pos = 0;

  char Peek() const { return pos < s.size() ? s[pos] : '\0'; }
  bool AtEnd() const { return pos >= s.size(); }
  void SkipBlanks() {
    while (Peek() == ' ') ++pos;
  }
  // To the '}' that ends the command (not past it).
  void SkipToBrace() {
    while (pos < s.size() && s[pos] != '}') ++pos;
  }
  // The text up to '}' or the separator.
  std::string Word() {
    const size_t start = pos;
    while (pos < s.size() && s[pos] != '}' && s[pos] != kHelpSeparator) ++pos;
    return s.substr(start, pos - start);
  }
  // A decimal number between blanks; -1 when there is none. Numbers stay
  // at most 1000000, so a long run of digits cannot overflow.
  long Number() {
    SkipBlanks();
    long n = -1;
    while (Peek() >= '0' && Peek() <= '9') {
      n = (n < 0 ? 0 : n) * 10 + (Peek() - '0');
      if (n > 1000000) n = 1000000;
      ++pos;
    }
    SkipBlanks();
    return n;
  }
};
