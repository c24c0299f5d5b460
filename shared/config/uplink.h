#pragma once
// Uplinks: the nodes from which areas are ordered, per zone and group. They
// live in "txruplnk.ini", one section per uplink in list order, written as
// "UpLink1", "UpLink2", ... (the names do not matter when reading):
//
//   [UpLink1]
//   ZONE=2                     a section without a zone is dropped
//   AKA=2:240/100              the uplink's address
//   GROUP=A                    group of the areas ordered there
//   MGR=AreaMgr                name of its area manager (the default)
//   ECHOLISTFILE=/fido/backbone.na
//   READLEVEL=10               levels of areas created from it
//   WRITELEVEL=10
//   AREAMAXMSGS=500            defaults of those areas
//   AREAMINMSGS=50
//   AREADAYSOLD=30
//
// Every key is written; a missing number reads as 0.
//
// The older form "TXRUPLNK.CFG" holds one uplink a line: zone, address and
// group letter as words separated by blanks or commas, then manager name,
// echo list file, read level and write level as comma-separated fields
// (fields 4 to 7 of the line). ';' starts a comment.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "support/znlib/nodeaddr.h"

class TIniFile;
struct TIniSection;

constexpr size_t kUplinkMgrSize = 20;
constexpr size_t kUplinkEchoListFileSize = 255;

struct UplinkRecord {
  int32_t Key = 0;  // Zone * 256 + length of EchoListFile; not stored
  uint16_t Zone = 0;
  TNodeAddr Aka{};
  char Group = ' ';
  std::string Mgr;
  std::string EchoListFile;
  uint16_t ReadLevel = 0;
  uint16_t WriteLevel = 0;
  uint16_t AreaMaxMsgs = 0;
  uint16_t AreaMinMsgs = 0;
  uint16_t AreaDaysOld = 0;
};

class TUplink {
 public:
  UplinkRecord Rec;
};

// The uplinks in file order.
using TUplinkList = std::vector<std::unique_ptr<TUplink>>;

// The uplink one section of txruplnk.ini describes; nullptr for a section
// without a zone.
std::unique_ptr<TUplink> UplinkFromSection(const TIniSection& section);
void WriteUplinkSection(TIniFile& ini, const std::string& name, const UplinkRecord& rec);
// The uplink of one line of the older file (comment already cut off,
// trimmed, not empty); nullptr when the zone is not a number.
std::unique_ptr<TUplink> UplinkFromOldLine(const std::string& line);

// Adds the uplinks of fileName to uplinks; a missing file adds none. False
// when the file is no INI document (reported).
bool ReadUplinkFile(const std::string& fileName, TUplinkList& uplinks);
// Writes every uplink to fileName (also none, so a conversion from the older
// file happens only once).
void WriteUplinkFile(const std::string& fileName, const TUplinkList& uplinks);
// Adds the uplinks of the older file form (UplinkFromOldLine); a missing
// file adds none.
void ReadOldUplinkFile(const std::string& fileName, TUplinkList& uplinks);

// The uplink store of a home directory (homeDir ending in '/'), read only
// while uplinks is null: txruplnk.ini, or without it the older
// TXRUPLNK.CFG, converted and written as txruplnk.ini at once (the older
// file stays). False when txruplnk.ini is no INI document (reported).
bool LoadUplinkStore(std::unique_ptr<TUplinkList>& uplinks, const std::string& homeDir);
// Writes uplinks to homeDir's txruplnk.ini; nothing without a list.
void SaveUplinkStore(const TUplinkList* uplinks, const std::string& homeDir);
