#pragma once
// Writing a batch of files to the disk at once: one syncfs per file system
// instead of one fsync per file, for the moment before inbound mail that was
// copied into those files may be erased.
#include <string>
#include <vector>

namespace platform {

// Syncs every file system that holds one of the paths (a path that does not
// exist stands for its nearest existing parent directory). Returns 0, or the
// OS error code of the first failure.
int SyncFileSystems(const std::vector<std::string>& paths);

}  // namespace platform
