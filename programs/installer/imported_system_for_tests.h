#pragma once
// The system an installer test imports into: the settings, archivers and
// lists a step fills, held here and read from a home as a start of the
// configuration programs reads them (tavrix.ini, txrlink.ini, txrarea.ini,
// txrgroup.ini, txrzip.ini or the default archivers); Target hands them to
// the steps. Nothing else of a program start runs.
#include <string>

#include "platform/file_system.h"
#include "programs/installer/import_target.h"
#include "shared/config/alias_list.h"
#include "shared/config/area_collection.h"
#include "shared/config/group_record.h"
#include "shared/config/ini_file.h"
#include "shared/config/link_collection.h"
#include "shared/config/main_config.h"
#include "shared/config/packer_table.h"
#include "shared/config/store_snapshot.h"

class ImportedSystem : public TMainConfig {
 public:
  // home: with its '/'.
  explicit ImportedSystem(const std::string& home) : HomeDir(home) {}

  TArea* FindArea(const std::string& tag) const { return Target.FindArea(tag); }
  TLink* FindLink(const TNodeAddr& addr) const { return Target.FindLink(addr); }
  // The description of the group with that letter; '' when there is none.
  std::string GetGroupName(char letter) {
    const GroupRecord* group = Groups.Find(letter);
    return group ? group->Desc : std::string();
  }

  std::string HomeDir, ProgramDir, PackerPath, Os2PackerPath, WinPackerPath;
  PackerTables PackerTable{};
  TLinkCollection Links;
  TAreaCollection Areas;
  TGroupList Groups;
  TAliasList Aliases;
  // False when a file of the home could not be read.
  bool Loaded = Load();
  TImportTarget Target{.Settings = *this,
                       .Packers = PackerTable,
                       .PackerPath = PackerPath,
                       .Os2PackerPath = Os2PackerPath,
                       .WinPackerPath = WinPackerPath,
                       .Links = Links,
                       .Areas = Areas,
                       .Groups = Groups,
                       .Aliases = Aliases,
                       .HomeDir = HomeDir,
                       .ProgramDir = ProgramDir};

 private:
  bool Load() {
    TIniFile document(HomeDir + "tavrix.ini");
    bool loaded = document.Status() == TIniStatus::Ok && Read(document, HomeDir);
    loaded = ReadGroupFile(HomeDir + "txrgroup.ini", Groups) && loaded;
    const std::string links = HomeDir + "txrlink.ini", areas = HomeDir + "txrarea.ini";
    if (platform::PathExists(links)) loaded = Links.LoadIni(links) && loaded;
    if (platform::PathExists(areas)) loaded = Areas.LoadIni(areas, &Links) && loaded;
    // What the next save compares the files with, as after a program start.
    if (loaded) {
      Links.Known = TStoreSnapshot::OfFile(links);
      Areas.Known = TStoreSnapshot::OfFile(areas);
    }
    PackerDirs dirs;
    if (platform::PathExists(HomeDir + "txrzip.ini"))
      loaded = ReadPackerFile(HomeDir + "txrzip.ini", PackerTable, dirs) && loaded;
    else
      PackerTable = DefaultPackerTables(dirs.PackerPath);
    PackerPath = dirs.PackerPath;
    Os2PackerPath = dirs.Os2PackerPath;
    WinPackerPath = dirs.WinPackerPath;
    return loaded;
  }
};
