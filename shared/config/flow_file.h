#pragma once
// Handing a file to the mailer through the node's flow file
// (outbound_names.h gives the names and the line format).
#include <cstdint>
#include <string>

#include "support/znlib/nodeaddr.h"

// Lists fileName in addr's flow file of that flavour (Flavour::...) with
// the action's prefix (FloAction::...), once, while holding the node's busy
// file; the flow file reaches the disk before the call returns. False when
// fileName is missing (reported), the node is busy (reported) or the flow
// file could not be written (reported).
bool WriteFlo(const std::string& outBound, uint16_t mainZone, const std::string& fileName,
              const TNodeAddr& addr, uint8_t flavour, uint8_t action);
