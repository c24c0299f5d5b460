#include "programs/installer/install_step.h"

#include <filesystem>
#include <memory>
#include <system_error>
#include <vector>

#include "platform/file_system.h"
#include "programs/installer/import_target.h"
#include "shared/config/area_collection.h"
#include "shared/config/config_dir.h"
#include "shared/config/ini_file.h"
#include "shared/config/link_collection.h"
#include "shared/config/main_config.h"
#include "shared/config/packer_table.h"
#include "shared/config/processor_flags.h"
#include "shared/config/shipped_files.h"
#include "shared/fileio/file_util.h"
#include "shared/fileio/message_proc.h"
#include "support/znlib/znstring.h"

namespace {

void Report(const std::string& text) { MessageProc(0, text, 4); }
void ReportError(const std::string& text) { MessageProc(-1, text, 4); }

// A program file set: when the tested name is missing in the target, the
// files are copied, each group after its report. The tested names of the
// libraries and main programs are the older names without "2", so a
// target holding only the current ones gets them copied afresh.
enum class FileKind { Program, Library, Data, Help };
struct CopyFileEntry {
  const char* name;
  FileKind kind;
};
struct CopyGroup {
  const char* report;
  std::vector<CopyFileEntry> files;
};
struct CopyRow {
  const char* tested;
  std::vector<CopyGroup> groups;
};

const std::vector<CopyRow>& CopyList() {
  using enum FileKind;
  static const std::vector<CopyRow> rows = {
      {"libznlib.so", {{"kopiere Basis Library", {{"libznlib2.so", Library}}}}},
      {"libtxrlib.so", {{"kopiere Tosser Library", {{"libtxrlib2.so", Library}}}}},
      {"txrlng.cfg", {{"kopiere Sprachdatei", {{"txrlng.cfg", Data}}}}},
      {"txr",
       {{"kopiere Tosser", {{"txr2", Program}}}, {"kopiere Areamgr Helpfile", {{"areafix.hlp", Help}}}}},
      {"txrcfg",
       {{"kopiere Config Programm", {{"txrcfg2", Program}}},
        {"kopiere Hilfe System", {{"txrcfg.hlp", Help}, {"txrcfg.idx", Help}}}}},
  };
  return rows;
}

// Where the distribution holds a file: beside the installer, or, for an
// installed system, in the library or data directory next to its bin/.
std::string SourceOf(const std::string& programDir, const CopyFileEntry& file) {
  std::vector<std::string> candidates = {programDir + file.name};
  if (file.kind == FileKind::Library) candidates.push_back(programDir + "../lib/" + file.name);
  if (file.kind == FileKind::Data || file.kind == FileKind::Help)
    candidates = ShippedFilePlaces(programDir, file.name);
  for (const std::string& candidate : candidates)
    if (fileutil::FileExists(candidate)) return candidate;
  return "";
}

// A subdirectory of the system: taken when it exists, else created.
void SetUpSubdirectory(const std::string& dir, const std::string& name,
                       const std::string& createReport, std::string& field) {
  const std::string path = dir + name + "/";
  if (fileutil::DirExists(path)) {
    field = path;
    return;
  }
  Report(createReport);
  if (fileutil::MakePath(path))
    field = path;
  else
    ReportError("Verzeichnis konnte nicht erstellt werden");
}

bool SameDirectory(const std::string& a, const std::string& b) {
  std::error_code ec;
  return std::filesystem::equivalent(a, b, ec) && !ec;
}

// True when every file that had to be copied was. The help files are
// copied where the distribution has them; without them the programs still
// run, so their absence is told but fails nothing.
bool CopyProgramFiles(const std::string& programDir, const std::string& dir) {
  if (programDir.empty()) {
    ReportError("Programmverzeichnis unbekannt, nichts kopiert");
    return false;
  }
  if (SameDirectory(programDir, dir)) return true;
  bool copied = true;
  for (const CopyRow& row : CopyList()) {
    if (fileutil::FileExists(dir + row.tested)) continue;
    for (const CopyGroup& group : row.groups) {
      Report(group.report);
      for (const CopyFileEntry& file : group.files) {
        const std::string source = SourceOf(programDir, file);
        if (source.empty() && file.kind == FileKind::Help) {
          Report(std::string(file.name) + " nicht in " + programDir + ", nicht kopiert");
          continue;
        }
        if (source.empty() || !fileutil::CopyFile(source, dir + file.name)) {
          ReportError(std::string("kann ") + file.name + " nicht aus " + programDir +
                      " kopieren");
          copied = false;
        }
      }
    }
  }
  return copied;
}

// A store file of the new system. The programs cannot start without it, so
// it is written also when nothing was taken yet: then as an empty document,
// which a collection's own SaveIni does not write.
template <class Collection>
void CreateStore(const std::string& dir, const std::string& name, Collection* list,
                 unsigned permissions) {
  if (fileutil::FileExists(dir + name)) {
    Report(name + " bereits vorhanden");
    return;
  }
  Report("erstelle " + dir + name);
  if (list && list->Count() > 0) {
    list->SaveIni(dir + name);
    return;
  }
  std::unique_ptr<TIniFile> empty = TIniFile::NewFile(dir + name);
  empty->FilePermissions = permissions;
  if (empty->Write() != 0) ReportError("kann " + dir + name + " nicht schreiben");
}

}  // namespace

