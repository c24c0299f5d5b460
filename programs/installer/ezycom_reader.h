#pragma once
// Ezycom 1.10, 1.20 and 1.48: paths from "config.ezy", sysop name, own
// addresses, options and multi-line operation from "constant.ezy"; and the
// echomail manager's links ("echomgr.ezy") and the message boards
// ("messages.ezy") taken as links and areas.
//
// config.ezy, one record of 6144 bytes (strings: length byte, then text):
//    330  string  netmail directory      1306  string  inbound
//    452  string  message base directory 1367  string  outbound
//    635  string  outbound (wins)        1550  string  semaphore directory
// constant.ezy, one record (1575 bytes for 1.10, 1607 for 1.20, 1609 for 1.48):
//     50  string  sysop name              181   2  options: 0x1 CRC dupe check,
//    158    1     not 0: multi-line                0x2 kill empty netmail,
//    418    2     minimum disk space (KB)          0x10 Binkley outbound
//    423  32x8    own addresses 1 to 32 (TNodeAddr)
// echomgr.ezy, records of 192 bytes:
//      0    8     link address, zone 0: empty record
//     31    4     groups: bit j of byte b is the letter 'A' + 8b + j
//     35    1     packer code             36   1  options: 0x01 active,
//     37  string  password                        0x02 crash, 0x04 hold,
//     58  string  area-manager password           0x08 auto-create, 0x40 direct
//     80    1     0x01: capability       150   9  packet password, zero-ended
// messages.ezy, records of 272 bytes, the n-th being board n:
//      0  string  board name             127   2  maximum messages
//     31  string  echo tag (types 2-4)   131   2  read level
//    107  string  second tag (others)    141   2  write level
//    120    1     board type 0 to 5      162  string  origin
//    123    1     0x01 SEEN-BY/PATH import, 0x04 kill SEEN-BY
//    125    1     days old               213   1  AKA number 1 to 32
//    126    1     extra days (AgeExtra)  218   1  group letter
//    223    1     uplink: link number (record of echomgr.ezy)
//    224   32     export bits: bit j of byte i is link number 8i + j + 1
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "programs/installer/mailbox_config_reader.h"

class TLink;
class TImportTarget;

constexpr size_t kEzyConfigSize = 6144;
constexpr size_t kEzyLinkSize = 192;
constexpr size_t kEzyBoardSize = 272;

struct EzycomVersion {
  uint16_t MailboxType;   // the configuration's MailboxType for it
  size_t ConstantSize;    // size of the constant.ezy record
};
inline constexpr EzycomVersion kEzycom110{4, 1575};
inline constexpr EzycomVersion kEzycom120{7, 1607};
inline constexpr EzycomVersion kEzycom148{8, 1609};

class TEzycomReader : public TMailboxConfigReader {
 public:
  // dir '' takes the environment variable EZY.
  TEzycomReader(const std::string& dir, const EzycomVersion& version);

  std::string MailboxPath() const override { return Dir; }
  std::string EzyMsgBasePath() const override;
  std::string NetmailPath() const override;
  std::string SysopName() const override;
  bool GetAka(int Index, TNodeAddr& Address) const override;
  bool IsMultiline() const override;

  // Paths and options into the configuration, which is written; then the
  // links and the boards, each store written when it changed.
  void ImportAreasLinks(TImportTarget& config);

 private:
  // The links by their record number in echomgr.ezy, 1 to 256.
  using LinkTable = std::array<TLink*, 257>;
  void ImportPathsAndOptions(TImportTarget& config);
  void ImportLinks(TImportTarget& config, LinkTable& table);
  void ImportBoards(TImportTarget& config, const LinkTable& table);

  EzycomVersion Version;
  std::string Dir;
  std::string Config;
  std::string Constant;
};
