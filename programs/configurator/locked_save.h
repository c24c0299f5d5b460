#pragma once
// Writing a store of the configuration program under the lock file, so no
// other program of the system (a toss, the cleaner) works on the files
// while they change. A refused lock writes nothing; the caller tells the
// user which file it could not save.
#include <functional>

class TProgramBase;

// Runs save between Lock(true) and Lock(false); false, and nothing run,
// when the lock is refused.
bool SaveUnderLock(TProgramBase& config, const std::function<void()>& save);
