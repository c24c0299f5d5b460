/*
 * Maps the 13 problem codes to their keywords and back, and writes and reads lines of the error
 * file. Writing drops from the detail every byte that could end the line or its quotes. Reading
 * takes the first word as keyword, the second as address, and the text from the first quote to the
 * next quote (or the line end) as detail.
 */
#include "shared/engine/report/sayerr_line.h"

#include <array>

#include "support/znlib/znstring.h"

namespace {

// Indexed by code - 1, so the order must follow SayErrCode.
constexpr std::array<std::string_view, SayErrCode::Last> kKeywords{
    "PKTPWDERR",  "WRITELEVEL", "AREACREATE", "NOT-LINKED", "ECHOAKAERR",
    "SEND-DUPES", "AREAISDOWN", "MSGROUTING", "PKTORIGAKA", "PKTDESTAKA",
    "TXTNACHEOM", "AUTOPASSIV", "READONLY"};

bool IsLineBreaker(char c) {
  const auto byte = static_cast<unsigned char>(c);
  // Bytes from 0x80 up pass, so "Ärger" keeps its umlaut.
  return byte < 0x20 || byte == 0x7F || c == '"';
}

}  // namespace

std::string_view SayErrKeyword(int16_t code) {
  // Keeps the index in range: code 0 or 14 would read outside kKeywords.
  if (code < SayErrCode::First || code > SayErrCode::Last) return {};
  return kKeywords[code - 1];
}

int16_t SayErrCodeOf(std::string_view word) {
  const std::string upper = znstring::STUPCASE(word);
  for (size_t i = 0; i < kKeywords.size(); ++i)
    if (kKeywords[i] == upper) return static_cast<int16_t>(i + 1);
  return 0;
}

std::string SayErrLine(int16_t code, const TNodeAddr& addr, std::string_view detail) {
  std::string line = std::string(SayErrKeyword(code)) + " " + znstring::ADDRTOADDRSTR(addr);
  std::string clean;
  for (char c : detail)
    if (!IsLineBreaker(c)) clean += c;
  // A detail that is empty after cleaning leaves the quotes off: "\"\"" gives a line with no
  // detail.
  if (!clean.empty()) line += " \"" + clean + "\"";
  return line;
}

bool ParseSayErrLine(std::string_view line, SayErrEntry& entry) {
  const znstring::CharSet blank(" ");
  const std::string trimmed = znstring::TRIM(line);
  const int16_t code = SayErrCodeOf(znstring::EXTRACTWORD(1, trimmed, blank));
  if (code == 0) return false;
  entry.Code = code;
  // An unreadable address leaves NullAddr, as "READONLY nonsense" shows in the tests. The line
  // still counts as an entry.
  znstring::PARSEADDR(znstring::EXTRACTWORD(2, trimmed, blank), NullAddr, entry.Addr);
  entry.Detail.clear();
  const size_t open = trimmed.find('"');
  if (open != std::string::npos) {
    // Without a closing quote, the detail runs to the end of the trimmed line.
    const size_t close = trimmed.find('"', open + 1);
    entry.Detail = trimmed.substr(open + 1, close == std::string::npos ? std::string::npos
                                                                       : close - open - 1);
  }
  return true;
}
