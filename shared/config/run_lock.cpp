/*
 * The lock is never taken over. An existing file is only removed when no process holds it, so a
 * stale file costs exactly one refused run.
 */
#include "shared/config/run_lock.h"

#include "platform/file_system.h"
#include "shared/fileio/base_globals.h"
#include "shared/fileio/message_proc.h"

bool TakeRunLock(platform::LockFile& handle, const std::string& path) {
  if (platform::PathExists(path)) {
    if (platform::RemoveLockFileIfUnheld(path) == 0 && DebugMode)
      MessageProc(0, "Lock: old tavrix.bsy detected -> deleted", 1);
    return false;
  }
  return handle.Create(path) == 0;
}
