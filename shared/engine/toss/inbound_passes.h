#pragma once
// The inbound directories the toss reads, in their order of trust: first the
// local inbound (packets written on this system), then the secure ones (the
// temporary inbound and the inbound), last the unsecure inbound. A local
// inbound that is another inbound under another name (a symbolic link, a
// trailing '/', a ".." part) is left out, so remote mail never passes as
// local.
#include <string>
#include <vector>

#include "shared/engine/toss/toss_codes.h"

struct TInboundDir {
  std::string dir;  // '' when not configured
  int textNr;       // the language text that announces it
  const char* key;  // its key in tavrix.ini
};

struct TInboundPass {
  std::vector<TInboundDir> dirs;
  PktClass cls;
};

// The three passes over the configured directories. `clashes` gets each
// other inbound the local inbound turned out to be.
std::vector<TInboundPass> InboundPasses(const std::string& local, const std::string& tmp,
                                        const std::string& in, const std::string& unsecure,
                                        std::vector<std::string>& clashes);
