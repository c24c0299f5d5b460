#pragma once
#include <string>

#include "shared/fileio/file_paths.h"

// A directory as the configuration gives it, made usable: '\' becomes '/',
// a trailing '/' is added (an empty value means the current directory), and
// the text is cut to the field's capacity.
inline std::string ConfigDir(std::string value, size_t capacity) {
  for (char& c : value)
    if (c == '\\') c = '/';
  return fileutil::AddBackslash(value).substr(0, capacity);
}

// Whether a configured path is written in quotes: the programs take quotes
// as part of the name (no shell reads the file), so such a path is never
// found. The text for the sysop, '' when the path is not quoted.
inline std::string QuotedPathSlip(const std::string& key, const std::string& value) {
  if (value.empty() || (value.front() != '"' && value.front() != '\'')) return "";
  return key + " " + value + " steht in Anfuehrungszeichen; die gehoeren hier zum Namen: ohne schreiben";
}
