/*
 * Turns code page 437 bytes into UTF-8 as text, where control bytes become '?', or as screen
 * cells, where they get pictures, and maps typed Unicode back. A compile-time table holds every
 * byte's text UTF-8, so Cp437ByteToUtf8 is one lookup, while SameInUtf8Length finds the unchanged
 * runs that the header's ForEachUtf8Piece passes through between lookups.
 */
#include "platform/cp437.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace platform {
namespace {

// Unicode code points of the bytes 0x80..0xFF.
constexpr uint16_t kUpperHalf[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// Pictures of the bytes 0x00..0x1F, and of 0x7F, on a screen cell.
constexpr uint16_t kControlGlyphs[32] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
};
constexpr uint16_t kDeleteGlyph = 0x2302;

constexpr bool SameInUtf8(uint32_t byte) { return (byte >= 0x20 && byte < 0x7F) || byte == '\t'; }

// The UTF-8 of every byte as text (not as a screen cell).
struct Utf8Bytes {
  char bytes[3];
  uint8_t size;
};

// Three bytes cover every code point below 0x10000, so every uint16_t table value. Worked: 0xE4 is
// below 0x800, giving 0xC0 | 3 = 0xC3 and 0x80 | 0x24 = 0xA4.
constexpr Utf8Bytes EncodeUtf8(uint32_t cp) {
  if (cp < 0x80) return {{static_cast<char>(cp), 0, 0}, 1};
  if (cp < 0x800)
    return {{static_cast<char>(0xC0 | (cp >> 6)), static_cast<char>(0x80 | (cp & 0x3F)), 0}, 2};
  return {{static_cast<char>(0xE0 | (cp >> 12)), static_cast<char>(0x80 | ((cp >> 6) & 0x3F)),
           static_cast<char>(0x80 | (cp & 0x3F))},
          3};
}

// Filled at compile time: the upper half from kUpperHalf, printable ASCII and TAB as themselves,
// every other byte as '?'.
constexpr std::array<Utf8Bytes, 256> kTextUtf8 = [] {
  std::array<Utf8Bytes, 256> table{};
  for (uint32_t byte = 0; byte < 256; ++byte)
    table[byte] = EncodeUtf8(byte >= 0x80 ? kUpperHalf[byte - 0x80] : SameInUtf8(byte) ? byte : '?');
  return table;
}();

}  // namespace

std::string Cp437ToUtf8(std::string_view cp437) {
  std::string out;
  // Half again the input's size: 10 bytes reserve 15; longer output grows the string as usual.
  out.reserve(cp437.size() + cp437.size() / 2);
  ForEachUtf8Piece(cp437, [&out](std::string_view piece) { out.append(piece); });
  return out;
}

std::size_t SameInUtf8Length(std::string_view cp437) {
  // Eight bytes at a time while none of them has its high bit set, is below
  // 0x20 or is 0x7F (a TAB stops the word too; the bytes go on one by one).
  constexpr uint64_t kOnes = 0x0101010101010101u;
  constexpr uint64_t kHighBits = 0x8080808080808080u;
  std::size_t i = 0;
  for (; i + 8 <= cp437.size(); i += 8) {
    uint64_t word;
    std::memcpy(&word, cp437.data() + i, 8);
    // Subtracting 0x20 borrows into a byte's high bit when the byte is below 0x20; ~word drops
    // bytes whose high bit was already set. Worked: 0x1F - 0x20 gives 0xFF, and ~0x1F keeps 0x80,
    // so it is flagged; 0x41 gives 0x21 and is not.
    const uint64_t belowSpace = (word - kOnes * 0x20) & ~word & kHighBits;
    const uint64_t del = word ^ (kOnes * 0x7F);
    // The XOR turns a 0x7F byte into zero, and subtracting one from a zero byte sets its high bit.
    const uint64_t isDel = (del - kOnes) & ~del & kHighBits;
    if (((word & kHighBits) | belowSpace | isDel) != 0) break;
  }
  while (i < cp437.size() && SameInUtf8(static_cast<uint8_t>(cp437[i]))) ++i;
  return i;
}

std::string_view Cp437ByteToUtf8(unsigned char byte) {
  const Utf8Bytes& utf8 = kTextUtf8[byte];
  return {utf8.bytes, utf8.size};
}

std::string Cp437GlyphToUtf8(unsigned char byte) {
  // Unlike the text table, this encodes on every call and returns its own string.
  uint32_t cp = byte;
  if (byte >= 0x80)
    cp = kUpperHalf[byte - 0x80];
  else if (byte < 0x20)
    cp = kControlGlyphs[byte];
  else if (byte == 0x7F)
    cp = kDeleteGlyph;
  const Utf8Bytes utf8 = EncodeUtf8(cp);
  return std::string(utf8.bytes, utf8.size);
}

int UnicodeToCp437(char32_t codePoint) {
  if (codePoint >= 0x20 && codePoint < 0x7F) return static_cast<int>(codePoint);
  // A linear search of the 128 upper-half entries; the first match gives the byte.
  for (int i = 0; i < 128; ++i)
    if (kUpperHalf[i] == codePoint) return 0x80 + i;
  return -1;
}

}  // namespace platform
