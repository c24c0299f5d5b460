#pragma once
// The GEcho mail processor's configuration: options, paths and limits from
// its system file, links from its node file, areas with their connected
// links from its area file through the area index.
//
// SETUP.GE, the first 5605 bytes; text fields zero-ended:
//      0   2  revision, 2              3648  52  local inbound
//      2   2  options (see Import)     3807  52  semaphore directory
//      6   2  packet limit (KB)        3916   1  mailer: 0 FrontDoor, 2 Binkley
//    612  52  Hudson base directory    4087   1  files to keep open
//    665  52  netmail directory        4088   2  archive limit (KB)
//    718  52  inbound                  4092   2  0x200: multi-line
//    771  52  outbound                 5028   1  1: RemoteAccess
//                                      5499  52  JAM log file
// NODEFILE.GE: header (16-bit header size, record size >= 96), then records:
//      0   8  address       53  16  area-manager password   77  2  ARCmail status
//      8  35  sysop name    70   4  group bits A..Z         91  2  netmail status
//     44   8  packet pwd    74   2  options                      (2 crash, 0x200 hold)
// AREAFILE.GE: header (16-bit header size, record size >= 244, export entries
// per area); each area a record followed by its export entries of 9 bytes
// (an address and one byte):
//      0  50  tag           163  60  origin      235  2  maximum messages
//     51  60  description   224   2  board       239  2  days old
//    112  50  base path     226   1  group       241  1  type 0 E, 1 N, 2 L, 3 B
//                           227   2  options     242  1  format 0 P, 1 H, 2 N, 3 J
//                                                243  1  0x04: not in BBS lists
// AREAFILE.GEX: entries of 10 bytes; the 32-bit word at 6 is the position of
// the area's record in AREAFILE.GE.
#include <string>

#include "programs/installer/import_job.h"

class TGEchoImporter : public TImportJob {
 public:
  // dir: the GEcho directory, ending in '/'.
  TGEchoImporter(const std::string& dir, TImportTarget& config)
      : TImportJob(dir, config), Dir(dir) {}
  // The system file, the node file, then the area file.
  void Run();

 private:
  void ImportSystem();
  void ImportNodes();
  void ImportAreas();

  std::string Dir;
};
