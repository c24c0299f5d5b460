/*
 * Splits an attach subject into names at blanks, commas and semicolons, and cuts a name down to
 * its last path part, returning an empty string for control bytes, a part that is exactly "..",
 * "." or an empty file part.
 */
#include "shared/engine/netmail/attach_names.h"

std::vector<std::string> AttachNames(const std::string& subject) {
  std::vector<std::string> names;
  std::string current;
  for (char c : subject) {
    if (c == ' ' || c == ',' || c == ';') {
      if (!current.empty()) names.push_back(current);
      current.clear();
    } else {
      current += c;
    }
  }
  if (!current.empty()) names.push_back(current);
  return names;
}

std::string SafeFilePart(const std::string& name) {
  for (unsigned char c : name)
    if (c < 0x20 || c == 0x7F) return "";
  size_t start = 0;
  std::string part;
  // i runs one past the end so that the last part is cut too; only that last part is left in part
  // when the loop ends.
  for (size_t i = 0; i <= name.size(); ++i) {
    if (i == name.size() || name[i] == '/' || name[i] == '\\' || name[i] == ':') {
      part = name.substr(start, i - start);
      if (part == "..") return "";
      start = i + 1;
    }
  }
  return part == "." ? "" : part;
}
