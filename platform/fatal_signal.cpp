/*
 * Keeps the handler in a global and, on the first install only, routes the five fatal signals to
 * OnFatalSignal on a private 64 KiB stack. OnFatalSignal restores the default action, calls the
 * handler at most once per process, then raises the signal again so it ends the process as the
 * default would.
 */
#include "platform/fatal_signal.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

namespace platform {
namespace {

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
volatile FatalSignalHandler g_handler = nullptr;
volatile sig_atomic_t g_inHandler = 0;
alignas(16) char g_altStack[64 * 1024];

void OnFatalSignal(int sig, siginfo_t* info, void*) {
  // The default action comes back first, so a fault inside the handler or
  // the re-raise below ends the process instead of looping.
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  sigaction(sig, &dfl, nullptr);
  FatalSignalHandler handler = g_handler;
  // g_inHandler is never cleared, so a later fatal signal, from another thread too, skips the
  // handler.
  if (handler && !g_inHandler) {
    g_inHandler = 1;
    handler(sig, reinterpret_cast<uintptr_t>(info ? info->si_addr : nullptr));
  }
  // Without SA_NODEFER the signal stays blocked in here, so this one waits until the handler
  // returns and then takes the default action.
  raise(sig);
}

}  // namespace

void InstallFatalSignalHandler(FatalSignalHandler handler) {
  g_handler = handler;
  static bool installed = false;
  if (installed) return;
  installed = true;
  stack_t stack{};
  stack.ss_sp = g_altStack;
  stack.ss_size = sizeof g_altStack;
  // The alternate stack lets the handler run after a SIGSEGV from a stack overflow.
  sigaltstack(&stack, nullptr);
  struct sigaction action {};
  action.sa_sigaction = OnFatalSignal;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  for (int sig : kFatalSignals) sigaction(sig, &action, nullptr);
}

bool WriteFileSignalSafe(const char* path, const char* data, size_t size) {
  int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  bool ok = true;
  while (size > 0) {
    ssize_t n = write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    // A write of zero bytes counts as failure, so the loop cannot spin.
    if (n <= 0) { ok = false; break; }
    data += n;
    size -= static_cast<size_t>(n);
  }
  if (close(fd) != 0) ok = false;
  return ok;
}

void WriteStderrSignalSafe(const char* data, size_t size) {
  while (size > 0) {
    ssize_t n = write(STDERR_FILENO, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    data += n;
    size -= static_cast<size_t>(n);
  }
}

}  // namespace platform
