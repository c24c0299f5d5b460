#include "shared/engine/writable_dirs.h"

#include "platform/file_permissions.h"
#include "platform/file_system.h"
#include "shared/fileio/exit_level.h"
#include "shared/fileio/message_proc.h"

bool TWritableDirs::Usable(const std::string& key, const std::string& dir, const std::string& leftUndone) {
  if (dir.empty() || !platform::DirectoryExists(dir) || platform::DirectoryWritable(dir)) return true;
  if (refused_.insert(dir).second) {
    MessageProc(-1, key + " " + dir + " ist nicht beschreibbar (Eigentuemer und Rechte pruefen): " + leftUndone, 4);
    ExitLevel |= ExitBit::Failed;
  }
  return false;
}
