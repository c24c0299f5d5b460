#pragma once
// Two different messages whose duplicate-check keys share the checksum of
// the store, for tests of what the toss does with such a pair.
#include <cstdint>
#include <cstdio>
#include <string>
#include <unordered_map>
#include <utility>

#include "support/znlib/strcrc.h"

namespace dupe_collision {

// Two MSGIDs "<prefix><serial>" whose keys with the writer's name (MSGID +
// name, as the store forms them) have the same checksum: a birthday search
// over serials of 8 hex digits spread as real ones are, which meets a pair
// after about 80,000. (Serials counted up in decimal differ in too few bits
// for the CRC to map two of them alike.)
inline std::pair<std::string, std::string> CollidingMsgids(const std::string& prefix, const std::string& from) {
  std::unordered_map<int32_t, std::string> seen;
  for (uint32_t n = 1;; ++n) {
    char serial[9];
    std::snprintf(serial, sizeof serial, "%08x", n * 2654435761u);
    std::string msgid = prefix + serial;
    const auto [it, inserted] = seen.emplace(znstring::STRCRC(msgid + from), msgid);
    if (!inserted) return {it->second, msgid};
  }
}

}  // namespace dupe_collision
