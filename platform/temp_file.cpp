/*
 * Builds a name from ResolveDirectoryPart of the target plus ".tmp" and six random characters out
 * of 36. It opens the name in create-new mode so an existing file is never taken.
 */
#include "platform/temp_file.h"

#include <unistd.h>

#include <random>

#include "platform/case_lookup.h"
#include "platform/os_error.h"

namespace platform {

int CreateTempFileBeside(const std::string& target, unsigned permissions, File& file,
                         std::string& tempPath) {
  static const char kChars[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device seed;
  std::minstd_rand random(seed() ^ static_cast<unsigned>(getpid()));
  std::string base = ResolveDirectoryPart(target) + ".tmp";
  int rc = kOsFileExists;
  // Only kOsFileExists leads to another name, for up to 100 tries. Any other result ends the loop
  // and is returned.
  for (int attempt = 0; attempt < 100 && rc == kOsFileExists; ++attempt) {
    tempPath = base;
    for (int i = 0; i < 6; ++i) tempPath += kChars[random() % (sizeof kChars - 1)];
    rc = file.Open(tempPath, OpenMode::kCreateNew, permissions);
  }
  // On success tempPath takes the name as the opened file reports it.
  if (rc == kOsOk) tempPath = file.Path();
  return rc;
}

}  // namespace platform
