#pragma once
// The command line of TXRCLN2: the command words PACK, PACKALL,
// PACKONE:<tag>, INDEX and LINK, and the switches /JAM /HMB /SQUISH /MSG
// (base formats to work on; none: all), /LINK (link while packing) and /NEW
// (LINK only the areas of the import list).
#include <string>
#include <vector>

struct CleanerArgs {
  bool Pack = false;
  bool PackAll = false;
  bool PackOne = false;
  bool Index = false;
  bool Link = false;
  std::string PackOneTag;  // upper case
  bool Jam = false;
  bool Hmb = false;
  bool Squish = false;
  bool Msg = false;
  bool New = false;
  bool AnyCommand = false;
  // The first word that is neither a command nor a switch the cleaner
  // reads ("-PACK" is none); '' when none.
  std::string Unknown;
};

CleanerArgs ParseCleanerArgs(const std::vector<std::string>& args);
