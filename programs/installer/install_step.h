#pragma once
// Setting up a new system in a directory: the directory with its work and
// temporary outbound directories, the file-handle budget, the main
// configuration, link, area and packer files where they are missing, and
// the program files copied from the current directory.
#include <cstdint>
#include <string>

#include "shared/config/file_budget.h"

class TProgramBase;

// Installs into Dir ('\' taken as '/'; the case is kept, as Linux names
// are case-sensitive). False only when Dir cannot be created; every step
// reports through MessageProc.
bool InstallSystem(TProgramBase& config, const std::string& dir);
