#pragma once
// Shrinking a file where it lies, for when the disk has no room left for the
// copy an atomic replacement writes: the new content is written over the
// file's start and the file is cut behind it, so no block is added. Unlike
// the atomic replacement, a crash in the middle may leave the start written
// over and the old bytes behind it: the caller uses it only where that beats
// keeping the old content (the bytes of the new content are then all still
// in the file, the ones written and the old ones behind them).
#include <string>
#include <string_view>

namespace platform {

// Makes `data`, which is no longer than the file, its whole content, on the
// disk when it returns 0; else an OS/2 error code (kOsInvalidParameter for
// data longer than the file).
int ShrinkFileInPlace(const std::string& path, std::string_view data);

}  // namespace platform
