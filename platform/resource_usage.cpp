#include "platform/resource_usage.h"

#include <sys/resource.h>

namespace platform {

int64_t PeakResidentKilobytes() {
  struct rusage usage {};
  if (getrusage(RUSAGE_SELF, &usage) != 0) return -1;
  return usage.ru_maxrss;  // Linux counts it in kilobytes
}

}  // namespace platform
