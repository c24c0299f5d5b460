#pragma once
// AreaRecord: the stored image of one message area, 398 bytes, little-endian.
// In "txrarea.txr" each record is followed by LinkCount addresses (8 bytes
// each) of the links connected to the area.
//
//   offset  size  field
//     0      61   Tag          length byte + 60, upper case
//    61       2   Nr           board number (Hudson and Ezycom bases)
//    63      80   Path         length byte + 79, base path
//   143       1   BaseTyp      base-type letter (msg_base_type.h)
//   144       1   Group        group letter
//   145       1   Typ          area kind letter (AreaKind)
//   146       8   MainAka      TNodeAddr, own address used in the area
//   154       8   Uplink       TNodeAddr, zone 0: none
//   162       4   AreaFlags    AreaFlag bits
//   166       2   WriteLevel   minimum link level to send into the area
//   168       2   ReadLevel    minimum link level to receive from it
//   170       2   MaxMsgs      purge limit by count
//   172       2   MinMsgs      messages always kept
//   174       2   DaysOld      purge limit by age
//   176       2   AgeExtra     only filled by imports of other programs' areas
//   178       4   Flow         messages counted since StatDate
//   182       4   TodayFlow    messages of the current day
//   186      61   Desc         length byte + 60
//   247      61   Origin       length byte + 60
//   308       4   StatDate     DayNumber
//   312       4   LastMsgRcvd  DayNumber, 0: none
//   316      80   RuleFile     length byte + 79
//   396       2   LinkCount    number of connected links
//
// Strings are written zeroed behind their text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/byte_codec.h"
#include "shared/msgbase/msg_base_type.h"
#include "support/znlib/nodeaddr.h"

constexpr size_t kAreaRecordSize = 398;

constexpr size_t kAreaTagSize = 60;
constexpr size_t kAreaPathSize = 79;
constexpr size_t kAreaDescSize = 60;
constexpr size_t kAreaOriginSize = 60;
constexpr size_t kAreaRuleFileSize = 79;

namespace AreaFlag {
inline constexpr uint32_t KillSeenBy = 0x1;
inline constexpr uint32_t KillPath = 0x2;
inline constexpr uint32_t CorrectAka = 0x4;
inline constexpr uint32_t CheckAka = 0x8;
inline constexpr uint32_t Passive = 0x10;
inline constexpr uint32_t ImportSeenBy = 0x20;
inline constexpr uint32_t ImportPath = 0x40;
inline constexpr uint32_t ExcludeBbs = 0x80;
inline constexpr uint32_t Mandatory = 0x100;
inline constexpr uint32_t ReadOnly = 0x200;
}  // namespace AreaFlag

// Area kind letters (Typ).
namespace AreaKind {
inline constexpr char Echomail = 'E';
inline constexpr char Netmail = 'N';
inline constexpr char Local = 'L';
inline constexpr char Bad = 'B';
inline constexpr char Dupes = 'D';
// Ordered from an uplink and not yet active; becomes 'E' with its first echomail.
inline constexpr char Ordered = '*';
}  // namespace AreaKind

struct AreaRecord {
  std::string Tag;
  uint16_t Nr = 0;
  std::string Path;
  StoredBaseType BaseTyp;
  char Group = 0;
  char Typ = 0;
  TNodeAddr MainAka{};
  TNodeAddr Uplink{};
  uint32_t AreaFlags = 0;
  uint16_t WriteLevel = 0;
  uint16_t ReadLevel = 0;
  uint16_t MaxMsgs = 0;
  uint16_t MinMsgs = 0;
  uint16_t DaysOld = 0;
  uint16_t AgeExtra = 0;
  uint32_t Flow = 0;
  uint32_t TodayFlow = 0;
  std::string Desc;
  std::string Origin;
  int32_t StatDate = 0;
  int32_t LastMsgRcvd = 0;
  std::string RuleFile;
  uint16_t LinkCount = 0;

  bool operator==(const AreaRecord&) const = default;
};

// Appends the 398 bytes of the record.
void WriteAreaRecord(bytes::Writer& w, const AreaRecord& rec);
// Reads 398 bytes; a short read leaves r.ok() false.
AreaRecord ReadAreaRecord(bytes::Reader& r);
