#pragma once
// What the message-base benchmarks share: the message they write and their
// clock.
#include <chrono>
#include <string>

#include "shared/msgbase/mem_msg.h"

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
