#pragma once
// The Imail mail processor's configuration: addresses, paths, options and
// limits from its system file, groups, links and areas with their connected
// links. Text fields are zero-ended.
//
// imail.cf, one record of 6002 bytes:
//      2   1  4 and 1 at 3: the version read here
//     41  16x8  own addresses (TNodeAddr), zone 0: empty entry
//   2371  80  netmail directory        3451  1  0x02 kill empty netmail, 0x20 multi-line
//   2611  80  outbound                 3452  1  0x02: keep area-manager replies
//   2851  80  unsecure inbound         3462  2  archive limit (KB)
//   2931  80  echomail toss log        3466  2  packet limit (KB)
//   3091  80  semaphore directory      3470  1  mailer: 0 FrontDoor, 1 Binkley, 2 InterMail
//   5310  80  JAM log file             3485  1  days to hold
// imail.gr, records of 181 bytes, the groups A, B, C, ... in order:
//      0  27  description   27  1  low four bits: base type of new areas
//     28  80  directory of new areas
// imail.nd, records of 195 bytes:
//      0   8  address        69  26  group letters   137  4  messages sent
//      8  37  sysop name     98   1  options         141  4  bytes sent
//     46  21  area-manager  103   9  packet password 150  2  level
//             password
// imail.ar, records of 2194 bytes:
//      0  51  tag           194   1  low four bits base type, high four bits kind
//     51  60  description   195   1  board number    280  1  extra days (AgeExtra)
//    112  64  origin        196  80  base path       281  2  maximum messages
//    176   1  group letter  276   1  options         360  2  read level
//                                                    362  2  write level
//    394  200x9  connected nodes: an address and one byte
// Base-type codes: 1 *.MSG, 2 Squish, 3 Hudson, 4 JAM, others passthrough.
#include <cstdint>
#include <string>

#include "shared/msgbase/msg_base_type.h"

class TImportTarget;

// The base type of an Imail code.
MsgBaseType ImailBaseType(uint8_t code);

class TImailImporter {
 public:
  // dir: the Imail directory, ending in '/'.
  TImailImporter(TImportTarget& config, const std::string& dir) : Config(config), Dir(dir) {}
  // Every file that exists is read; then the main configuration, the group
  // file and the changed stores are written.
  void Run();

 private:
  void ImportSystem();
  void ImportGroups();
  void ImportNodes();
  void ImportAreas();

  TImportTarget& Config;
  std::string Dir;
};
