#pragma once
// The area lists other programs of the node read: the classic AREAS.BBS with
// the links of each area, the area definitions of the TimEd and GoldEd
// message readers (older and 2.5 form) and of the Squish mail processor.
// Each export rewrites its whole file through a temporary file, so a reader
// never sees half a list and a failed write keeps the old one.
//
// Header of AREAS.BBS, TimEd and GoldEd files (Squish has none):
//   "; created by <ProgName> <ProgVersion>   dd.mm.yy"
//   ";"
//
// AREAS.BBS: the header, "=", then one line per area of base type E, H, J,
// P or S: the area part ("P tag", "!path tag", "nr tag", "$path tag")
// padded to 40, two blanks, then every connected link and a blank, shortened
// against the link before it (zone and net left out when equal).
//   !/msg/fido                   FIDO         2:240/1 5 241/7
//
// TimEd: the header, the netmail folder, ";", then per area
//   EchoArea  "desc" TAG -J path / nr -H / path / path -$   [-P aka]
//
// GoldEd: the header, HUDSONPATH, EZYCOMMSGBASE, the *.MSG netmail folder,
// then per area
//   AREA TAG "desc" JE path / HE nr / FE path / ME path / EE nr   [aka]
//
// GoldEd 2.5: the header, HUDSONPATH, HUDSONSYSPATH, JAMPATH,
// EZYCOMMSGBASE, the *.MSG netmail folder, then per area
//   AREADEF TAG "desc" group Echo Jam path ... aka (Loc)
//
// Squish: per area of kind N, E, B or D and base type N, S or P
//   EchoArea        TAG                  path            -$ -p2:240/1 2:240/5
//
// Lines end in LF. Tags and descriptions may come from outside (areas that
// were created automatically, descriptions from uplink lists), so a control
// byte in them becomes a blank and cannot split a line, and a double quote
// inside a quoted description becomes an apostrophe and cannot end it early.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "shared/msgbase/msg_base_type.h"

class TArea;
class TMainConfig;
class TMsgBase;

// The areas an area-list export writes, in the order given; the areas stay
// owned by their list.
using AreaRefs = std::vector<const TArea*>;

// The places the configuration names besides the areas, which the reader
// lists head their files; the views refer to the configuration's own
// strings.
struct AreaListPlaces {
  std::string_view HudsonPath;
  std::string_view EzycomPath;
  std::string_view JamPath;
  // The netmail folder: its path, its base-type letter and, for a Hudson
  // folder, its board (0 when it is not open).
  std::string_view NetmailPath;
  MsgBaseType NetmailBaseTyp;
  uint16_t NetmailBoard;
};

// Each writes fileName anew from areas and does nothing without a file name;
// WriteAreasBbs also nothing for no areas. A list that cannot be written is
// reported and the old one stays.
void WriteAreasBbs(const std::string& fileName, const AreaRefs& areas);
void WriteTimEdAreas(const std::string& fileName, const AreaRefs& areas, const AreaListPlaces& places);
void WriteGoldEdAreas(const std::string& fileName, const AreaRefs& areas, const AreaListPlaces& places);
void WriteGoldEd25Areas(const std::string& fileName, const AreaRefs& areas, const AreaListPlaces& places);
void WriteSquishAreas(const std::string& fileName, const AreaRefs& areas);

// The places settings name; the netmail board is netmailFolder's when the
// folder is open (not null), else 0.
AreaListPlaces ListPlacesOf(const TMainConfig& settings, TMsgBase* netmailFolder);
// Writes, from areas, each list whose AutoExport switch settings set and
// whose file settings name: AREAS.BBS, TimEd, GoldEd (the 2.5 form) and
// Squish. Run after a changed area store was saved.
void AutoExportAreaLists(const TMainConfig& settings, const AreaRefs& areas,
                         const AreaListPlaces& places);
