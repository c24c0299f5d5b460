/*
 * Fills the first numeric field of a mask with a number. ScanField reads the field's extent, fill,
 * currency, sign and point; FORM formats the absolute value with REAL2STR to the field's width,
 * checks that the leading blanks hold any floating minus and currency sign, and writes the result
 * right to left into the digit positions, so separators and text outside the field stay.
 */
#include "support/znlib/form.h"

#include <cmath>
#include <cstring>

#include "support/znlib/numconv.h"
#include "support/znlib/strlimit.h"

namespace znstring {
namespace {

bool IsFormChar(char c) { return c != '\0' && std::strchr("#@*$-+,.", c) != nullptr; }
bool IsDigitPosition(char c) { return c == '#' || c == '@' || c == '*' || c == '$'; }

// What the numeric field of a mask asks for.
struct Field {
  size_t start = 0, end = 0;  // [start, end) in the mask
  size_t decimalPoint = std::string::npos;
  char fill = ' ';
  bool currency = false;
  bool signPosition = false;
  size_t digitPositions = 0;
  size_t decimals = 0;
};

Field ScanField(const std::string& mask, size_t start) {
  Field f;
  f.start = f.end = start;
  // Spaces belong to the field and reset the fill to blank, so in "@@@ kg" the space behind the
  // digits gives blank fill.
  while (f.end < mask.size() && (IsFormChar(mask[f.end]) || mask[f.end] == ' ')) {
    switch (mask[f.end]) {
      case ' ': f.fill = ' '; break;
      case '*': f.fill = '*'; break;
      case '@': f.fill = '0'; break;
      case '$': f.currency = true; break;
      case '+':
      case '-': f.signPosition = true; break;
      case ',':
      case '.': f.decimalPoint = f.end; break;
    }
    ++f.end;
  }
  // Zero fill cancels the currency sign even when '$' came first, as in "$@@@".
  if (f.fill == '0') f.currency = false;
  for (size_t i = f.start; i < f.end; ++i) {
    if (!IsDigitPosition(mask[i])) continue;
    ++f.digitPositions;
    if (f.decimalPoint != std::string::npos && i > f.decimalPoint) ++f.decimals;
  }
  return f;
}

char SignCharacter(char position, bool negative) {
  if (negative) return '-';
  return position == '+' ? '+' : ' ';
}

}  // namespace

std::string FORM(std::string_view Mask, double R) {
  std::string out = LimitLength(std::string(Mask));
  size_t start = 0;
  while (start < out.size() && !IsFormChar(out[start])) ++start;
  if (start == out.size()) return out;
  const Field f = ScanField(out, start);

  const bool negative = R < 0;
  const bool floatingMinus = negative && !f.signPosition && f.fill == ' ';
  // One column more for the point that REAL2STR writes: "###,###.##" has 8 digit positions and 2
  // decimals, so width 9.
  const size_t width = f.digitPositions + (f.decimals > 0 ? 1 : 0);
  const size_t reserved = (floatingMinus ? 1 : 0) + (f.currency ? 1 : 0);

  // Both fit a byte: the mask is at most 255 characters.
  const std::string text = REAL2STR(std::fabs(R), static_cast<uint8_t>(width),
                                    static_cast<uint8_t>(f.decimals));
  size_t blanks = 0;
  while (blanks < text.size() && text[blanks] == ' ') ++blanks;

  // "###" with -123 gives the text "123", which has no blank left for the floating '-', so every
  // digit position becomes '*'.
  if (text.size() > width || blanks < reserved) {
    for (size_t i = f.start; i < f.end; ++i) {
      if (IsDigitPosition(out[i])) out[i] = '*';
      else if (out[i] == '+' || out[i] == '-') out[i] = SignCharacter(out[i], negative);
    }
    return out;
  }

  // Leading fill, then the floating sign and currency sign in front of the digits.
  const size_t fillCount = blanks - reserved;
  std::string number(fillCount, f.fill);
  if (floatingMinus) number += '-';
  if (f.currency) number += '$';
  number.append(text, blanks, std::string::npos);

  size_t remaining = number.size();  // characters not yet placed, taken from the right
  // With "###,###.##" and 12.5, number is "    12.50"; when the ',' is reached only the four fill
  // blanks remain, so it turns into fill.
  for (size_t i = f.end; i-- > f.start;) {
    char& c = out[i];
    if (IsDigitPosition(c)) {
      if (remaining > 0 && number[remaining - 1] == '.') --remaining;  // the mask keeps its own point
      c = remaining > 0 ? number[--remaining] : f.fill;
    } else if ((c == ',' || c == '.') && i < f.decimalPoint) {
      if (remaining <= fillCount) c = f.fill;  // a separator inside the leading fill
    } else if (c == '+' || c == '-') {
      c = SignCharacter(c, negative);
    }
  }
  return out;
}

}  // namespace znstring
