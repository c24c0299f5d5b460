// The program base's packer table: "txrzip.ini" in the home directory, or
// the defaults from the archivers found when that file is missing.
#include "shared/config/external_packer.h"
#include "shared/config/program_base.h"

namespace {

// Bundles the three packer directories so that reading txrzip.ini can change them and writing can
// store them.
PackerDirs DirsOf(const TProgramBase& base) {
  return {base.PackerPath, base.Os2PackerPath, base.WinPackerPath};
}

}  // namespace

void TProgramBase::ReadZipIni() {
  PackerDirs dirs = DirsOf(*this);
  // A failed read marks the run Fatal, but the directories are still copied back afterwards.
  if (!ReadPackerFile(HomeDir + "txrzip.ini", PackerTable, dirs)) InitStatus = InitState::Fatal;
  PackerPath = dirs.PackerPath;
  Os2PackerPath = dirs.Os2PackerPath;
  WinPackerPath = dirs.WinPackerPath;
}

void TProgramBase::WriteZipIni() { WritePackerFile(HomeDir + "txrzip.ini", PackerTable, DirsOf(*this)); }

// The default table is built from PackerPath alone; the OS/2 and Windows paths are not passed.
void TProgramBase::DefaultPackers() { PackerTable = DefaultPackerTables(PackerPath); }

std::vector<std::string> TProgramBase::BuildPackerCommand(int N, const std::string& Archive,
                                                          const std::string& FilesOrPath,
                                                          bool IsList, bool Add) const {
  return ::BuildPackerCommand(PackerTable, PackerPath, N, Archive, FilesOrPath, IsList, Add);
}

std::vector<std::string> TProgramBase::PackerFor(const std::string& Archive,
                                                 const std::string& FilesOrPath, bool IsList,
                                                 bool Add) const {
  return ::PackerFor(PackerTable, PackerPath, Archive, FilesOrPath, IsList, Add);
}

int16_t TProgramBase::PackFiles(int16_t Packer, bool IsList, const std::string& Archive,
                                const std::string& Files, bool EraseInputs) {
  // A packer number of 0 or less returns NoPackerCommand without building or running a command.
  if (Packer <= 0) return NoPackerCommand;
  const int16_t result = ::PackFiles(
      [&](const std::string& archive, const std::string& files) {
        // Every command built here is an add command (Add true) for packer N. ::PackFiles supplies
        // the archive and file arguments.
        return BuildPackerCommand(Packer, archive, files, IsList, true);
      },
      IsList, Archive, Files, EraseInputs, PackerTimeLimit);
  // A failed archiver leaves UnzipError in InitStatus, for packing as well as unpacking.
  if (ArchiverFailed(result)) InitStatus = InitState::UnzipError;
  return result;
}

int16_t TProgramBase::UnpackArchive(const std::string& TargetDir, const std::string& Archive) {
  // The packer is picked from the archive itself, with Add false. Each output line is logged under
  // Entpacke, and the unpacked size is capped by UnpackLimitBytes.
  const int16_t result = ::UnpackArchive(
      [this](const std::string& archive, const std::string& dir) {
        return PackerFor(archive, dir, false, false);
      },
      [this](const std::string& line) { WriteLog(LogKind::Entpacke, nullptr, nullptr, line); },
      TargetDir, Archive, UnpackLimitBytes(), PackerTimeLimit);
  if (ArchiverFailed(result)) InitStatus = InitState::UnzipError;
  return result;
}

int64_t TProgramBase::UnpackLimitBytes() const {
  // MaxUnpackSize is in units of 1024 bytes, and 0 or less falls back to DefaultMaxUnpackSize. For
  // example, 2048 gives 2097152 bytes. Widening to int64 before the multiply keeps large values
  // from overflowing.
  return int64_t{MaxUnpackSize > 0 ? MaxUnpackSize : DefaultMaxUnpackSize} * 1024;
}
