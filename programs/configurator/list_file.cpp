/*
 * Joins list lines with CR LF and hands the whole text to an atomic replace, and supplies the
 * group filter and padded numbers the lists use.
 */
#include "programs/configurator/list_file.h"

#include "platform/atomic_file.h"
#include "support/znlib/znstring.h"

bool WriteListFile(const std::string& fileName, const TListLines& lines, unsigned permissions) {
  if (fileName.empty()) return false;
  std::string text;
  for (const std::string& line : lines) {
    text += line;
    text += "\r\n";
  }
  return platform::ReplaceFileAtomically(fileName, text, permissions) == 0;
}

bool GroupSelected(const std::string& groups, char group) {
  // "*" selects only as the whole string; a group letter of '\0' is never selected otherwise.
  if (groups == "*") return true;
  return group != '\0' && groups.find(group) != std::string::npos;
}

std::string Number(int64_t value, uint8_t width) {
  return znstring::LEFTPAD(std::to_string(value), width);
}
