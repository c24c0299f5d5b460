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
};

CleanerArgs ParseCleanerArgs(const std::vector<std::string>& args);
