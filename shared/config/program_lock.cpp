// The lock file "tavrix.bsy" in the home directory keeps the lines of a
// multi-line system apart; without Multiline no lock is taken. The file is
// created exclusively and held with flock for the whole run, so a file left
// behind by a killed run can be told from the lock of a live one for sure:
// a file no process holds is stale, whatever its age (an age rule would stop
// every cron run for hours after a crash). The run that removes it still
// ends as refused; the next run takes the lock.
#include "platform/file_system.h"
#include "platform/locks.h"
#include "shared/config/processor_flags.h"
#include "shared/config/program_base.h"
#include "shared/fileio/message_proc.h"

bool TProgramBase::Lock(bool on) {
  if (!TestFlag(ProcessorFlag::Multiline)) return true;
  const std::string path = HomeDir + "tavrix.bsy";
  if (!on) {
    if (!LockHandle.IsHeld()) return false;
    return LockHandle.Release() == 0;
  }
  if (platform::PathExists(path)) {
    if (platform::RemoveLockFileIfUnheld(path) == 0 && DebugMode)
      MessageProc(0, "Lock: old tavrix.bsy detected -> deleted", 1);
    return false;
  }
  return LockHandle.Create(path) == 0;
}
