#pragma once
// The lines of a small text file read whole: split at LF, a CR before it
// dropped, so files written on either system read alike.
#include <string>
#include <vector>

#include "support/znlib/znstring.h"

inline std::vector<std::string> TextLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    start = end + 1;
  }
  return lines;
}

// The line without the comment that ';' starts, trimmed.
inline std::string WithoutComment(const std::string& line) {
  return znstring::TRIM(line.substr(0, line.find(';')));
}
