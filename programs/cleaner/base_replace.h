#pragma once
// Replacing the files of a message base by a rebuilt set, safe against a
// kill at any moment. The rebuilt files are flushed first; then a journal
// listing every move is written durably beside them; then the files are
// moved over the old ones, each in one step (an old file kept as backup gets
// that second name first, so no file of the base is ever missing), and the
// journal is removed. A kill before the journal exists leaves the old base
// and some leftover rebuilt files; a kill after it is finished by
// FinishPendingReplace (roll forward), which the cleaner runs before it
// touches a base of that directory again.
//
// Journal "<dir>/txr_tmp.rpl", one move a line: rebuilt TAB target TAB
// backup (backup empty when the old file is not kept).
#include <string>
#include <vector>

struct FileMove {
  std::string Rebuilt;
  std::string Target;
  std::string Backup;  // empty: the old target is simply replaced
};

// The journal of the directory holding path.
std::string ReplaceJournalFor(const std::string& path);

// False when the base could not be replaced; the old files are then still
// complete unless the journal was written (it then completes on the next
// FinishPendingReplace).
bool ReplaceFiles(const std::vector<FileMove>& moves, const std::string& journal);

// Completes a replace that a kill interrupted; nothing when there is no journal.
void FinishPendingReplace(const std::string& journal);
