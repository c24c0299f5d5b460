/*
 * Reads uplink echo lists: ListLine strips a line's comment and surrounding blanks, and
 * EchoListDescription goes through the content line by line until a line's first word, in upper
 * case, equals the tag.
 */
#include "shared/engine/areamgr/echo_list.h"

#include <algorithm>

#include "shared/config/text_lines.h"
#include "support/znlib/znstring.h"

namespace {
constexpr size_t kListWordLength = 80;
}  // namespace

std::string ListLine(const std::string& raw) {
  std::string line = raw.substr(0, raw.find(';'));
  for (char& c : line)
    if (c == '\t' || c == '\r') c = ' ';
  return znstring::TRIM(line);
}

bool EchoListDescription(const std::string& content, const std::string& tag, std::string& desc) {
  desc.clear();
  for (const std::string& raw : TextLines(content)) {
    const std::string line = ListLine(raw);
    const size_t blank = line.find(' ');
    // A first word longer than 80 characters is cut to 80, so only its first 80 characters can
    // match; an empty line never matches, even an empty tag.
    const std::string word = znstring::STUPCASE(line.substr(0, std::min(blank, kListWordLength)));
    if (!word.empty() && word == tag) {
      if (blank != std::string::npos) desc = znstring::TRIM(line.substr(blank)).substr(0, kListWordLength);
      return true;
    }
  }
  return false;
}
