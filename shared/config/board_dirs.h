#pragma once
// BoardDirs: the directories the configuration puts its Hudson and Ezycom
// boards in. Those areas keep only a board number, so where their base lies
// depends on these. The views refer to the configuration's own strings and
// are handed in per call, never kept.
#include <string_view>

struct BoardDirs {
  std::string_view Hudson;
  std::string_view Ezycom;
};
