#pragma once
// Cutting a range out of a file where it lies, for when the disk has no room
// left for the copy an atomic replacement writes: the bytes behind the range
// move forward over it, then the file is cut behind them, so no block is
// added. A kill in the middle must neither leave a byte twice in the file nor
// lose one, so the cut keeps a marker beside the file: an empty file (no
// block either) whose name holds the range, the length of the tail behind it
// and how much of that tail has moved. Each step moves no more than the
// range is long, so the bytes it reads are never the ones it writes, and is
// on the disk before the marker's name says it is done. FinishCuts completes
// from its marker whatever cut a killed run left.
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// Removes the bytes [from, to) of the file; 0 when the file is cut and that
// is on the disk, else an OS/2 error code: kOsInvalidParameter for a range
// that is not within the file (the file is untouched), or the error of a
// step; a cut that failed after its first step keeps its marker for
// FinishCuts.
int CutInPlace(const std::string& path, int64_t from, int64_t to);

// Whether the file has a cut that failed or was killed part-way: it must
// keep its name until FinishCuts completes the cut.
bool CutUnfinished(const std::string& path);

// What FinishCuts did in a directory.
struct FinishedCuts {
  std::vector<std::string> done;    // files whose cut is now complete
  std::vector<std::string> failed;  // files whose cut failed again (marker kept)
};
// Completes the cuts of the files in `dir` (ending in '/') that a killed or
// failed run left with their markers; a marker whose file is gone or does not
// have the size its cut left goes, as nothing of it can be done.
FinishedCuts FinishCuts(const std::string& dir);

}  // namespace platform
