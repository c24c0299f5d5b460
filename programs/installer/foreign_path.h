#pragma once
// Directories taken from the configuration files of other programs. Those
// programs ran on DOS and OS/2: '\' becomes '/', and a drive letter, which
// has no meaning here, is reported so the sysop corrects the path; the
// value is kept as it reads.
#include <cstddef>
#include <string>

#include "shared/msgbase/msg_base_type.h"

// The directory with '/' delimiters and a trailing '/', cut to capacity;
// '' stays '' (a directory the other program left unset is none here).
std::string ForeignDir(const std::string& value, size_t capacity);

// A file name: '\' becomes '/', cut to capacity; '' stays ''.
std::string ForeignFile(const std::string& value, size_t capacity);

// The directory of a file name, with a trailing '/' ('\' taken as '/'); a
// name that already ends in a delimiter is taken as that directory. '' stays
// ''. For settings that other programs hold as a file but this system as
// the directory the file lies in.
std::string ForeignDirOfFile(const std::string& value, size_t capacity);

// The path of a message base of that type: a directory for the
// bases that are folders of files (*.MSG, HTML), else the base's file name
// without extension. '' stays ''.
std::string ForeignBasePath(const std::string& value, MsgBaseType baseTyp, size_t capacity);

// Whether the path starts with a drive letter ("C:").
bool HasDriveLetter(const std::string& path);