bool InstallSystem(TImportTarget& config, const std::string& typedDir) {
  const std::string dir = ConfigDir(typedDir, 255);

  if (!fileutil::DirExists(dir)) {
    Report("erstelle Verzeichnis " + dir);
    if (!fileutil::MakePath(dir)) {
      ReportError("Verzeichnist konnte nicht erstellt werden");
      return false;
    }
  }

  // Settings that still name the home the installer started in follow the
  // system to its new home.
  const std::string oldHome = config.HomeDir;
  TMainConfig& settings = config.Settings;
  if (settings.SemaphorePath.empty() || settings.SemaphorePath == oldHome) settings.SemaphorePath = dir;
  if (settings.ImportLog.empty() || settings.ImportLog == oldHome + "import.log")
    settings.ImportLog = dir + "import.log";
  config.HomeDir = dir;
  settings.LogPath = dir;
  SetUpSubdirectory(dir, "work", "erstelle Arbeitsverzeichnis", settings.WorkPath);
  SetUpSubdirectory(dir, "tmpout", "erstelle temporäres Outboundverzeichnis", settings.TmpOutBound);

  // The budget of open files follows the limit this process runs under.
  Report("suche Limit offener Dateien (ulimit -n)");
  settings.MaxFilesOpen = MaxFilesForLimit(platform::FileHandleLimit());
  Report("Setze max. gleichzeitig offene Dateien zu " + std::to_string(settings.MaxFilesOpen));

  if (fileutil::FileExists(dir + "tavrix.ini")) {
    Report("tavrix.ini bereits vorhanden");
  } else {
    Report("erstelle tavrix.ini");
    settings.SetFlag(ProcessorFlag::Kill0ByteNM, true);
    settings.SetFlag(ProcessorFlag::StrictAkaCheck, true);
    settings.SetFlag(ProcessorFlag::PathDupeCheck, true);
    settings.SetFlag(ProcessorFlag::CRCDupeCheck, true);
    config.WriteSettings();
  }

  CreateStore(dir, "txrlink.ini", &config.Links, platform::kPrivateFileMode);
  CreateStore(dir, "txrarea.ini", &config.Areas, platform::kDefaultFileMode);

  if (fileutil::FileExists(dir + "txrzip.ini")) {
    Report("txrzip.ini bereits vorhanden");
  } else {
    Report("erstelle " + dir + "txrzip.ini");
    config.Packers = DefaultPackerTables(config.PackerPath);
    config.WritePackers();
  }

  if (!CopyProgramFiles(config.ProgramDir, dir)) {
    ReportError("kopieren unvollständig, bitte die fehlenden Dateien von Hand kopieren");
    return false;
  }
  Report("kopieren durchgeführt");
  return true;
}
