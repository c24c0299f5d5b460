#pragma once
// What the message-base benchmarks share: the message they write, writing
// and reading it back, their clock and the figures they print.
#include <chrono>
#include <cstdio>
#include <string>

#include "platform/resource_usage.h"
#include "shared/msgbase/mem_msg.h"
#include "shared/msgbase/msgbase.h"

// An echomail of about 1 KB with control lines, 14 body lines, tear and
// Origin lines, SEEN-BY and PATH.
inline void FillBenchMessage(TMemMsg& msg, int i) {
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

inline double SecondsSince(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Writes `count` bench messages; false after reporting a failed write.
inline bool WriteBenchMessages(TMsgBase& base, TMemMsg& msg, int count) {
  for (int i = 0; i < count; ++i) {
    FillBenchMessage(msg, i);
    if (base.WriteMsg(&msg) != 0) {
      std::fprintf(stderr, "write of message %d failed: %u\n", i, base.Status);
      return false;
    }
  }
  return true;
}

// Reads every message from the lowest on; false after reporting a failed
// read or a number of messages other than `expected`.
inline bool ReadEveryMessage(TMsgBase& base, TMemMsg& msg, int expected) {
  int read = 0;
  for (base.SeekMsg(base.LowMsgNum()); base.Found(); base.SeekNext()) {
    if (base.ReadMsg(&msg) != 0) {
      std::fprintf(stderr, "read of message %d failed: %u\n", base.CurrentMsgNum(), base.Status);
      return false;
    }
    ++read;
  }
  if (read != expected) {
    std::fprintf(stderr, "read %d of %d messages\n", read, expected);
    return false;
  }
  return true;
}

// The rates of writing and reading `count` messages and the peak memory.
inline void PrintRates(int count, double writeSeconds, double readSeconds) {
  std::printf("write: %.2f s, %.0f messages/s\n", writeSeconds, count / writeSeconds);
  std::printf("read:  %.2f s, %.0f messages/s\n", readSeconds, count / readSeconds);
  std::printf("peak memory: %lld KB\n", static_cast<long long>(platform::PeakResidentKilobytes()));
}
