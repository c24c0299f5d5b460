#include "programs/cleaner/base_replace.h"

#include <sstream>

#include "platform/atomic_file.h"
#include "platform/file_system.h"
#include "shared/fileio/message_proc.h"
#include "support/znlib/znstring.h"

namespace {

// Each move can be repeated: a rebuilt file that is gone was moved already.
bool Apply(const FileMove& move) {
  if (!platform::PathExists(move.Rebuilt)) return true;
  if (!move.Backup.empty() && platform::PathExists(move.Target)) {
    platform::RemoveFile(move.Backup);
    // The backup is made a second name of the old file, so that the rename
    // below swaps the target in one step: a program opening the base
    // meanwhile finds the old file or the new one, never none (and never
    // takes the base for one to create). A file system without such names
    // has the old file moved aside instead.
    if (platform::LinkPath(move.Target, move.Backup) != 0 &&
        platform::RenamePath(move.Target, move.Backup) != 0)
      return false;
  }
  return platform::RenamePath(move.Rebuilt, move.Target) == 0;
}

std::vector<FileMove> ReadJournal(const std::string& text) {
  std::vector<FileMove> moves;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    const size_t tab1 = line.find('\t');
    const size_t tab2 = tab1 == std::string::npos ? tab1 : line.find('\t', tab1 + 1);
    if (tab2 == std::string::npos) continue;
    moves.push_back({line.substr(0, tab1), line.substr(tab1 + 1, tab2 - tab1 - 1),
                     line.substr(tab2 + 1)});
  }
  return moves;
}

}  // namespace

std::string ReplaceJournalFor(const std::string& path) {
  return znstring::JUSTPATHNAME(path) + "/txr_tmp.rpl";
}

bool ReplaceFiles(const std::vector<FileMove>& moves, const std::string& journal) {
  std::string text;
  for (const FileMove& m : moves) {
    if (platform::SyncPath(m.Rebuilt) != 0) return false;
    text += m.Rebuilt + "\t" + m.Target + "\t" + m.Backup + "\n";
  }
  if (platform::ReplaceFileAtomically(journal, text) != 0) return false;
  bool ok = true;
  for (const FileMove& m : moves) ok = Apply(m) && ok;
  platform::SyncDirectoryOf(journal);
  // A journal with a failed move stays, so the next run completes it.
  if (!ok) return false;
  platform::RemoveFile(journal);
  platform::SyncDirectoryOf(journal);
  return true;
}

void FinishPendingReplace(const std::string& journal) {
  std::string text;
  if (platform::ReadWholeFile(journal, text) != 0) return;
  MessageProc(2, "  unterbrochenes Ersetzen wird abgeschlossen " + journal, 4);
  bool ok = true;
  for (const FileMove& m : ReadJournal(text)) ok = Apply(m) && ok;
  platform::SyncDirectoryOf(journal);
  if (!ok) return;
  platform::RemoveFile(journal);
  platform::SyncDirectoryOf(journal);
}
