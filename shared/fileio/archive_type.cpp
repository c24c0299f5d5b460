/*
 * Recognises a bundle's archive type from at most its first 13 bytes and translates between type
 * numbers, names and one-letter codes through kArchives, whose index is the type. DetectArchive
 * reads the head of a file and hands it to DetectArchiveHead, which tests the signatures in a
 * fixed order and returns the first match. Lookups by name and by letter upper-case their input
 * and scan types 1 to kLastType, so the unknown entry at index 0 is never matched.
 */
#include "shared/fileio/archive_type.h"

#include <cstring>
#include <fstream>

namespace {

struct ArchiveInfo {
  const char* name;
  char letter;
};

// Indexed by ArchiveType; entry 0 is the unknown type.
constexpr ArchiveInfo kArchives[] = {
    {"", ' '},    {"ZIP", 'Z'}, {"ARJ", 'J'}, {"ARC", 'A'}, {"LHA", 'L'}, {"LZH", 'L'},
    {"RAR", 'R'}, {"SQZ", 'S'}, {"UC2", 'U'}, {"HYP", 'H'}, {"ZOO", 'O'},
};
constexpr ArchiveType kLastType = arcZOO;

// The head buffer is 13 bytes, zero behind what was read; the tests below
// may look past n and then see those zeros.
constexpr size_t kHeadSize = 13;

bool StartsWith(const uint8_t* head, const char* text) {
  return std::memcmp(head, text, std::strlen(text)) == 0;
}

char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

}  // namespace

ArchiveType DetectArchiveHead(const uint8_t* data, size_t n) {
  uint8_t head[kHeadSize] = {};
  if (n > kHeadSize) n = kHeadSize;
  std::memcpy(head, data, n);
  if (n == 0) return arcUnknown;

  const bool hypMark = head[0] == 0x1A && (StartsWith(head + 1, "HP") || StartsWith(head + 1, "ST"));
  // Little-endian 16-bit words of the first four bytes: bytes 60 EA give 0xEA60, and 54 0B give
  // 2900, which the ARJ test rejects.
  const uint16_t word0 = head[0] | head[1] << 8;
  const uint16_t word1 = head[2] | head[3] << 8;

  if (n >= 4 && StartsWith(head, "PK\x03\x04")) return arcZIP;
  if (n >= 4 && word0 == 0xEA60 && word1 < 2900) return arcARJ;
  // For "xx-lh5-", head[6] is '-'; a five-byte "xx-lh" passes the length check but finds the
  // padding zero at head[6].
  if (n >= 5 && StartsWith(head + 2, "-lh") && head[6] == '-') return arcLHA;
  // Tested after LHA and before the others; a 0x1A head followed by "HP" or "ST" goes on to the
  // HYP test instead.
  if (n >= 2 && head[0] == 0x1A && !hypMark) return arcARC;
  if (n >= 3 && StartsWith(head, "ZOO")) return arcZOO;
  if (n >= 5 && StartsWith(head, "HLSQZ")) return arcSQZ;
  if (n >= 3 && hypMark) return arcHYP;
  if (n >= 7 && std::memcmp(head, "Rar!\x1A\x07\x00", 7) == 0) return arcRAR;
  if (n >= 4 && StartsWith(head, "UC2\x1A")) return arcUC2;
  return arcUnknown;
}

ArchiveType DetectArchive(const std::string& fileName) {
  std::ifstream in(fileName, std::ios::binary);
  if (!in) return arcUnknown;
  char head[kHeadSize] = {};
  in.read(head, kHeadSize);
  return DetectArchiveHead(reinterpret_cast<const uint8_t*>(head), static_cast<size_t>(in.gcount()));
}

ArchiveType ArcTypeFromName(const std::string& name) {
  std::string upper;
  for (char c : name) upper.push_back(UpperAscii(c));
  for (ArchiveType t = 1; t <= kLastType; ++t)
    if (upper == kArchives[t].name) return t;
  return arcUnknown;
}

std::string ArcTypeToName(ArchiveType type) {
  return type <= kLastType ? kArchives[type].name : "";
}

ArchiveType ArcLetterToType(char letter) {
  letter = UpperAscii(letter);
  if (letter == ' ') return arcUnknown;
  // The first type with the letter: 'L' is LHA, not LZH.
  for (ArchiveType t = 1; t <= kLastType; ++t)
    if (kArchives[t].letter == letter) return t;
  return arcUnknown;
}

std::string ArcLetterToName(char letter) { return ArcTypeToName(ArcLetterToType(letter)); }

char ArcTypeToLetter(ArchiveType type) { return type <= kLastType ? kArchives[type].letter : ' '; }
