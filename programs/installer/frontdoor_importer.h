#pragma once
// The FrontDoor mailer's settings: its directories, own addresses and
// multi-line operation from its binary setup record, and a link for every
// node its routing file routes to or polls.
//
// SETUP.FD, one record of 14699 bytes, little-endian; only these fields:
//   offset  size
//      5      2    version word, 0x100
//   9406     70    system directory, zero-ended
//   9477     70    netmail directory
//   9619     70    semaphore directory
//   9690     70    secure inbound
//   9761     70    unsecure inbound
//   9832     70    outbound
//   9976   11x8    addresses (TNodeAddr), zone 0: empty entry
//  11538      1    not 0: multi-line system
//
// route.fd is text: lines "ROUTE-TO <node> ..." and "POLL <node> ..." name
// the nodes the mailer exchanges mail with.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "support/znlib/nodeaddr.h"

class TImportTarget;

constexpr size_t kFrontdoorSetupSize = 14699;
constexpr uint16_t kFrontdoorSetupVersion = 0x100;

struct FrontdoorSetup {
  uint16_t Version = 0;
  std::string SystemDir, NetmailDir, SemaphoreDir, SecureInbound, UnsecureInbound, Outbound;
  std::array<TNodeAddr, 11> Addresses{};
  bool Multiline = false;
};

// The fields of one setup record; the record must be complete.
FrontdoorSetup DecodeFrontdoorSetup(const std::string& record);

class TFrontdoorImporter {
 public:
  // dir: the FrontDoor directory, ending in '/'.
  TFrontdoorImporter(TImportTarget& config, const std::string& dir);
  void Run();

 private:
  void ReadRouteFile(const std::string& fileName);
  void AddLinkFor(const TNodeAddr& addr);

  TImportTarget& Config;
  std::string Dir;
};
