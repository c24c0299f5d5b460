#pragma once
// The alias file "txralias.cfg" as the alias setup edits it: one entry a
// line (a name, optionally followed by ", " and the tag of its area), kept
// sorted. Reading drops comments (from ';' on) and blank lines; writing
// puts a ';' line first, then the entries.
#include <string>
#include <vector>

// The commented file a sysop starts from; false when it could not be written.
bool WriteAliasTemplate(const std::string& fileName);
// The entries, sorted; none for a missing file.
std::vector<std::string> ReadAliasEntries(const std::string& fileName);
// Inserts an entry at its sorted place; nothing for an empty text.
void InsertAliasEntry(std::vector<std::string>& entries, const std::string& entry);
bool WriteAliasEntries(const std::string& fileName, const std::vector<std::string>& entries);
