/*
 * Turns command-line switches into a mask of base formats and decides from an area's record
 * whether a scan for local messages walks that area's base. AreaSelectedForScan first asks
 * AreaHasReceivers whether anyone could get an export, then keeps only echo and netmail areas,
 * then tests the area's base type against the mask that ScanFormatMask built. MsgTypeOfAreaKind
 * maps an area letter, in either case, to the message kind its local messages get.
 */
#include "shared/engine/scan/scan_selection.h"

#include "shared/config/area.h"
#include "shared/config/area_letters.h"
#include "shared/fileio/command_switch.h"
#include "shared/msgbase/msg_header.h"

namespace {

// Only whether the switch is present counts; the value FindSwitch fills in is dropped.
bool HasSwitch(const std::vector<std::string>& arguments, const char* name) {
  std::string value;
  return fileutil::FindSwitch(arguments, name, value);
}

}  // namespace

uint16_t ScanFormatMask(const std::vector<std::string>& arguments) {
  uint16_t mask = 0;
  // This is the first bit set, so assigning rather than or-ing loses nothing; either spelling
  // selects Squish.
  if (HasSwitch(arguments, "Squisch") || HasSwitch(arguments, "SQUISH")) mask = ScanFormat::Squish;
  if (HasSwitch(arguments, "HMB")) mask |= ScanFormat::Hudson;
  if (HasSwitch(arguments, "JAM")) mask |= ScanFormat::Jam;
  if (HasSwitch(arguments, "EZY")) mask |= ScanFormat::Ezycom;
  if (HasSwitch(arguments, "MSG")) mask |= ScanFormat::Msg;
  // With no format switch, or only others such as /ALL, the mask stays 0 and every format is
  // selected; /JAM with /Squish gives 0x2 | 0x4 = 0x6.
  return mask == 0 ? ScanFormat::All : mask;
}

uint8_t MsgTypeOfAreaKind(char kind) {
  switch (Upper(kind)) {
    case AreaKind::Echomail: return MsgType::Echomail;
    case AreaKind::Netmail: return MsgType::Netmail;
    default: return MsgType::Local;
  }
}

bool AreaHasReceivers(const TArea& area) {
  // A passthrough area is ruled out even when it has links, so its links never make it count.
  if (area.Rec.BaseTyp == MsgBaseType::Passthrough) return false;
  return !area.Links.empty() || Upper(area.Rec.Typ) == AreaKind::Netmail;
}

bool AreaSelectedForScan(const TArea& area, uint16_t mask) {
  if (!AreaHasReceivers(area)) return false;
  const char kind = Upper(area.Rec.Typ);
  if (kind != AreaKind::Echomail && kind != AreaKind::Netmail) return false;
  // Hudson and any other type fall to the default and are never selected, whatever bits the mask
  // holds.
  switch (area.Rec.BaseTyp.Type()) {
    case MsgBaseType::Jam: return (mask & ScanFormat::Jam) != 0;
    case MsgBaseType::Squish: return (mask & ScanFormat::Squish) != 0;
    case MsgBaseType::FidoMsg: return (mask & ScanFormat::Msg) != 0;
    case MsgBaseType::Ezycom: return (mask & ScanFormat::Ezycom) != 0;
    default: return false;
  }
}
