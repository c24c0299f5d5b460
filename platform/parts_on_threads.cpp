/*
 * Cuts [0, count) into contiguous ranges, running the first on the caller and the rest on worker
 * threads.
 */
#include "platform/parts_on_threads.h"

#include <algorithm>
#include <vector>

#include "platform/worker_thread.h"

namespace platform {

void RunInParts(std::size_t count, std::size_t parts, std::size_t minPerPart,
                const std::function<void(std::size_t begin, std::size_t end)>& part) {
  if (count == 0) return;
  // E.g. count 200, minPerPart 64: 200 / 64 = 3, kept within [1, parts]; a zero minPerPart or
  // parts counts as 1.
  const std::size_t used = std::clamp<std::size_t>(count / std::max<std::size_t>(minPerPart, 1), 1,
                                                   std::max<std::size_t>(parts, 1));
  // With 200 items and 3 parts the ranges are [0,66), [66,133), [133,200).
  auto bounds = [&](std::size_t k) { return count * k / used; };
  std::vector<WorkerThread> others(used - 1);
  for (std::size_t k = 1; k < used; ++k) others[k - 1].Start([&part, &bounds, k] { part(bounds(k), bounds(k + 1)); });
  part(0, bounds(1));
  // The threads use part and bounds by reference, so every Wait must end before the return.
  for (WorkerThread& other : others) other.Wait();
}

}  // namespace platform
