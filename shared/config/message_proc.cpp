#include "shared/config/message_proc.h"

#include <cstdio>

namespace {

// Console only; the program base installs the procedure that also logs.
void ConsoleMessageProc(int code, const std::string& text, int /*level*/) {
  std::FILE* out = code < 0 ? stderr : stdout;
  std::fputs(text.c_str(), out);
  std::fputc('\n', out);
}

}  // namespace

TMessageProc MessageProc = ConsoleMessageProc;
