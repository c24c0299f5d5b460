// Writes 5,000 messages of about 1 KB into one Squish area and reads them all
// back, printing messages per second for both and the peak memory.
#include <chrono>
#include <cstdio>

#include "bench/bench_util.h"
#include "platform/file_system.h"
#include "platform/scratch_dir_for_tests.h"
#include "shared/msgbase/mem_msg.h"
#include "shared/msgbase/squish_base.h"

namespace {

constexpr int kMessages = 5000;

}  // namespace

int main() {
  platform::ScratchDirForTests dir;
  TSquishBase base;
  base.SetPath(dir / "bench");
  if (base.Create(0, 0) != 0) {
    std::fprintf(stderr, "cannot create the Squish area in %s\n", dir.Path().c_str());
    return 1;
  }

  TMemMsg msg(0);
  auto start = std::chrono::steady_clock::now();
  if (!WriteBenchMessages(base, msg, kMessages)) return 1;
  // Closing is inside the write timing, so whatever the close writes out counts as writing, and
  // bench.sqd is measured only after it.
  if (base.Close() != 0) {
    std::fprintf(stderr, "closing the written area failed: %u\n", base.Status);
    return 1;
  }
  const double writeSeconds = SecondsSince(start);
  const int64_t dataBytes = platform::FileSize(dir / "bench.sqd");

  start = std::chrono::steady_clock::now();
  // Reopening is timed with the reads, so the read figure starts from the files as the close left
  // them and includes opening them again.
  if (base.Open() != 0) {
    std::fprintf(stderr, "cannot open the written area: %u\n", base.Status);
    return 1;
  }
  const bool readAll = ReadEveryMessage(base, msg, kMessages);
  const double readSeconds = SecondsSince(start);
  base.Close();
  if (!readAll) return 1;

  // The frame size per message leaves out the first 256 bytes of bench.sqd: a file of 5,120,256
  // bytes gives 5,120,000 / 5,000 = 1,024.
  std::printf("Squish area, %d messages (%.0f bytes of frame each)\n", kMessages,
              static_cast<double>(dataBytes - 256) / kMessages);
  PrintRates(kMessages, writeSeconds, readSeconds);
  return 0;
}
