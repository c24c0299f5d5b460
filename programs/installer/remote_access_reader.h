#pragma once
// RemoteAccess 2.0x and 2.50: paths, sysop name, own addresses and
// multi-line operation from "Config.RA", one record of 6331 bytes:
//   offset  size
//      0      2    version word: 0x200 (2.0x) or 0x250 (2.50)
//    995  string   Hudson message base directory
//   1056  string   system directory
//   1178   10x8    own addresses (TNodeAddr), zone 0: none
//   1374  string   sysop name
//   1538      1    not 0: multi-line system
// A string is a length byte followed by the text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "programs/installer/mailbox_config_reader.h"

constexpr size_t kRaConfigSize = 6331;
constexpr uint16_t kRa200Version = 0x200;
constexpr uint16_t kRa250Version = 0x250;

class TRemoteAccessReader : public TMailboxConfigReader {
 public:
  // dir '' takes the environment variable RA; version is the one this
  // reader accepts.
  TRemoteAccessReader(const std::string& dir, uint16_t version);

  std::string MailboxPath() const override;
  std::string HudsonPath() const override;
  std::string SysopName() const override;
  bool GetAka(int Index, TNodeAddr& Address) const override;
  bool IsMultiline() const override;

 private:
  std::string Config;
};
