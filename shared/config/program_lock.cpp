// The lock file "tavrix.bsy" in the home directory keeps the lines of a
// multi-line system apart; without Multiline no lock is taken. The file is
// created exclusively and held with flock for the whole run, so a file left
// behind by a killed run can be told from the lock of a live one: a stale
// file is removed only when no process holds it. The run that removes it
// still ends as refused; the next run takes the lock.
#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/locks.h"
#include "shared/config/message_proc.h"
#include "shared/config/processor_flags.h"
#include "shared/config/program_base.h"

namespace {

// Stale when older than two hours by the hour of day, counting every day of
// month between file and now as 24 hours.
bool LockIsOld(int64_t fileTime, const platform::LocalTime& now) {
  platform::LocalTime file;
  if (!platform::ToLocalTime(fileTime, file)) return true;
  int dayDistance = now.Day - file.Day;
  if (dayDistance < 0) dayDistance = -dayDistance;
  return file.Hour + 2 < now.Hour + dayDistance * 24;
}

}  // namespace

bool TProgramBase::Lock(bool on) {
  if (!TestFlag(ProcessorFlag::Multiline)) return true;
  const std::string path = HomeDir + "tavrix.bsy";
  if (!on) {
    if (!LockHandle.IsHeld()) return false;
    return LockHandle.Release() == 0;
  }
  if (platform::PathExists(path)) {
    int64_t fileTime = platform::FileModifyTime(path);
    if (fileTime >= 0 && LockIsOld(fileTime, platform::CurrentLocalTime()) &&
        platform::RemoveLockFileIfUnheld(path) == 0 && DebugMode)
      MessageProc(0, "Lock: old tavrix.bsy detected -> deleted", 1);
    return false;
  }
  return LockHandle.Create(path) == 0;
}
