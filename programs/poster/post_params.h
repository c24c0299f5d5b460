#pragma once
// The command line of TXRPOST2: the text file, the target (an area tag or
// NETMAIL with its groups or address list) and the options -subj:, -to:,
// -from:, -orig:, -dest: and -f. Parameters cannot hold blanks, so '_'
// stands for one in the names and the subject.
#include <string>
#include <vector>

#include "support/znlib/nodeaddr.h"

struct PostParams {
  std::string Area;  // the target upper-cased: an area tag or NETMAIL[,...]
  std::string From;
  std::string To;
  std::string Subject;
  TNodeAddr Orig{};  // all zero: not given
  TNodeAddr Dest{};
  bool FileAttach = false;
  bool Netmail = false;
  std::string TextFile;
  std::string GroupSpec;  // behind the comma of NETMAIL, as typed
};

inline const std::string kDefaultFromName = "TXRPost";

// Reads the parameters (at least two) into params; false, with the reason
// reported, when nothing is to be posted: the text file is missing, an
// address is not complete, a word behind the target is no known option.
bool ParsePostParams(const std::vector<std::string>& args, PostParams& params);
