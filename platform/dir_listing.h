#pragma once
// Directory scans with a wildcard mask ("*.PKT", "*.MO?", "*.BSY"). Masks match
// case-insensitively, because peers write ".pkt" where the system writes ".PKT".
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"

namespace platform {

// True when `name` matches `mask` ignoring ASCII case: '*' any run of characters,
// '?' exactly one; a mask ending in ".*" also matches names without extension
// (so "*.*" matches every name).
bool WildcardMatch(std::string_view mask, std::string_view name);

// True when `text` contains '*' or '?'.
bool HasWildcards(std::string_view text);

// The entries of a directory matching a mask, given together as "dir/mask" (a
// mask alone scans the current directory). The directory is found
// case-insensitively; "." and ".." are left out; entries come sorted by name.
// A missing directory gives an empty list. A symbolic link is given with what
// it points to and isLink set; a dangling one is left out.
std::vector<FileInfo> ListDirectory(const std::string& pathWithMask);

// The names of the regular files (or links to them) among the entries
// ListDirectory would give, in no order: for a caller that needs no more,
// since a type the listing tells costs no call per entry.
std::vector<std::string> ListRegularFileNames(const std::string& pathWithMask);

}  // namespace platform
