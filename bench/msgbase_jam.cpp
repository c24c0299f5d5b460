// Writes 100,000 messages of about 1 KB into one JAM area and reads them all
// back, printing messages per second for both and the peak memory.
#include <chrono>
#include <cstdio>
#include <string>

#include "platform/file_system.h"
#include "platform/resource_usage.h"
#include "platform/scratch_dir_for_tests.h"
#include "shared/msgbase/jam_base.h"
#include "shared/msgbase/mem_msg.h"

namespace {

constexpr int kMessages = 100000;

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// An echomail of about 1 KB: control lines, 14 body lines, tear and Origin
// lines, SEEN-BY and PATH.
void FillMessage(TMemMsg& msg, int i) {
  msg.Clear(MsgType::Echomail);
  msg.SetFrom("Sender " + std::to_string(i % 500));
  msg.SetTo("All");
  msg.SetSubject("Benchmark message " + std::to_string(i));
  msg.SetOrigStr("2:240/5");
  std::string text = "AREA:BENCH\r\x01MSGID: 2:240/5 " + std::to_string(10000000 + i) +
                     "\r\x01PID: Bench 1.0\r";
  for (int line = 0; line < 14; ++line)
    text += "Line " + std::to_string(line) + " of a benchmark message, some text to fill it up.\r";
  text += "---\r * Origin: Benchmark (2:240/5)\rSEEN-BY: 240/1 5 7 250/1\r\x01PATH: 240/5\r";
  msg.PutString(text);
}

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
  for (int i = 0; i < kMessages; ++i) {
    FillMessage(msg, i);
    if (base.WriteMsg(&msg) != 0) {
      std::fprintf(stderr, "write of message %d failed: %u\n", i, base.Status);
      return 1;
    }
  }
  const double writeSeconds = Seconds(start);
  const int64_t textBytes = platform::FileSize(dir / "bench.jdt");
  const int64_t headerBytes = platform::FileSize(dir / "bench.jhr");

  start = std::chrono::steady_clock::now();
  int read = 0;
  for (base.SeekMsg(base.LowMsgNum()); base.Found(); base.SeekNext()) {
    if (base.ReadMsg(&msg) != 0) {
      std::fprintf(stderr, "read of message %d failed: %u\n", base.CurrentMsgNum(), base.Status);
      return 1;
    }
    ++read;
  }
  const double readSeconds = Seconds(start);
  base.Close();
  if (read != kMessages) {
    std::fprintf(stderr, "read %d of %d messages\n", read, kMessages);
    return 1;
  }

  std::printf("JAM area, %d messages (%.0f bytes of text and header each)\n", kMessages,
              static_cast<double>(textBytes + headerBytes) / kMessages);
  std::printf("write: %.2f s, %.0f messages/s\n", writeSeconds, kMessages / writeSeconds);
  std::printf("read:  %.2f s, %.0f messages/s\n", readSeconds, kMessages / readSeconds);
  std::printf("peak memory: %lld KB\n", static_cast<long long>(platform::PeakResidentKilobytes()));
  return 0;
}
