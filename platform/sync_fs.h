#pragma once
// Writing a batch of files to the disk at once: one syncfs per file system
// instead of one fsync per file, for the moment before inbound mail that was
// copied into those files may be erased. A toss's batch writes hundreds of
// files (four per JAM area, the link packets, the dupe store), and on ext4
// each fdatasync of a grown file waits for a journal commit of its own:
// flushing them one by one (and the folders where files were made) took a
// toss of 100,000 echomails into 50 JAM areas 10 s against 2.5 s with
// syncfs, and twice the processor time.
#include <string>
#include <vector>

namespace platform {

// Syncs every file system that holds one of the paths (a path that does not
// exist stands for its nearest existing parent directory). Returns 0, or the
// OS error code of the first failure.
int SyncFileSystems(const std::vector<std::string>& paths);

}  // namespace platform
