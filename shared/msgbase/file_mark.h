#pragma once
// A mark in a stored message that needs no message-base object: bytes
// written at an offset of the message's own file. It can be set on another
// thread while the base object that gave it goes on being used there.
#include <cstdint>
#include <string>

struct TFileMark {
  std::string path;
  int64_t offset = 0;
  std::string bytes;

  // Writes the bytes into the file, which must exist: platform::kOsOk, or
  // the OS error.
  int Write() const;
};
