/*
 * Thin wrappers over platform calls for the process's file-handle limit, sleeping and environment
 * lookups.
 */
#include "shared/fileio/process_util.h"

#include "platform/clock.h"
#include "platform/environment.h"
#include "platform/file_system.h"

namespace fileutil {

bool RaiseFileHandles(int32_t N) {
  const int64_t limit = platform::RaiseFileHandleLimit(N);
  // A negative result from the platform counts as failure.
  return limit >= 0 && limit >= N;
}

bool SetMaxFiles(int32_t N) { return RaiseFileHandles(N); }

void Delay(uint32_t Ms) { platform::SleepMilliseconds(Ms); }

std::string GetEnv(const std::string& Name) { return platform::GetEnvironmentVariable(Name); }

}  // namespace fileutil
