#include "support/znlib/nodeaddr.h"

#include <charconv>
#include <iterator>

#include "support/znlib/numconv.h"
#include "support/znlib/padtrim.h"
#include "support/znlib/strcase.h"
#include "support/znlib/words.h"

void WriteNodeAddr(bytes::Writer& w, const TNodeAddr& A) {
  w.u16(A.Zone);
  w.u16(A.Net);
  w.u16(A.Node);
  w.u16(A.Point);
}

TNodeAddr ReadNodeAddr(bytes::Reader& r) {
  TNodeAddr A;
  A.Zone = r.u16();
  A.Net = r.u16();
  A.Node = r.u16();
  A.Point = r.u16();
  return A;
}

namespace znstring {
namespace {

// Splits s at the first `mark`: returns the trimmed text in front of it and
// leaves the text behind it in s. False (s unchanged) when there is no mark.
bool TakePartBefore(std::string& s, char mark, std::string& part) {
  size_t at = s.find(mark);
  if (at == std::string::npos) return false;
  part = TRIM(std::string_view(s).substr(0, at));
  s.erase(0, at + 1);
  return true;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::string ADDRTOADDRSTR(const TNodeAddr& A) {
  // Put together in place, without a string per part: the longest,
  // "65535:65535/65535.65535", has 23 characters.
  char text[24];
  char* out = std::to_chars(text, std::end(text), A.Zone).ptr;
  *out++ = ':';
  out = std::to_chars(out, std::end(text), A.Net).ptr;
  *out++ = '/';
  out = std::to_chars(out, std::end(text), A.Node).ptr;
  if (A.Point != 0) {
    *out++ = '.';
    out = std::to_chars(out, std::end(text), A.Point).ptr;
  }
  return std::string(text, out);
}

bool SAMEADDR(TNodeAddr A, TNodeAddr B) { return A == B; }

bool PARSEADDR(std::string_view S, TNodeAddr Default, TNodeAddr& A) {
  std::string s = EXTRACTWORD(1, TRIM(STUPCASE(S)), CharSet(" ,;@"));
  bool ok = true;
  std::string part;

  if (TakePartBefore(s, ':', part))
    ok &= STR2WORD(part, A.Zone);
  else
    A.Zone = Default.Zone;

  if (TakePartBefore(s, '/', part))
    ok &= STR2WORD(part, A.Net);
  else
    A.Net = Default.Net;

  A.Point = 0;
  size_t dot = s.find('.');
  if (dot != std::string::npos) {
    // An unreadable point is taken as no point, not as an error.
    if (!STR2WORD(TRIM(std::string_view(s).substr(dot + 1)), A.Point)) A.Point = 0;
    s.erase(dot);
  }

  std::string node = TRIM(s);
  if (node.empty())
    A.Node = Default.Node;
  else
    ok &= STR2WORD(node, A.Node);
  return ok;
}

bool ADDRSTRTOADDR(std::string_view S, TNodeAddr& A) {
  std::string s = TRIM(S);
  s = s.substr(0, s.find(' '));
  s = s.substr(0, s.find('@'));

  std::string zone, net, node, point;
  bool dotSeen = false;
  size_t i = 0;
  do {
    std::string run;
    for (; i < s.size() && IsDigit(s[i]); ++i)
      if (run.size() < 5) run += s[i];
    char at = i < s.size() ? s[i] : '\0';
    if (at == ':') {
      zone = run;
    } else if (at == '/') {
      net = run;
    } else if (dotSeen) {
      point = run;
    } else if (at == '.' || i >= s.size()) {
      node = run;
      if (at == '.') dotSeen = true;
    }
    ++i;
  } while (i < s.size() && static_cast<unsigned char>(s[i]) < ':');

  // The runs hold at most five digits, so they always convert; the low 16
  // bits are stored.
  if (!zone.empty()) STR2WORD(zone, A.Zone);
  if (!net.empty()) STR2WORD(net, A.Net);
  if (!node.empty()) STR2WORD(node, A.Node);
  if (!point.empty()) STR2WORD(point, A.Point);
  return true;
}

}  // namespace znstring

namespace {

using znstring::IsDigit;

// One to five digits of a value below 65536.
bool FullNumber(std::string_view text, uint16_t& value) {
  if (text.empty() || text.size() > 5) return false;
  uint32_t n = 0;
  for (char c : text) {
    if (!IsDigit(c)) return false;
    n = n * 10 + static_cast<uint32_t>(c - '0');
  }
  if (n > 0xFFFF) return false;
  value = static_cast<uint16_t>(n);
  return true;
}

}  // namespace

bool ParseFullAddress(std::string_view Text, TNodeAddr& Addr) {
  std::string text = znstring::TRIM(Text);
  text = text.substr(0, text.find('@'));
  const size_t colon = text.find(':');
  const size_t slash = text.find('/');
  if (colon == std::string::npos || slash == std::string::npos || slash < colon) return false;
  const size_t dot = text.find('.', slash);
  const std::string_view all(text);
  TNodeAddr parsed;
  if (!FullNumber(all.substr(0, colon), parsed.Zone) || parsed.Zone == 0 ||
      !FullNumber(all.substr(colon + 1, slash - colon - 1), parsed.Net) ||
      !FullNumber(all.substr(slash + 1, dot == std::string::npos ? std::string::npos : dot - slash - 1),
                  parsed.Node))
    return false;
  if (dot != std::string::npos && !FullNumber(all.substr(dot + 1), parsed.Point)) return false;
  Addr = parsed;
  return true;
}
