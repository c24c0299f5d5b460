/*
 * TImportTarget's methods act on the parts it refers to. Lookups go to the link and area lists,
 * and each write puts one file into HomeDir at the moment it is called, so a HomeDir changed by an
 * earlier step moves where later files go. ImportTargetOf binds a target to the installer's
 * configuration object. It first creates any missing link or area list and reads the group file,
 * so that every reference has an object to refer to. The target holds only references, so it must
 * not outlive the configuration it was built from.
 */
#include "programs/installer/import_target.h"

#include <memory>

#include "shared/config/alias_list.h"
#include "shared/config/area_collection.h"
#include "shared/config/group_record.h"
#include "shared/config/link_collection.h"
#include "shared/config/main_config.h"
#include "shared/config/program_base.h"

TArea* TImportTarget::FindArea(const std::string& tag) const { return Areas.Find(tag); }

TLink* TImportTarget::FindLink(const TNodeAddr& addr) const { return Links.FindLink(addr); }

bool TImportTarget::AddAlias(const std::string& name, const std::string& area) {
  // The lambda lets the alias list ask whether a tag names a known area.
  return Aliases.Add(name, area, [this](const std::string& tag) { return FindArea(tag) != nullptr; });
}

void TImportTarget::WriteSettings() const { Settings.Write(HomeDir + "tavrix.ini"); }

void TImportTarget::WritePackers() const {
  WritePackerFile(HomeDir + "txrzip.ini", Packers, {PackerPath, Os2PackerPath, WinPackerPath});
}

void TImportTarget::WriteGroups() const { WriteGroupFile(HomeDir + "txrgroup.ini", Groups); }

void TImportTarget::ReadAliases() {
  // The same known-area check is applied to the aliases read from the file.
  Aliases.Read(HomeDir + "txralias.cfg", [this](const std::string& tag) { return FindArea(tag) != nullptr; });
}

void TImportTarget::WriteAliases() const { Aliases.Write(HomeDir + "txralias.cfg"); }

void TImportTarget::SaveLinksIfChanged() {
  // Saved only when the list reports a change; an unchanged list leaves txrlink.ini untouched.
  if (Links.IsModified()) Links.SaveIni(HomeDir + "txrlink.ini");
}

void TImportTarget::SaveAreasIfChanged() {
  if (Areas.IsModified()) Areas.SaveIni(HomeDir + "txrarea.ini");
}

TImportTarget ImportTargetOf(TProgramBase& config) {
  // Lists are created on first use, so later targets bind to the same lists and see earlier steps'
  // changes.
  if (!config.LinkList) config.LinkList = std::make_unique<TLinkCollection>();
  if (!config.AreaList) config.AreaList = std::make_unique<TAreaCollection>();
  // Read before GroupList is dereferenced in the returned target.
  config.ReadGroupIni();
  return TImportTarget{.Settings = config,
                       .Packers = config.PackerTable,
                       .PackerPath = config.PackerPath,
                       .Os2PackerPath = config.Os2PackerPath,
                       .WinPackerPath = config.WinPackerPath,
                       .Links = *config.LinkList,
                       .Areas = *config.AreaList,
                       .Groups = *config.GroupList,
                       .Aliases = config.Aliases,
                       .HomeDir = config.HomeDir,
                       .ProgramDir = config.ProgramDir};
}
