#pragma once
// A mark in a stored message that needs no message-base object: bytes
// written at an offset of the message's own file. It can be set on another
// thread while the base object that gave it goes on being used there.
#include <cstdint>
#include <string>

#include "platform/file.h"

struct TFileMark {
  std::string path;
  int64_t offset = 0;
  std::string bytes;
  // The message's file, when it is still open from reading it: the mark
  // goes there, to the file that was read even if another has its name by
  // now, and no open is needed. Closed otherwise; then the path is opened.
  platform::File handle;

  // Writes the bytes into the file, which must exist, and closes the
  // handle: platform::kOsOk, or the OS error.
  int Write();
};
