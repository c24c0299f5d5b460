#pragma once
// The list of link passwords for other programs (a mailer's password file),
// in a format the sysop gives: words separated by blanks, where "%AKA"
// stands for the link's address and "%PWD" for its area-manager password,
// or "%PKTPWD" for its packet password. The list holds secrets; it is
// written readable by its owner only.
#include <string>
#include <vector>

#include "programs/configurator/list_file.h"
#include "shared/config/link_collection.h"

struct TPasswordFormat {
  std::vector<std::string> Words;  // at most 5, each at most 40 characters
  int PasswordColumn = -1;
  int AddressColumn = -1;
  bool PacketPassword = false;  // the packet password instead of the manager's
};

// Placeholders are found in any case.
TPasswordFormat ParsePasswordFormat(const std::string& format);

// A header and one line per link; a link without the password asked for
// gives an empty line.
TListLines PasswordLines(const TLinkCollection& links, const TPasswordFormat& format);
