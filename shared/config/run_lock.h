#pragma once
// The lock file "tavrix.bsy" in the home directory keeps the lines of a
// multi-line system apart. The file is created exclusively and held with
// flock for the whole run, so a file left behind by a killed run can be told
// from the lock of a live one for sure: a file no process holds is stale,
// whatever its age (an age rule would stop every cron run for hours after a
// crash). The run that removes it still ends as refused; the next run takes
// the lock.
#include <string>

#include "platform/locks.h"

// Takes the lock file path into handle. False when it exists: held by
// another process, or stale and then removed.
bool TakeRunLock(platform::LockFile& handle, const std::string& path);
