#pragma once
// Text leaves the system for a person on the console and in the log. Inside it
// is code page 437; outside it is UTF-8, and bytes that would steer a terminal
// (control characters from a packet's names) are shown as '?'.
#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// CP437 bytes to UTF-8; bytes below 0x20 other than TAB, and 0x7F, become '?'.
std::string Cp437ToUtf8(std::string_view cp437);

// How many bytes at the start of cp437 are the same in UTF-8 (printable
// ASCII and TAB), most of every line.
std::size_t SameInUtf8Length(std::string_view cp437);

// The UTF-8 of one byte as Cp437ToUtf8 gives it; the view is of a table that
// lives as long as the program.
std::string_view Cp437ByteToUtf8(unsigned char byte);

// Cp437ToUtf8 without a string of its own: calls piece(std::string_view) for
// each run of bytes that are the same in UTF-8, as it stands, and for the
// UTF-8 of each other byte, in order. For writers that pass text on.
template <typename Piece>
void ForEachUtf8Piece(std::string_view cp437, Piece&& piece) {
  while (!cp437.empty()) {
    const std::size_t same = SameInUtf8Length(cp437);
    if (same > 0) piece(cp437.substr(0, same));
    if (same == cp437.size()) return;
    piece(Cp437ByteToUtf8(static_cast<unsigned char>(cp437[same])));
    cp437.remove_prefix(same + 1);
  }
}

// The glyph of one screen cell as UTF-8. A cell is placed by position and
// cannot steer the terminal, so the bytes below 0x20 and 0x7F show their
// code-page pictures (arrows, triangles) the window layer draws with; NUL is
// a blank.
std::string Cp437GlyphToUtf8(unsigned char byte);

// The CP437 byte of a typed Unicode character (ASCII, umlauts, symbols of
// the upper half); -1 when the code page has none.
int UnicodeToCp437(char32_t codePoint);

}  // namespace platform
