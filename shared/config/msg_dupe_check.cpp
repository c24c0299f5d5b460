/*
 * Forms an echomail's duplicate key and checks it against the area's checksum store. DupeKeyParts
 * builds the two key parts. IsDupeKey only passes them on to the store, either to look them up or
 * to record them. IsDupe chains the two for one message and always asks the store to record a new
 * key.
 */
#include "shared/config/msg_dupe_check.h"

#include "shared/msgbase/mem_msg.h"
#include "support/txrlib/txrcrc.h"

namespace {

constexpr std::size_t kKeyLineLength = 80;
constexpr int kKeyLines = 3;

}  // namespace

void DupeKeyParts(TMemMsg& msg, std::string& part1, std::string& part2) {
  msg.GetKludge("\x01MSGID:", part1);
  if (part1.empty()) {
    // This rewinds to the start of the text so that the three reads begin at the first text line.
    // Each read takes at most 80 characters, so a long line uses up more than one of the three.
    msg.SetCursor(0);
    part1 = msg.GetSubject();
    std::string line;
    for (int i = 0; i < kKeyLines; ++i) {
      msg.ReadLine(line, kKeyLineLength);
      part1 += line;
    }
  }
  part2 = msg.GetFrom();
}

bool IsDupeKey(const std::string& areaTag, const std::string& part1, const std::string& part2,
               bool record) {
  return txrcrc::DLLCRCDUPECHECK(areaTag, part2, part1, record);
}

bool IsDupe(const std::string& areaTag, TMemMsg* msg) {
  if (!msg) return false;
  std::string part1, part2;
  DupeKeyParts(*msg, part1, part2);
  return IsDupeKey(areaTag, part1, part2, true);
}
