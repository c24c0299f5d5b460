/*
 * Multiplies the available physical pages by the page size in kilobytes; with 4096-byte pages each
 * page counts 4.
 */
#include "platform/free_memory.h"

#include <unistd.h>

namespace platform {

int64_t FreeMemoryKilobytes() {
  const long pages = sysconf(_SC_AVPHYS_PAGES);
  const long pageSize = sysconf(_SC_PAGESIZE);
  if (pages < 0 || pageSize <= 0) return -1;
  return static_cast<int64_t>(pages) * (pageSize / 1024);
}

}  // namespace platform
