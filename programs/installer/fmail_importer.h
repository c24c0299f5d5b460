#pragma once
// The FMail mail processor's configuration, in its versions 1.00g and 1.22:
// limits, archivers, paths, options, group names and own addresses from
// FMAIL.CFG, links from FMail.Nod and areas from FMail.AR. Text fields are
// zero-ended.
//
// FMAIL.CFG (8192 bytes read for 1.00g, 18432 for 1.22):
//     44   2  area-manager options      512  48  BBS directory
//    240   2  0x400: multi-line         560  48  netmail directory
//    242   2  options                   704  48  inbound
//    244   2  packet limit (KB)         752  48  outbound
//    248   2  mailer code               800  48  local inbound
//    250   2  BBS code                  944  48  semaphore directory
//    252   2  archive limit (KB)
//   1280 + 48k, 1664 + 48k  46  extract and add program of archiver k
//          (0 ARC, 1 ZIP, 2 LZH, 4 ZOO, 5 ARJ, 6 SQZ; 1.22 also RAR at
//          6448/6832 and OS/2 programs at 11264 + 48k, 12128 + 48k, RAR
//          11648/12512)
//   2560 + 27(i-1)  27  name of group i, i from 1 to 26
//   addresses: 1.00g 16 entries at 46, 1.22 64 entries at 17792, 10 bytes
//          each, the first 8 a TNodeAddr
// FMail.Nod and FMail.AR: a header of 50 bytes (34: version 0x202 / 0x402,
// 36: position of the first record, 46: number of records, 48: record
// size), then the records.
// Node record (96 bytes read for 1.00g, 192 for 1.22):
//      0   2  "ND" (or "NO" when converted from an older version)
//      2   2  level               26   4  group bits A..Z
//      4   8  address             32  36  sysop name
//     22   2  options             68  18  area-manager password
//     24   2  packer code         86   9  packet password
// Node options: 0x08 ignore the packet password, 0x10 active, 0x80 pack
// netmail, 0x1000 forward area-manager requests.
// Area record (830 bytes read for 1.00g, 1024 for 1.22):
//      0   2  "AE"               172   2  board number
//      2   2  write level        174  59  origin line
//      4  51  tag                235   4  group bits A..Z
//     55  51  description        241   2  maximum messages
//    106   2  options            243   2  days old
//    111  61  JAM base path      245   2  extra days (AgeExtra)
//    239 + 8i  8  export node i, i from 1 to 64; zone 0: empty
// Area files of later versions have records of 3072 bytes whose export list
// lies at 512, 256 entries of 10 bytes (the first 8 the address); the
// other fields as above.
#include <cstdint>
#include <string>

#include "programs/installer/import_job.h"

enum class FMailVersion { V100g, V122 };

// The packer letter of an FMail node's packer code; 0 for a code the
// version does not know.
char FMailPackerLetter(FMailVersion version, uint16_t code);

// The menu step: dir '' takes the environment variable FMAIL.
void ImportFMail(TImportTarget& config, const std::string& dir, FMailVersion version);

class TFMailImporter : public TImportJob {
 public:
  // dir: the FMail directory, ending in '/'.
  TFMailImporter(const std::string& dir, FMailVersion version, TImportTarget& config);
  // The main configuration, the nodes, then the areas; each file on its
  // own, so one that is missing or damaged leaves the others to be read.
  void Run();

 private:
  void ImportConfig();
  void TakeArchivers(const std::string& cfg);
  void TakeGroupNames(const std::string& cfg);
  void ImportNodes();
  void ImportAreas();

  std::string Dir;
  FMailVersion Version;
};
