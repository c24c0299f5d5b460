#pragma once
// TImportTarget: what the installer's steps fill and write of this system:
// the settings of tavrix.ini, the archivers of txrzip.ini, the link, area,
// group and alias lists, and the home directory their files are written to.
// It owns none of them: the installer hands the parts of its configuration
// object (ImportTargetOf), a test parts of its own on a scratch folder.
#include <string>

#include "shared/config/packer_table.h"

class TAliasList;
class TArea;
class TAreaCollection;
class TGroupList;
class TLink;
class TLinkCollection;
class TMainConfig;
class TProgramBase;
struct TNodeAddr;

// Built with its parts named: TImportTarget{.Settings = ..., .Packers = ...}.
struct TImportTarget {
  TMainConfig& Settings;
  // The archivers: their table and the directories txrzip.ini names.
  PackerTables& Packers;
  const std::string& PackerPath;
  const std::string& Os2PackerPath;
  const std::string& WinPackerPath;
  TLinkCollection& Links;
  TAreaCollection& Areas;
  TGroupList& Groups;
  TAliasList& Aliases;
  // Ends in '/'; a new installation moves it, and the later steps write there.
  std::string& HomeDir;
  // Where the installer's own program files lie, with its '/'.
  const std::string& ProgramDir;

  // nullptr when the list holds none.
  TArea* FindArea(const std::string& tag) const;
  TLink* FindLink(const TNodeAddr& addr) const;
  // An alias to a known area (or to none); false as TAliasList::Add.
  bool AddAlias(const std::string& name, const std::string& area);

  // Each writes its file in HomeDir: tavrix.ini, txrzip.ini, txrgroup.ini,
  // txralias.cfg; ReadAliases reads txralias.cfg when it exists.
  void WriteSettings() const;
  void WritePackers() const;
  void WriteGroups() const;
  void ReadAliases();
  void WriteAliases() const;
  // txrlink.ini and txrarea.ini, each only when its list changed.
  void SaveLinksIfChanged();
  void SaveAreasIfChanged();
};

// The parts of the installer's configuration object; the link, area and
// group lists are made (the groups read from the home) where it has none yet.
TImportTarget ImportTargetOf(TProgramBase& config);
