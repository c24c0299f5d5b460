/*
 * ASCII-only case conversion: each function copies its input and changes only a..z or A..Z,
 * leaving every other byte as it is.
 */
#include "support/znlib/strcase.h"

namespace znstring {

std::string STUPCASE(std::string_view S) {
  std::string r(S);
  for (char& c : r)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return r;
}

char LOCASE(char Ch) { return (Ch >= 'A' && Ch <= 'Z') ? static_cast<char>(Ch - 'A' + 'a') : Ch; }

std::string STLOCASE(std::string_view S) {
  std::string r(S);
  for (char& c : r) c = LOCASE(c);
  return r;
}

std::string CHARSTR(char Ch, uint8_t Len) { return std::string(Len, Ch); }

}  // namespace znstring
