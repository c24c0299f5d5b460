#pragma once
// The run's abort flag. ESC on the console and SIGINT/SIGTERM set it; the
// program checks it between packets and ends in order (stores saved, lock
// file released) instead of dying half-way.
namespace platform {

bool AbortRequested();
void RequestAbort();
void ClearAbort();
// From now on SIGINT and SIGTERM set the abort flag instead of ending the program.
void InstallAbortSignalHandlers();

}  // namespace platform
