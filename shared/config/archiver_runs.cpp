/*
 * Binds an ArchiverSetup to the generic PackFiles and UnpackArchive runners by handing them
 * lambdas that build the command from the setup's packer tables and path. Each call passes the
 * runner's result code back unchanged. When ArchiverFailed classes that result as a failure, the
 * call also sets the status that the setup refers to, to UnzipError.
 */
#include "shared/config/archiver_runs.h"

#include "shared/fileio/archive_type.h"

int16_t PackWithArchiver(const ArchiverSetup& setup, int16_t type, bool isList,
                         const std::string& archive, const std::string& files, bool eraseInputs) {
  // A type below 1 returns before any command is built, and RunStatus is left untouched.
  if (type <= 0) return NoPackerCommand;
  const int16_t result = PackFiles(
      [&](const std::string& archiveName, const std::string& filesToPack) {
        // The lambda captures setup and the arguments by reference, which holds only for the
        // duration of this call, matching the per-call lifetime of ArchiverSetup.
        return BuildPackerCommand(setup.Tables, setup.PackerPath, type, archiveName, filesToPack,
                                  isList, true);
      },
      isList, archive, files, eraseInputs, setup.TimeLimit);
  if (ArchiverFailed(result)) setup.RunStatus = InitState::UnzipError;
  return result;
}

int16_t UnpackWithArchiver(const ArchiverSetup& setup, const std::string& targetDir,
                           const std::string& archive) {
  // A kind of archive we know but cannot unpack is a gap in the table, not
  // an archive of no kind.
  const ArchiveType type = DetectArchive(archive);
  // The pre-check applies only to a type DetectArchive recognises and that lies within
  // PackerTypes; an unknown archive goes on to UnpackArchive, which decides for itself.
  if (type != arcUnknown && type <= PackerTypes &&
      BuildPackerCommand(setup.Tables, setup.PackerPath, type, archive, "", false, false).empty()) {
    setup.RunStatus = InitState::UnzipError;
    return NoExtractCommand;
  }
  const int16_t result = UnpackArchive(
      [&setup](const std::string& archiveName, const std::string& dir) {
        // The command is resolved through PackerFor with the archive name and directory that
        // UnpackArchive hands the lambda.
        return PackerFor(setup.Tables, setup.PackerPath, archiveName, dir, false, false);
      },
      setup.LogUnpack, targetDir, archive, setup.UnpackLimitBytes, setup.TimeLimit);
  if (ArchiverFailed(result)) setup.RunStatus = InitState::UnzipError;
  return result;
}
