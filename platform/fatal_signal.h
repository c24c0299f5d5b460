#pragma once
// Last words of a process that a fatal signal ends (SIGSEGV, SIGBUS, SIGFPE,
// SIGILL, SIGABRT). The handler runs on its own stack and may only make
// async-signal-safe calls; after it returns the signal ends the process as
// it would have without the handler.
#include <cstddef>
#include <cstdint>

namespace platform {

using FatalSignalHandler = void (*)(int signalNumber, uintptr_t faultAddress);

// Installs `handler` for the fatal signals (once per process; a second call
// replaces the handler).
void InstallFatalSignalHandler(FatalSignalHandler handler);

// Async-signal-safe: creates or empties `path` and writes `size` bytes.
bool WriteFileSignalSafe(const char* path, const char* data, size_t size);
// Async-signal-safe: writes to stderr.
void WriteStderrSignalSafe(const char* data, size_t size);

}  // namespace platform
