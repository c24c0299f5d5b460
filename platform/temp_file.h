#pragma once
// A new file with a free random name beside a target, in the same directory, so
// that renaming it over the target stays on one file system.
#include <string>

#include "platform/file.h"

namespace platform {

// Creates "<target>.tmp<random>" (never an existing file) and opens it read/write;
// `tempPath` gets its name.
int CreateTempFileBeside(const std::string& target, unsigned permissions, File& file,
                         std::string& tempPath);

}  // namespace platform
