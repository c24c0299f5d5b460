// The run-time error file "tavrix.err" in the home directory, where the mail
// engine picks it up for the sysop report:
//
//   Runtime Error aufgetreten 
//   Date        : dd.mm.yy
//   Programm    : Tavrix 2.40B01
//   ErrorCode   : <code>
//   Address     : $XXXX:$XXXX
//
// Written when a fatal signal or an uncaught exception ends the program.
// The codes are those of the run time the sysops know: 200 division by
// zero (SIGFPE), 216 access violation (SIGSEGV, SIGBUS, SIGILL), 217
// unhandled exception (an uncaught exception, SIGABRT). The address is the
// low 32 bits of the faulting address, 0 when there is none.
//
// A signal handler may not allocate or format, so everything up to the
// error code is prepared when the program base arms the file, and the rest
// is put together in fixed buffers.
#include "shared/config/runtime_error_file.h"

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>

#include "platform/fatal_signal.h"
#include "shared/fileio/base_globals.h"
#include "shared/fileio/message_proc.h"
#include "support/znlib/zndate.h"
#include "support/znlib/znstring.h"

namespace {

constexpr size_t kPathMax = 4096;
constexpr size_t kHeadMax = 256;
char g_path[kPathMax];
char g_head[kHeadMax];
size_t g_headSize = 0;

int ErrorCodeOfSignal(int sig) {
  switch (sig) {
    case SIGFPE: return 200;
    case SIGSEGV:
    case SIGBUS:
    case SIGILL: return 216;
    default: return 217;
  }
}

// Appends text to buf (capacity cap) at pos; signal-safe.
void Put(char* buf, size_t cap, size_t& pos, const char* text) {
  while (*text && pos + 1 < cap) buf[pos++] = *text++;
  buf[pos] = 0;
}

void PutDecimal(char* buf, size_t cap, size_t& pos, int value) {
  char digits[16];
  int n = 0;
  unsigned v = value < 0 ? static_cast<unsigned>(-value) : static_cast<unsigned>(value);
  do {
    digits[n++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v && n < 15);
  if (value < 0) Put(buf, cap, pos, "-");
  char out[2] = {0, 0};
  while (n > 0) {
    out[0] = digits[--n];
    Put(buf, cap, pos, out);
  }
}

void PutHex4(char* buf, size_t cap, size_t& pos, uint32_t value) {
  const char* hex = "0123456789ABCDEF";
  char out[5] = {hex[(value >> 12) & 15], hex[(value >> 8) & 15], hex[(value >> 4) & 15],
                 hex[value & 15], 0};
  Put(buf, cap, pos, out);
}

// The two lines behind the prepared head, and the three reports.
struct ErrorText {
  char file[kHeadMax + 128];
  size_t fileSize = 0;
  char reports[256];
  size_t reportsSize = 0;
};

void Compose(ErrorText& t, int code, uintptr_t address) {
  const uint32_t high = static_cast<uint32_t>(address >> 16) & 0xFFFF;
  const uint32_t low = static_cast<uint32_t>(address) & 0xFFFF;
  t.fileSize = 0;
  t.file[0] = 0;
  Put(t.file, sizeof t.file, t.fileSize, g_head);
  Put(t.file, sizeof t.file, t.fileSize, "ErrorCode   : ");
  PutDecimal(t.file, sizeof t.file, t.fileSize, code);
  Put(t.file, sizeof t.file, t.fileSize, "\nAddress     : $");
  PutHex4(t.file, sizeof t.file, t.fileSize, high);
  Put(t.file, sizeof t.file, t.fileSize, ":$");
  PutHex4(t.file, sizeof t.file, t.fileSize, low);
  Put(t.file, sizeof t.file, t.fileSize, "\n");

  t.reportsSize = 0;
  t.reports[0] = 0;
  Put(t.reports, sizeof t.reports, t.reportsSize, "Runtime Error aufgetreten\nProgram-Laufzeitfehler: ");
  PutDecimal(t.reports, sizeof t.reports, t.reportsSize, code);
  Put(t.reports, sizeof t.reports, t.reportsSize, "\nFehleradresse         : ");
  PutHex4(t.reports, sizeof t.reports, t.reportsSize, high);
  Put(t.reports, sizeof t.reports, t.reportsSize, ":");
  PutHex4(t.reports, sizeof t.reports, t.reportsSize, low);
  Put(t.reports, sizeof t.reports, t.reportsSize, "\n");
}

void OnFatalSignal(int sig, uintptr_t address) {
  if (g_path[0] == 0) return;
  static ErrorText text;
  Compose(text, ErrorCodeOfSignal(sig), address);
  platform::WriteFileSignalSafe(g_path, text.file, text.fileSize);
  platform::WriteStderrSignalSafe(text.reports, text.reportsSize);
}

void OnUncaughtException() {
  WriteRuntimeErrorFile(217, 0);
  std::signal(SIGABRT, SIG_DFL);
  std::abort();
}

}  // namespace

void ArmRuntimeErrorFile(const std::string& homeDir) {
  const std::string path = homeDir + "tavrix.err";
  if (path.size() >= kPathMax) return;
  std::memcpy(g_path, path.c_str(), path.size() + 1);
  const std::string head = "Runtime Error aufgetreten \nDate        : " +
                           zndate::DATETOSTRING(zndate::TODAY()) + "\nProgramm    : " + ProgName +
                           " " + ProgVersion + "\n";
  g_headSize = head.size() < kHeadMax ? head.size() : kHeadMax - 1;
  std::memcpy(g_head, head.data(), g_headSize);
  g_head[g_headSize] = 0;
  platform::InstallFatalSignalHandler(OnFatalSignal);
  std::set_terminate(OnUncaughtException);
}

void WriteRuntimeErrorFile(int code, uintptr_t address) {
  if (g_path[0] == 0) return;
  ErrorText text;
  Compose(text, code, address);
  platform::WriteFileSignalSafe(g_path, text.file, text.fileSize);
  const uint32_t high = static_cast<uint32_t>(address >> 16) & 0xFFFF;
  const uint32_t low = static_cast<uint32_t>(address) & 0xFFFF;
  MessageProc(-1, "Runtime Error aufgetreten", 255);
  MessageProc(-1, "Program-Laufzeitfehler: " + std::to_string(code), 255);
  MessageProc(-1, "Fehleradresse         : " + znstring::HEXW(static_cast<uint16_t>(high)) + ":" +
                      znstring::HEXW(static_cast<uint16_t>(low)), 255);
}
