#pragma once
// The FastEcho mail processor's configuration, one binary file FASTECHO.CFG,
// in its versions 1.41, 1.45 and 1.46: system settings, group names, own
// addresses, routing rules (as lines of txrroute.cfg), areas and nodes.
// Text fields are zero-ended.
//
// File: the header (4644 bytes), an extension area of blocks (16-bit type,
// 32-bit size, the data), the node records, then the area records.
// Header:
//      0   2  revision: 5 (1.41), 6 (1.45, 1.46)
//      2   4  options (kill empty netmail, kill dupes, ...; 1.41 also
//             the mailer)
//      6   2  number of nodes           8   2  number of areas
//     12  56  netmail directory        68  56  Hudson base directory
//    124  56  inbound                 180  56  outbound
//    236  56  packer directory (1.41) 292  56  log file (1.45, 1.46)
//    684  56  packer directory        740  56  unsecure inbound (1.45, 1.46)
//    908  56  semaphore directory     964  56  BBS directory
//   1148  56  local inbound          2665   1  BBS code
//   3250   1  number of own addresses
//   3810   2  route records          3816   1  group names (1.45, 1.46)
//   3818   2  mailer bits (1.45, 1.46): 0x01 FrontDoor, 0x02 InterMail,
//             0x10 Binkley, 0x40 McMail; 0x04 and 0x20 mailers without
//             a type here
//   4630   2  area record size       4638   2  node record size (1.45, 1.46)
//   4640   4  size of the extension area
// Blocks: 12 group names (36 bytes each; 1.41: type 2, 26 of 35 bytes),
// 3 sysop names per node (1.41, 36 bytes each), 7 own addresses (42 bytes
// each, the first 8 a TNodeAddr), 9 route records (128 bytes: the target,
// then 15 patterns; 1.41 the patterns from offset 8), 0x000A and 0x100A
// the packer lists for DOS and OS/2 (1.45, 1.46; 74 bytes an entry: 6 tag,
// 56 command, 4 list switch, 1 ratio, 7 reserved).
// Node record 1.45/1.46, of the size the header gives (95 bytes and one bit
// per area FastEcho was set up for: 607 for 4,096 areas, 223 for 1,024):
//      0   8  address                 27   9  packet password
//     16   1  own address to use      36   9  area-manager password
//     20   3  option bits, below      45   2  level
//     47   4  group bits (clear: member)
//     59  36  sysop name              95  ...  area bits, bit 7 first
// Option bits, from the lowest of byte 20: 0 passive, 1 type 2+, 2 ARCmail
// 0.60 names, 3 toss-scan, 4 umlauts, 5 export by name, 6 may create
// areas, 7 no rescan, 8-9 ARCmail status (0 normal, 1 hold, 2 crash),
// 10 ARCmail direct, 11 no file
// attaches, 12-13 manager status, 14 manager direct, 15 no help, 16 no
// notify, 17-20 packer (the number of an entry of the packer list; 15:
// plain packets), 21-22 packing priority.
// Area record 1.45/1.46 (190 bytes read):
//      0  52  tag                      61   1  group code
//     52   2  board number             62   2  base type 0x0f, kind 0xf0
//     54   2  conference number
//     56   2  read level               76   2  days old
//     58   2  write level              78   2  maximum messages
//     60   1  own address (0-based)    80   2  extra days (AgeExtra)
//     82  56  base path               138  52  description
//     64   2  flag bits: 0x02 tiny SEEN-BYs, 0x08 passive, 0x20 mandatory
//             (also 0x01 auto-added, 0x04, 0x10, 0x40, 0x80, not taken)
// Node record 1.41 (306 bytes): 0 address, 20 options, 22 level, 24 packet
// password (9), 33 area-manager password (9), 42 group bits, 50 area bits.
// Area record 1.41 (164 bytes): 0 tag, 41 kind, 42 board, 44 maximum
// messages, 46 base type (0x700) and group code (0xf8), 48 days old,
// 50 conference number, 52 read level, 54 write level, 56 flag bits as in
// 1.46, 60 extra days, 66 base path, 122 description.
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/file.h"
#include "programs/installer/import_job.h"
#include "support/znlib/nodeaddr.h"

class TArea;
class TLink;

enum class FastEchoVersion { V141, V145, V146 };

// The menu step: dir is the FastEcho directory ('' takes the environment
// variable FE); the main configuration is written when the file was read.
void ImportFastEcho(TImportTarget& config, const std::string& dir, FastEchoVersion version);

// The routing file line of one route record; '' when the record gives
// none. patternOffset: where the 15 patterns start (0, or 8 for 1.41).
std::string FastEchoRouteLine(TImportTarget& config, const std::string& record,
                              size_t patternOffset);

// The group letter of group bit or group code n: 'A' to 'Z', then '1' to
// '6'; 0 for any other n.
char FastEchoGroupLetter(unsigned n);

// The packer letter of an entry of FastEcho's packer list, known by its tag
// or else by the program its command starts (ZIP, ARJ, LHA, ARC, PAK, ZOO,
// SQZ, RAR, UC2, HYP); 0 when neither names an archive type of this system.
char FastEchoPackerLetter(const std::string& tag, const std::string& command);

class TFastEchoImporter : public TImportJob {
 public:
  // fileName: the FASTECHO.CFG path. A file that cannot be read or is of
  // another revision is reported and leaves Error set.
  TFastEchoImporter(const std::string& fileName, FastEchoVersion version, TImportTarget& config);
  // Takes everything; only when Error is 0.
  void Run();

 private:
  bool V141() const { return Version == FastEchoVersion::V141; }
  void ReadHeader();
  void ReadBlocks();
  void TakeGroupNames(int64_t position, size_t count, size_t width);
  void TakeSystem();
  void TakeAkas();
  void ReadAreas();
  void ReadNodes();
  void TakeArea(const std::string& rec);
  void TakeArea141(const std::string& rec);
  // A Hudson board from 1 to 200; any other number is reported with the
  // area's tag, and the area is not taken.
  bool HudsonBoardInLimit(const std::string& tag, uint16_t board);
  // Places an area under its conference number; every area of a number
  // given twice is reported and gets no links from the node records.
  void PlaceArea(TArea* area, unsigned conference, const std::string& tagField);
  void TakeNode(const std::string& rec, size_t number);
  void TakeNodeOptions(TLink& link, uint32_t options);
  // The packer letter of packer list entry number for the node at addr.
  char NodePacker(unsigned number, const TNodeAddr& addr) const;
  void ReadPackerList(int64_t position, size_t room, std::vector<std::string>& list);
  void WriteRoutes();

  FastEchoVersion Version;
  platform::File File;
  std::string Header;
  uint16_t NodeSize = 0, AreaSize = 0;  // record sizes in the file
  int64_t DataStart = 0;                // the first node record
  std::vector<TArea*> AreaTable;        // by conference number
  std::set<unsigned> DoubleConferences;
  std::vector<TNodeAddr> Akas;          // the own addresses of the file
  std::vector<std::string> SysopNames;  // 1.41, in node order
  std::vector<std::string> Routes;      // route records, written after the nodes
  // The packer lists' entries, each 74 bytes; the DOS list is asked first.
  std::vector<std::string> DosPackers, Os2Packers;
};
