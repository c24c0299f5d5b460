#include "programs/installer/install_step.h"

#include <filesystem>
#include <memory>
#include <system_error>
#include <vector>

#include "platform/file_system.h"
#include "shared/config/config_dir.h"
#include "shared/config/file_util.h"
#include "shared/config/ini_file.h"
#include "shared/config/message_proc.h"
#include "shared/config/processor_flags.h"
#include "shared/config/program_base.h"
#include "support/znlib/znstring.h"

namespace {

void Report(const std::string& text) { MessageProc(0, text, 4); }
void ReportError(const std::string& text) { MessageProc(-1, text, 4); }

// A program file set: when the tested name is missing in the target, the
// files are copied, each group after its report. The tested names of the
// libraries and main programs are the older names without "2", so a
// target holding only the current ones gets them copied afresh.
struct CopyGroup {
  const char* report;
  std::vector<const char*> files;
};
struct CopyRow {
  const char* tested;
  std::vector<CopyGroup> groups;
};

const std::vector<CopyRow>& CopyList() {
  static const std::vector<CopyRow> rows = {
      {"libznlib.so", {{"kopiere Basis Library", {"libznlib2.so"}}}},
      {"libtxrlib.so", {{"kopiere Tosser Library", {"libtxrlib2.so"}}}},
      {"txrlng.cfg", {{"kopiere Sprachdatei", {"txrlng.cfg"}}}},
      {"txr", {{"kopiere Tosser", {"txr2"}}, {"kopiere Areamgr Helpfile", {"areafix.hlp"}}}},
      {"txrcfg",
       {{"kopiere Config Programm", {"txrcfg2"}},
        {"kopiere Hilfe System", {"txrcfg.hlp", "txrcfg.idx"}}}},
  };
  return rows;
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

void CopyProgramFiles(const std::string& programDir, const std::string& dir) {
  if (!programDir.empty() && SameDirectory(programDir, dir)) return;
  for (const CopyRow& row : CopyList()) {
    if (fileutil::FileExists(dir + row.tested)) continue;
    for (const CopyGroup& group : row.groups) {
      Report(group.report);
      for (const char* file : group.files) {
        if (!fileutil::CopyFile(file, dir + file))
          ReportError(std::string("kann ") + file + " nicht kopieren");
      }
    }
  }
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

bool InstallSystem(TProgramBase& config, const std::string& typedDir) {
  const std::string dir = ConfigDir(typedDir, 255);

  if (!fileutil::DirExists(dir)) {
    Report("erstelle Verzeichnis " + dir);
    if (!fileutil::MakePath(dir)) {
      ReportError("Verzeichnist konnte nicht erstellt werden");
      return false;
    }
  }

  config.HomeDir = dir;
  config.LogPath = dir;
  SetUpSubdirectory(dir, "work", "erstelle Arbeitsverzeichnis", config.WorkPath);
  SetUpSubdirectory(dir, "tmpout", "erstelle temporäres Outboundverzeichnis", config.TmpOutBound);

  // The budget of open files follows the limit this process runs under.
  Report("suche Limit offener Dateien (ulimit -n)");
  config.MaxFilesOpen = MaxFilesForLimit(platform::FileHandleLimit());
  Report("Setze max. gleichzeitig offene Dateien zu " + std::to_string(config.MaxFilesOpen));

  if (fileutil::FileExists(dir + "tavrix.ini")) {
    Report("tavrix.ini bereits vorhanden");
  } else {
    Report("erstelle tavrix.ini");
    config.SetFlag(ProcessorFlag::Kill0ByteNM, true);
    config.SetFlag(ProcessorFlag::StrictAkaCheck, true);
    config.SetFlag(ProcessorFlag::PathDupeCheck, true);
    config.SetFlag(ProcessorFlag::CRCDupeCheck, true);
    config.WriteIni();
  }

  CreateStore(dir, "txrlink.ini", config.LinkList.get(), platform::kPrivateFileMode);
  CreateStore(dir, "txrarea.ini", config.AreaList.get(), platform::kDefaultFileMode);

  if (fileutil::FileExists(dir + "txrzip.ini")) {
    Report("txrzip.ini bereits vorhanden");
  } else {
    Report("erstelle " + dir + "txrzip.ini");
    config.DefaultPackers();
    config.WriteZipIni();
  }

  CopyProgramFiles(config.ProgramDir, dir);
  Report("kopieren durchgeführt");
  return true;
}
