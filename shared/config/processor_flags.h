/*
 * Defines one-bit switches in two separate namespaces, so a set of switches is a uint32_t built by
 * ORing bits. FlagKey tables pair each configuration key with its bit for reading and writing. The
 * table order follows the configuration file and not the bit values. ProcessorFlagKeys lists each
 * of the 22 ProcessorFlag bits exactly once, and AreaMgrFlagKeys lists each of the three
 * AreaMgrFlag bits once.
 */
#pragma once
// The switches of the main configuration file: ProcessorFlags (section
// "TXRFLAGS") and AreaMgrFlags (section "AREAMGR"), one bit each, with the
// key names under which they are read and written.
#include <array>
#include <cstdint>
#include <string_view>

namespace ProcessorFlag {
// The bits ascend from bit 0, so each value is 1 << n; for example, Multiline 0x200 is bit 9.
inline constexpr uint32_t Kill0ByteNM = 0x1;
inline constexpr uint32_t KillSentNM = 0x2;
inline constexpr uint32_t KillDupes = 0x4;
inline constexpr uint32_t KillBadMails = 0x8;
inline constexpr uint32_t BounceBadDestNM = 0x10;
inline constexpr uint32_t StrictAkaCheck = 0x20;
inline constexpr uint32_t HandleFAttachNM = 0x40;
inline constexpr uint32_t UseEchoMailBBS = 0x80;
inline constexpr uint32_t TwoPassToss = 0x100;
inline constexpr uint32_t Multiline = 0x200;
inline constexpr uint32_t PathDupeCheck = 0x400;
inline constexpr uint32_t CRCDupeCheck = 0x800;
inline constexpr uint32_t SeenByDupeCheck = 0x1000;
inline constexpr uint32_t PickAliasMsg = 0x2000;
inline constexpr uint32_t NoInfoMsg = 0x4000;
inline constexpr uint32_t SayErrDirect = 0x8000;
inline constexpr uint32_t ReturnReceipt = 0x10000;
inline constexpr uint32_t AutoExportAreasBBS = 0x20000;
inline constexpr uint32_t AutoExportTimEdCfg = 0x40000;
inline constexpr uint32_t AutoExportGoldEdCfg = 0x80000;
inline constexpr uint32_t AutoExportSquishCfg = 0x100000;
// This is bit 21, the highest in use, which leaves bits 22 to 31 free.
inline constexpr uint32_t CopySentNetmail = 0x200000;
}  // namespace ProcessorFlag

namespace AreaMgrFlag {
// These values reuse 0x1 to 0x4 from ProcessorFlag, so each belongs only in its own flags word.
inline constexpr uint32_t KillAreaMgrReq = 0x1;
inline constexpr uint32_t KillAreaMgrMsg = 0x2;
inline constexpr uint32_t SendStartMsg = 0x4;
}  // namespace AreaMgrFlag

struct FlagKey {
  std::string_view Key;
  uint32_t Bit;
};

// In the order the configuration file lists them.
inline constexpr std::array<FlagKey, 22> ProcessorFlagKeys{{
    {"Multiline", ProcessorFlag::Multiline},
    {"TwoPassToss", ProcessorFlag::TwoPassToss},
    {"PathDupeCheck", ProcessorFlag::PathDupeCheck},
    {"SeenByDupeCheck", ProcessorFlag::SeenByDupeCheck},
    {"CRCDupeCheck", ProcessorFlag::CRCDupeCheck},
    {"KillDupes", ProcessorFlag::KillDupes},
    {"KillBadMails", ProcessorFlag::KillBadMails},
    {"Kill0ByteNM", ProcessorFlag::Kill0ByteNM},
    {"KillSentNM", ProcessorFlag::KillSentNM},
    {"BounceBadDestNM", ProcessorFlag::BounceBadDestNM},
    {"HandleFAttachNM", ProcessorFlag::HandleFAttachNM},
    {"StrictAkaCheck", ProcessorFlag::StrictAkaCheck},
    {"UseEchoMailBBS", ProcessorFlag::UseEchoMailBBS},
    {"PickAliasMsg", ProcessorFlag::PickAliasMsg},
    {"NoInfoMsg", ProcessorFlag::NoInfoMsg},
    {"SayErrDirect", ProcessorFlag::SayErrDirect},
    {"ReturnReceipt", ProcessorFlag::ReturnReceipt},
    {"AutoExportAreasBBS", ProcessorFlag::AutoExportAreasBBS},
    {"AutoExportTimEdCfg", ProcessorFlag::AutoExportTimEdCfg},
    {"AutoExportGoldEdCfg", ProcessorFlag::AutoExportGoldEdCfg},
    {"AutoExportSquishCfg", ProcessorFlag::AutoExportSquishCfg},
    {"CopySentNetmail", ProcessorFlag::CopySentNetmail},
}};

// The size must match the entries: extra initializers fail to compile, and missing ones leave
// entries with an empty Key and a zero Bit.
inline constexpr std::array<FlagKey, 3> AreaMgrFlagKeys{{
    {"KillAreaMgrMsg", AreaMgrFlag::KillAreaMgrMsg},
    {"KillAreaMgrReq", AreaMgrFlag::KillAreaMgrReq},
    {"SendStartMsg", AreaMgrFlag::SendStartMsg},
}};
