// Writes 100,000 messages of about 1 KB into one JAM area and reads them all
// back, printing messages per second for both and the peak memory.
#include <chrono>
#include <cstdio>

#include "bench/bench_util.h"
#include "platform/file_system.h"
#include "platform/scratch_dir_for_tests.h"
#include "shared/msgbase/jam_base.h"
#include "shared/msgbase/mem_msg.h"

namespace {

constexpr int kMessages = 100000;

}  // namespace

int main() {
  platform::ScratchDirForTests dir;
  TJamBase base;
  base.SetPath(dir / "bench");
  if (base.Create(0, 0) != 0) {
    std::fprintf(stderr, "cannot create the JAM area in %s\n", dir.Path().c_str());
    return 1;
  }

  TMemMsg msg(0);
  auto start = std::chrono::steady_clock::now();
  if (!WriteBenchMessages(base, msg, kMessages)) return 1;
  const double writeSeconds = SecondsSince(start);
  const int64_t textBytes = platform::FileSize(dir / "bench.jdt");
  const int64_t headerBytes = platform::FileSize(dir / "bench.jhr");

  start = std::chrono::steady_clock::now();
  const bool readAll = ReadEveryMessage(base, msg, kMessages);
  const double readSeconds = SecondsSince(start);
  base.Close();
  if (!readAll) return 1;

  std::printf("JAM area, %d messages (%.0f bytes of text and header each)\n", kMessages,
              static_cast<double>(textBytes + headerBytes) / kMessages);
  PrintRates(kMessages, writeSeconds, readSeconds);
  return 0;
}
