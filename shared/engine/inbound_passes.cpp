/*
 * Builds the inbound passes in order: the local inbound, the secure pass (temp inbound, then main
 * inbound) and the insecure inbound. Each directory carries a number, a name and the packet class
 * of its pass. When the local inbound resolves to the same directory as another inbound, the local
 * inbound is dropped and each clashing path is reported.
 */
#include "shared/engine/inbound_passes.h"

#include <filesystem>

namespace {

// Directories are compared after resolving links and dot parts. On a resolve error the text is
// used as given. Trailing slashes are cut, but never the last character, so "/in//" gives "/in"
// and "/" stays "/".
std::string RealDir(const std::string& dir) {
  std::error_code ec;
  const auto real = std::filesystem::weakly_canonical(std::filesystem::path(dir), ec);
  std::string text = ec ? dir : real.string();
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  return text;
}

}  // namespace

std::vector<TInboundPass> InboundPasses(const std::string& local, const std::string& tmp,
                                        const std::string& in, const std::string& unsecure,
                                        std::vector<std::string>& clashes) {
  clashes.clear();
  std::string localInbound = local;
  if (!localInbound.empty()) {
    const std::string real = RealDir(localInbound);
    for (const std::string* other : {&in, &unsecure, &tmp})
      if (!other->empty() && RealDir(*other) == real) {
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
