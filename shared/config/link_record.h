#pragma once
// LinkRecord: the stored image of one link, 174 bytes, little-endian. It is
// the record of "txrlink.txr" and the data of every TLink.
//
//   offset  size  field
//     0      41   Sysop        length byte + 40
//    41       8   Address      TNodeAddr
//    49       8   UseAka       TNodeAddr, own address used towards the link
//    57      10   PktPwd       length byte + 9, upper case
//    67      16   MgrPwd       length byte + 15, upper case
//    83       2   Level        word
//    85       1   Packer       archive letter, blank: none
//    86      16   Group        length byte + 15, '*' for all groups
//   102       1   MailStatus   low nibble: echo packets and ARCmail,
//                              high nibble: netmail (bits 1 hold, 2 direct, 4 crash)
//   103       2   Capability   0 unknown, 2 type 2, 3 type 2+
//   105       4   LinkFlags    LinkFlag bits
//   109       4   Flow         messages sent since StatDate
//   113       4   FlowKb       kilobytes sent since StatDate
//   117      41   Comment      length byte + 40
//   158       4   MaxPktSize   0: the program base's limit
//   162       4   MaxZipSize   0: the program base's limit
//   166       4   StatDate     DayNumber, 0: none
//   170       4   LastInDate   DayNumber, 0: none
//
// Strings are written zeroed behind their text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/byte_codec.h"
#include "support/znlib/nodeaddr.h"

constexpr size_t kLinkRecordSize = 174;

constexpr size_t kLinkSysopSize = 40;
constexpr size_t kLinkPktPwdSize = 9;  // the stored field
// A packet carries 8 password characters; a longer one could never match.
constexpr size_t kMaxPktPwdLength = 8;
constexpr size_t kLinkMgrPwdSize = 15;
constexpr size_t kLinkGroupSize = 15;
constexpr size_t kLinkCommentSize = 40;

namespace LinkFlag {
inline constexpr uint32_t Active = 0x1;
inline constexpr uint32_t CheckPktPwd = 0x2;
inline constexpr uint32_t SendErrMsg = 0x4;
inline constexpr uint32_t AutoCreate = 0x8;
inline constexpr uint32_t ForwardMgr = 0x10;
inline constexpr uint32_t PackNetmail = 0x20;
inline constexpr uint32_t PackHoldNet = 0x40;
inline constexpr uint32_t FillArcMail = 0x80;
inline constexpr uint32_t AutoConnect = 0x100;
inline constexpr uint32_t Notify = 0x200;
inline constexpr uint32_t FAttachOk = 0x400;
inline constexpr uint32_t ChangePwdOk = 0x800;
inline constexpr uint32_t NewAreaInfo = 0x1000;
inline constexpr uint32_t ArcMail060 = 0x2000;
inline constexpr uint32_t ReadOnly = 0x4000;
}  // namespace LinkFlag

// Delivery status bits of either MailStatus nibble.
namespace MailStatusBit {
inline constexpr uint8_t Hold = 1;
inline constexpr uint8_t Direct = 2;
inline constexpr uint8_t Crash = 4;
}  // namespace MailStatusBit

// Capability values.
namespace LinkCapability {
inline constexpr uint16_t Unknown = 0;
inline constexpr uint16_t Type2 = 2;
inline constexpr uint16_t Type2Plus = 3;
}  // namespace LinkCapability

struct LinkRecord {
  std::string Sysop;
  TNodeAddr Address{};
  TNodeAddr UseAka{};
  std::string PktPwd;
  std::string MgrPwd;
  uint16_t Level = 0;
  char Packer = 0;
  std::string Group;
  uint8_t MailStatus = 0;
  uint16_t Capability = 0;
  uint32_t LinkFlags = 0;
  uint32_t Flow = 0;
  uint32_t FlowKb = 0;
  std::string Comment;
  uint32_t MaxPktSize = 0;
  uint32_t MaxZipSize = 0;
  int32_t StatDate = 0;
  int32_t LastInDate = 0;

  bool operator==(const LinkRecord&) const = default;
};

// Appends the 174 bytes of the record.
void WriteLinkRecord(bytes::Writer& w, const LinkRecord& rec);
// Reads 174 bytes; a short read leaves r.ok() false.
LinkRecord ReadLinkRecord(bytes::Reader& r);

// The capability as the text store and the link editor show it: "2" for
// type 2, "2+" for type 2+, "*" for anything else; and back, where any text
// but "2" and "2+" (blanks around ignored) is unknown.
std::string CapabilityText(uint16_t capability);
uint16_t ParseCapability(const std::string& text);

// Status letters of one nibble: "H", "D", "C" in that order, "N" for none.
std::string MailStatusLetters(uint8_t status);
// The bits named by the letters H, D and C anywhere in the text, any case.
uint8_t ParseMailStatusLetters(const std::string& text);
