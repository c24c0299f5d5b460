#pragma once
// Text leaves the system for a person on the console and in the log. Inside it
// is code page 437; outside it is UTF-8, and bytes that would steer a terminal
// (control characters from a packet's names) are shown as '?'.
#include <string>
#include <string_view>

namespace platform {

// CP437 bytes to UTF-8; bytes below 0x20 other than TAB, and 0x7F, become '?'.
std::string Cp437ToUtf8(std::string_view cp437);

// The glyph of one screen cell as UTF-8. A cell is placed by position and
// cannot steer the terminal, so the bytes below 0x20 and 0x7F show their
// code-page pictures (arrows, triangles) the window layer draws with; NUL is
// a blank.
std::string Cp437GlyphToUtf8(unsigned char byte);

// The CP437 byte of a typed Unicode character (ASCII, umlauts, symbols of
// the upper half); -1 when the code page has none.
int UnicodeToCp437(char32_t codePoint);

}  // namespace platform
