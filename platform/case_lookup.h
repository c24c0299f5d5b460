#pragma once
// Names on this system are case-insensitive, Linux names are not: peers write
// "x.pkt" where the system asks for "X.PKT". Every call of this layer that
// takes a path resolves it here first.
#include <string>
#include <string_view>

namespace platform {

// Lower case of an ASCII letter; every other byte unchanged.
inline char FoldAsciiCase(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// ASCII case-insensitive equality of two names.
bool NamesEqualIgnoringCase(std::string_view a, std::string_view b);

// The path as it exists on disk: each component by its exact name, else by a
// case-insensitive match in its directory (the exact spelling wins, then the
// first match in byte order). From the first component without a match on, the
// rest is kept as given, so a new file gets the caller's spelling.
std::string ResolvePath(const std::string& path);

// ResolvePath of the directory part only; the last component is kept as given
// (for creating a file under its own spelling, or renaming to another case).
std::string ResolveDirectoryPart(const std::string& path);

}  // namespace platform
