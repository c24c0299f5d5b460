#pragma once
// Directories taken from the configuration files of other programs. Those
// programs ran on DOS and OS/2: '\' becomes '/', and a drive letter, which
// has no meaning here, is reported so the sysop corrects the path; the
// value is kept as it reads.
#include <cstddef>
#include <string>

// The directory with '/' delimiters and a trailing '/', cut to capacity.
std::string ForeignDir(const std::string& value, size_t capacity);

// A file name: '\' becomes '/', cut to capacity; '' stays ''.
std::string ForeignFile(const std::string& value, size_t capacity);

// Whether the path starts with a drive letter ("C:").
bool HasDriveLetter(const std::string& path);
