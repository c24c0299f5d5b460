#pragma once
// Setting up a new system in a directory: the directory with its work and
// temporary outbound directories, the file-handle budget, the main
// configuration, link, area and packer files where they are missing, and
// the program files copied from the directory the installer itself lies in.
#include <cstdint>
#include <string>

#include "shared/config/file_budget.h"

class TImportTarget;

// Installs into Dir ('\' taken as '/'; the case is kept, as Linux names
// are case-sensitive). False when Dir cannot be created (nothing else is
// done then) or when a program file could not be copied; every step
// reports through MessageProc.
bool InstallSystem(TImportTarget& config, const std::string& dir);
