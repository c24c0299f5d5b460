/*
 * Reads and writes the alias file as a sorted list of trimmed entries. ReadAliasEntries cuts
 * comments from each line and passes it to InsertAliasEntry, which skips empty text and keeps the
 * order. Both writers replace the whole file through ReplaceFileAtomically and report success only
 * on a zero result.
 */
#include "programs/configurator/alias_file.h"

#include <algorithm>

#include "platform/atomic_file.h"
#include "platform/file_system.h"
#include "shared/config/text_lines.h"
#include "support/znlib/znstring.h"

bool WriteAliasTemplate(const std::string& fileName) {
  const std::string text =
      "; Tavrix Alias Config-Datei\n;===========================\n"
      "; ein Aliasname pro Zeile  .... z.B.\n; Karl Muster\n; Sysop\n;\n";
  return platform::ReplaceFileAtomically(fileName, text) == 0;
}

std::vector<std::string> ReadAliasEntries(const std::string& fileName) {
  std::vector<std::string> entries;
  std::string content;
  // A file that cannot be read gives an empty list rather than an error.
  if (platform::ReadWholeFile(fileName, content) != 0) return entries;
  for (std::string& line : TextLines(content)) {
    // Everything from the first ';' on is a comment, so an entry cannot itself contain ';'.
    const size_t comment = line.find(';');
    if (comment != std::string::npos) line.resize(comment);
    InsertAliasEntry(entries, znstring::TRIM(line));
  }
  return entries;
}

void InsertAliasEntry(std::vector<std::string>& entries, const std::string& entry) {
  if (entry.empty()) return;
  // upper_bound places an equal entry after the ones already there, so duplicates are kept in the
  // order they came.
  entries.insert(std::upper_bound(entries.begin(), entries.end(), entry), entry);
}

bool WriteAliasEntries(const std::string& fileName, const std::vector<std::string>& entries) {
  std::string text = ";\n";
  for (const std::string& entry : entries) text += entry + "\n";
  return platform::ReplaceFileAtomically(fileName, text) == 0;
}
