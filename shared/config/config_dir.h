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
