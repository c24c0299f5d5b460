#pragma once
// Splitting a text read whole into its lines. Files of either system end
// their lines in LF or CR LF (TextLines); message texts and lists that
// other programs write may also end one in a lone CR (LinesAtAnyBreak).
// A break at the very end starts no further, empty line. Lines written
// into lists take outside names through ListText.
#include <string>
#include <string_view>
#include <vector>

#include "support/znlib/znstring.h"

// The text without the UTF-8 byte-order mark an editor may put first.
inline std::string_view WithoutByteOrderMark(std::string_view text) {
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  return text.starts_with(kByteOrderMark) ? text.substr(kByteOrderMark.size()) : text;
}

// Split at LF, a CR before it dropped, so files written on either system
// read alike.
inline std::vector<std::string> TextLines(std::string_view text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.emplace_back(line);
    start = end + 1;
  }
  return lines;
}

// Split at CR LF, a lone CR or a lone LF; empty lines are kept.
inline std::vector<std::string> LinesAtAnyBreak(std::string_view text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = text.size();
    lines.emplace_back(text.substr(start, end - start));
    if (end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n') ++end;
    start = end + 1;
  }
  return lines;
}

// The line without the comment that ';' starts, trimmed.
inline std::string WithoutComment(const std::string& line) {
  return znstring::TRIM(line.substr(0, line.find(';')));
}

// A name from outside (tag, description, sysop) made fit for one line of a
// list: every byte below 0x20 and 0x7F turned into a blank, so none can
// split or end the line.
inline std::string ListText(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) c = ' ';
  }
  return out;
}
