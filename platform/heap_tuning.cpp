#include "platform/heap_tuning.h"

#include <malloc.h>

namespace platform {

void KeepFreedHeapForReuse() {
  // Fixed values also stop the allocator from adjusting them as it goes.
  mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
  mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
}

}  // namespace platform
