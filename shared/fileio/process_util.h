#pragma once
// What the file utilities offer about the running process: its file-handle
// limit, waiting, and the environment.
#include <cstdint>
#include <string>

namespace fileutil {

// Raises the process's open-file limit by N; true when the limit then is at least N.
bool RaiseFileHandles(int32_t N);
bool SetMaxFiles(int32_t N);
void Delay(uint32_t Ms);
// The value of an environment variable, '' when unset.
std::string GetEnv(const std::string& Name);

}  // namespace fileutil
