/*
 * Builds the toss's three inbound passes, first dropping the local inbound when its canonical path
 * equals that of any other configured inbound and listing each such clash.
 */
#include "shared/engine/toss/inbound_passes.h"

#include "platform/file_system.h"

std::vector<TInboundPass> InboundPasses(const std::string& local, const std::string& tmp,
                                        const std::string& in, const std::string& unsecure,
                                        std::vector<std::string>& clashes) {
  clashes.clear();
  std::string localInbound = local;
  if (!localInbound.empty()) {
    const std::string real = platform::CanonicalPath(localInbound);
    // The loop goes on after a match, so a local inbound equal to several others lists each of
    // them.
    for (const std::string* other : {&in, &unsecure, &tmp})
      if (!other->empty() && platform::CanonicalPath(*other) == real) {
        clashes.push_back(*other);
        localInbound.clear();
      }
  }
  return {
      {{{localInbound, 100, "LocalInbound"}}, PktClass::Local},
      {{{tmp, 101, "TmpInbound"}, {in, 102, "InBound"}}, PktClass::Secure},
      {{{unsecure, 103, "UnSecInBound"}}, PktClass::Insecure},
  };
}
