/*
 * One volatile sig_atomic_t abort flag, set by SIGINT and SIGTERM once the handlers are installed,
 * and polled or set by normal code.
 */
#include "platform/abort_flag.h"

#include <signal.h>

namespace platform {
namespace {

volatile sig_atomic_t abortFlag = 0;

void OnAbortSignal(int) { abortFlag = 1; }

}  // namespace

bool AbortRequested() { return abortFlag != 0; }
void RequestAbort() { abortFlag = 1; }
void ClearAbort() { abortFlag = 0; }

void InstallAbortSignalHandlers() {
  struct sigaction action = {};
  action.sa_handler = OnAbortSignal;
  sigemptyset(&action.sa_mask);
  // SA_RESTART resumes system calls the signal interrupted rather than failing them with EINTR.
  action.sa_flags = SA_RESTART;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

}  // namespace platform
