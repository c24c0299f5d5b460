#pragma once
// The run-time error file "tavrix.err" in the home directory.
#include <cstdint>
#include <string>

// From now on a fatal signal or an uncaught exception writes the error file
// into homeDir (which ends in '/') and reports the error.
void ArmRuntimeErrorFile(const std::string& homeDir);

// Writes the error file with the given run-time error code and address, and
// reports the error through MessageProc.
void WriteRuntimeErrorFile(int code, uintptr_t address);
