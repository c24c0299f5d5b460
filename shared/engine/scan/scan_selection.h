#pragma once
// Which areas and message bases a scan for local messages looks at. Only
// areas that can send something are scanned: echo areas with connected
// links, and netmail areas, whose messages go into the netmail folder.
#include <cstdint>
#include <string>
#include <vector>

class TArea;

// Base formats a scan is limited to, one bit per command-line switch.
namespace ScanFormat {
inline constexpr uint16_t Hudson = 0x1;
inline constexpr uint16_t Jam = 0x2;
inline constexpr uint16_t Squish = 0x4;
inline constexpr uint16_t Ezycom = 0x8;
inline constexpr uint16_t Msg = 0x10;
inline constexpr uint16_t All = 0xFFFF;
}  // namespace ScanFormat

// The formats the switches /HMB, /JAM, /Squish (also /Squisch), /Ezy and
// /Msg select; all formats when none of them is given.
uint16_t ScanFormatMask(const std::vector<std::string>& arguments);

// The message kind (MsgType) local messages of an area of this kind have.
uint8_t MsgTypeOfAreaKind(char kind);

// Whether the area has anyone to export to: connected links, or the netmail
// folder for an area of kind N. Passthrough areas store nothing to scan.
bool AreaHasReceivers(const TArea& area);

// Whether a full scan of the formats in mask walks this area's own base.
// Hudson boards are walked board by board through the one shared base and
// are not selected here.
bool AreaSelectedForScan(const TArea& area, uint16_t mask);
