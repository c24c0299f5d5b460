#pragma once
// ARCmail archive types: their numbers, names and link-record letters, and
// recognition of a bundle by its first bytes, so that every bundle is
// unpacked with the right program whatever its name says.
#include <cstddef>
#include <cstdint>
#include <string>

using ArchiveType = uint8_t;

enum : ArchiveType {
  arcUnknown = 0,
  arcZIP = 1,
  arcARJ = 2,
  arcARC = 3,
  arcLHA = 4,
  arcLZH = 5,  // never detected; LHA archives report as arcLHA
  arcRAR = 6,
  arcSQZ = 7,
  arcUC2 = 8,
  arcHYP = 9,
  arcZOO = 10,
};

// Type of the archive whose first bytes are `head` (`n` of them valid).
ArchiveType DetectArchiveHead(const uint8_t* head, size_t n);
// Type of the archive in the file; 0 when it cannot be read or is empty.
ArchiveType DetectArchive(const std::string& fileName);

ArchiveType ArcTypeFromName(const std::string& name);
std::string ArcTypeToName(ArchiveType type);
ArchiveType ArcLetterToType(char letter);
std::string ArcLetterToName(char letter);
char ArcTypeToLetter(ArchiveType type);
