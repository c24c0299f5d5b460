#pragma once
// Work over many independent items, such as small writes into as many
// files, split into contiguous parts that run at once: each item costs a
// few system calls that wait on the kernel rather than on the processor,
// so several threads get through a list in a fraction of the time one
// takes. The first part runs on the calling thread, the others on threads
// of their own (platform::WorkerThread, signals blocked there), and the
// call returns once every part has ended.
#include <cstddef>
#include <functional>

namespace platform {

// Calls part(begin, end) for contiguous ranges that together cover
// [0, count) once, at most `parts` of them at once; a part gets at least
// minPerPart items, so a short list runs on the calling thread alone.
void RunInParts(std::size_t count, std::size_t parts, std::size_t minPerPart,
                const std::function<void(std::size_t begin, std::size_t end)>& part);

}  // namespace platform
