#include "platform/keyboard.h"

#include <signal.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <initializer_list>

#include "platform/abort_flag.h"

namespace platform {
namespace {

struct termios savedSettings;
volatile sig_atomic_t rawActive = 0;

// Signals that end the program while the terminal is raw: restore it, then
// let the signal take its ordinary course.
void RestoreAndReraise(int signalNumber) {
  RestoreKeyboard();
  signal(signalNumber, SIG_DFL);
  raise(signalNumber);
}

void InstallRestoreHandlers() {
  for (int s : {SIGHUP, SIGQUIT, SIGABRT, SIGINT, SIGTERM}) {
    struct sigaction current;
    // A handler already installed (the abort flag) stays; default endings get ours.
    if (sigaction(s, nullptr, &current) != 0 || current.sa_handler != SIG_DFL) continue;
    struct sigaction action = {};
    action.sa_handler = RestoreAndReraise;
    sigemptyset(&action.sa_mask);
    sigaction(s, &action, nullptr);
  }
}

}  // namespace

bool EnableRawKeyboard() {
  if (rawActive) return true;
  if (!isatty(STDIN_FILENO) || tcgetattr(STDIN_FILENO, &savedSettings) != 0) return false;
  struct termios raw = savedSettings;
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  if (tcsetattr(STDIN_FILENO, TCSANOW, &raw) != 0) return false;
  rawActive = 1;
  static bool registered = false;
  if (!registered) {
    atexit(RestoreKeyboard);
    registered = true;
  }
  InstallRestoreHandlers();
  return true;
}

void RestoreKeyboard() {
  if (!rawActive) return;
  tcsetattr(STDIN_FILENO, TCSANOW, &savedSettings);
  rawActive = 0;
}

bool PollEscapeKey() {
  if (!rawActive) return false;
  bool escape = false;
  char keys[64];
  ssize_t n;
  while ((n = read(STDIN_FILENO, keys, sizeof keys)) > 0) {
    for (ssize_t i = 0; i < n; ++i) {
      if (keys[i] == '\x1b') escape = true;
    }
  }
  if (escape) RequestAbort();
  return escape;
}

}  // namespace platform
