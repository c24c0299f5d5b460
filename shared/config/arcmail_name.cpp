/*
 * Builds ARCmail bundle names, steps a name to the next candidate and recognises bundle
 * extensions. The ARCmail 0.60 form is the 16-bit differences of net and node (or the point
 * number) as hexadecimal. The other form packs a kind letter, the day or month, the node or point,
 * the net and the zone into 17 characters and shortens them to 8 by dropping zeros. In both forms
 * the extension is the weekday code (always "MO" with FillArcmail) and a digit.
 */
#include "shared/config/arcmail_name.h"

#include "support/znlib/znstring.h"

namespace {

// Four upper-case hex digits, as the tests show with "000D".
std::string Hex4(uint16_t value) { return znstring::HEXW(value); }

// The long form is 17 characters; it is shortened by dropping zeros, which
// carry the least information, and cut to the 8 characters of a name.
std::string ShortenToEight(std::string name) {
  // Pairs of zeros go first while more than 9 characters remain, then single zeros while more than
  // 8 remain: "6000D000500F00002" loses pairs to "60D05F002", then one zero to "6D05F002".
  for (size_t at; name.size() > 9 && (at = name.find("00")) != std::string::npos;)
    name.erase(at, 2);
  for (size_t at; name.size() > 8 && (at = name.find('0')) != std::string::npos;)
    name.erase(at, 1);
  // A name that still has more than 8 characters after the zero rules is cut at the right.
  if (name.size() > 8) name.resize(8);
  return name;
}

char StepNameChar(char c) {
  // Steps cyclically through '0'..'9' and 'A'..'Z': '9' becomes 'A', and 'Z' or any other
  // character becomes '0'.
  if (c >= '0' && c < '9') return static_cast<char>(c + 1);
  if (c == '9') return 'A';
  if (c >= 'A' && c < 'Z') return static_cast<char>(c + 1);
  return '0';
}

}  // namespace

std::string MakeArcmailName(const ArcmailNameInput& in) {
  std::string base;
  if (in.Arcmail060) {
    // The subtraction wraps at 16 bits: UseAka net 240 and link net 241 give FFFF.
    base = Hex4(static_cast<uint16_t>(in.UseAka.Net - in.Address.Net));
    base += in.Address.Point != 0 ? Hex4(in.Address.Point)
                                  : Hex4(static_cast<uint16_t>(in.UseAka.Node - in.Address.Node));
  } else {
    bool isPoint = in.Address.Point != 0;
    // The kind character is "1" for a point, "B" for node 0 and "6" for any other node.
    base = isPoint ? "1" : (in.Address.Node == 0 ? "B" : "6");
    base += Hex4(in.FillArcmail ? in.Month : in.Day);
    base += Hex4(isPoint ? in.Address.Point : in.Address.Node);
    base += Hex4(in.Address.Net);
    base += Hex4(in.Address.Zone);
    base = ShortenToEight(base);
  }
  // With FillArcmail the code is always Monday's; otherwise Weekday is taken modulo 7, so it
  // cannot index past the table.
  std::string ext = in.FillArcmail ? "MO" : ArcmailWeekdayCodes[in.Weekday % 7];
  return base + "." + ext + "0";
}

bool StepArcmailName(std::string& name, int& stepped) {
  size_t dot = name.rfind('.');
  // Requires a non-empty base and exactly three characters after the last dot.
  if (dot == std::string::npos || dot == 0 || name.size() != dot + 4) return false;
  char& digit = name.back();
  if (digit >= '0' && digit < '9') {
    ++digit;
    return true;
  }
  // Each base character is stepped once only, from the right; once stepped equals the base length,
  // every candidate is used. From "6D05F002.MO9" with stepped 0 this step gives "6D05F003.MO0" and
  // stepped 1.
  if (stepped >= static_cast<int>(dot)) return false;
  ++stepped;
  char& c = name[dot - static_cast<size_t>(stepped)];
  c = StepNameChar(c);
  digit = '0';
  return true;
}

bool IsArcmailName(std::string_view name) {
  size_t slash = name.find_last_of("/\\:");
  if (slash != std::string_view::npos) name.remove_prefix(slash + 1);
  size_t dot = name.rfind('.');
  // At least three characters after the dot are needed; only the first three are checked, so
  // "x.MOX1" passes.
  if (dot == std::string_view::npos || name.size() - dot - 1 < 3) return false;
  std::string ext = znstring::STUPCASE(name.substr(dot + 1, 3));
  bool weekday = false;
  for (const char* code : ArcmailWeekdayCodes)
    if (ext.compare(0, 2, code) == 0) weekday = true;
  // ext is upper case, so a lower-case last letter passes as well.
  char last = ext[2];
  return weekday && ((last >= '0' && last <= '9') || (last >= 'A' && last <= 'Z'));
}
