#pragma once
// The archivers of the packer table (packer_table.h) run as
// external_packer.h runs them: packing with the add command of an archive
// type, unpacking with the extract command of the type the archive shows.
// An archiver that fails (ArchiverFailed) marks the run's status
// UnzipError, so that the run's end line shows it.
#include <cstdint>
#include <string>

#include "shared/config/external_packer.h"
#include "shared/config/init_state.h"
#include "shared/config/packer_table.h"

// What the archivers run with; the references point at the owner's own
// members, built per call and never kept.
struct ArchiverSetup {
  const PackerTables& Tables;
  // Put before relative templates.
  const std::string& PackerPath;
  // Seconds an archiver may run before it is killed as hung.
  int TimeLimit;
  // What an archive may unpack to, in bytes.
  int64_t UnpackLimitBytes;
  // Takes the log line of an unpack.
  PackerLog LogUnpack;
  // Set to UnzipError when an archiver fails.
  InitState& RunStatus;
};

// PackFiles with the add command of archive type `type` (1..10); below 1
// starts nothing (NoPackerCommand).
int16_t PackWithArchiver(const ArchiverSetup& setup, int16_t type, bool isList,
                         const std::string& archive, const std::string& files,
                         bool eraseInputs = true);
// UnpackArchive with the extract command of the type the archive shows;
// NoExtractCommand, without starting anything, when the table has none for
// a type it knows.
int16_t UnpackWithArchiver(const ArchiverSetup& setup, const std::string& targetDir,
                           const std::string& archive);
