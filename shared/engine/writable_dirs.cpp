/*
 * Checks the directories a run needs. Usable and Set report a failing one through Refuse, which
 * logs one error line and sets the failure bit of ExitLevel; Present sets that bit alone, without
 * a line.
 */
#include "shared/engine/writable_dirs.h"

#include "platform/file_permissions.h"
#include "platform/file_system.h"
#include "shared/fileio/exit_level.h"
#include "shared/fileio/message_proc.h"

bool TWritableDirs::Usable(const std::string& key, const std::string& dir, const std::string& leftUndone) {
  if (dir.empty() || !platform::DirectoryExists(dir) || platform::DirectoryWritable(dir)) return true;
  Refuse(dir, key + " " + dir + " ist nicht beschreibbar (Eigentuemer und Rechte pruefen): " + leftUndone);
  return false;
}

bool TWritableDirs::Set(const std::string& key, const std::string& dir, const std::string& where,
                        const std::string& leftUndone) {
  if (!dir.empty()) return true;
  Refuse(key, key + " ist nicht gesetzt (" + where + "): " + leftUndone);
  return false;
}

bool TWritableDirs::Present(const std::string& dir) {
  if (dir.empty() || platform::DirectoryExists(dir)) return true;
  ExitLevel |= ExitBit::Failed;
  return false;
}

void TWritableDirs::Refuse(const std::string& what, const std::string& text) {
  // insert's second is false for a path or key already reported, so a repeat neither logs nor sets
  // the bit again.
  if (!refused_.insert(what).second) return;
  MessageProc(-1, text, 4);
  ExitLevel |= ExitBit::Failed;
}
