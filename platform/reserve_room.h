#pragma once
// Room taken on a disk in advance: a file made to hold a number of bytes
// (posix_fallocate), so that room is there when it is given back (the file
// removed) for something that must be written even on a full disk.
#include <cstdint>
#include <string>

namespace platform {

// Creates the file when missing and makes it take `size` bytes on the disk
// (it grows when shorter); 0, kOsDiskFull when the disk has not that much
// room, or another OS/2 error code.
int ReserveRoom(const std::string& path, int64_t size);

}  // namespace platform
