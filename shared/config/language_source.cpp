/*
 * Turns one line of the text form of the language file into a number and its text.
 * ParseLanguageLine trims the line, skips comments and lines without '=', converts the number
 * before the '=' and checks its range, then hands the rest to JoinQuotedParts.
 */
#include "shared/config/language_source.h"

#include "support/znlib/znstring.h"

namespace {

// Only the first ten characters before '=' are converted: "00000000001" is cut to "0000000000",
// which gives 0 and is rejected.
constexpr size_t kMaxNumberLength = 10;

// The quoted parts behind the '=' joined; a ',' between two parts is a line
// break, a ',' before the first or after the last part is not.
std::string JoinQuotedParts(std::string_view rest) {
  std::string text;
  bool have_part = false;
  int pending_breaks = 0;
  size_t pos = 0;
  while (pos < rest.size()) {
    const char c = rest[pos++];
    if (c == ',') {
      // A ',' before the first part is dropped; later ones are counted but only written out when
      // another part follows, so a trailing ',' adds nothing.
      if (have_part) ++pending_breaks;
    } else if (c == '"') {
      size_t close = rest.find('"', pos);
      if (close == std::string_view::npos) close = rest.size();
      // Example: "a",,"b" leaves two pending breaks, giving "a\r\n\r\nb".
      for (; pending_breaks > 0; --pending_breaks) text += "\r\n";
      text.append(rest.substr(pos, close - pos));
      have_part = true;
      pos = close + 1;
    }
  }
  // The cut is made after joining, so the line breaks count toward the 255 characters.
  if (text.size() > kMaxLanguageTextLength) text.resize(kMaxLanguageTextLength);
  return text;
}

}  // namespace

std::optional<LanguageLine> ParseLanguageLine(std::string_view raw) {
  const std::string line = znstring::TRIM(raw);
  if (line.empty() || line[0] == ';') return std::nullopt;
  const size_t equals = line.find('=');
  if (equals == std::string::npos) return std::nullopt;

  int32_t number = 0;
  if (!znstring::STR2LONG(line.substr(0, std::min(equals, kMaxNumberLength)), number)) {
    return std::nullopt;
  }
  if (number < 1 || number > kLanguageTextCount) return std::nullopt;

  std::string text = JoinQuotedParts(std::string_view(line).substr(equals + 1));
  if (text.empty()) return std::nullopt;
  return LanguageLine{number, std::move(text)};
}
