/*
 * Parses a node address strictly: zone, net, node and an optional point are split at ':', '/' and
 * '.', and each part must be a plain decimal number that fits 16 bits.
 */
#include "shared/config/full_address.h"

#include <string>

#include "support/znlib/znstring.h"

namespace {

bool Number(std::string_view text, uint16_t& value) {
  // Six or more digits cannot fit 16 bits, and this limit also keeps n from overflowing; 70000
  // gets past it but fails the 0xFFFF check.
  if (text.empty() || text.size() > 5) return false;
  uint32_t n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + static_cast<uint32_t>(c - '0');
  }
  if (n > 0xFFFF) return false;
  value = static_cast<uint16_t>(n);
  return true;
}

}  // namespace

bool ParseFullAddress(std::string_view Text, TNodeAddr& Addr) {
  std::string text = znstring::TRIM(Text);
  // Everything from '@' on is dropped; without an '@', find gives npos and substr keeps the whole
  // text.
  text = text.substr(0, text.find('@'));
  const size_t colon = text.find(':');
  const size_t slash = text.find('/');
  if (colon == std::string::npos || slash == std::string::npos || slash < colon) return false;
  // The dot is looked for only after the slash, so a dot in the zone or net leaves that part
  // non-numeric and refused.
  const size_t dot = text.find('.', slash);
  const std::string_view all(text);
  // The parts go into a copy, so Addr stays untouched whenever a part fails.
  TNodeAddr parsed;
  if (!Number(all.substr(0, colon), parsed.Zone) || parsed.Zone == 0 ||
      !Number(all.substr(colon + 1, slash - colon - 1), parsed.Net) ||
      !Number(all.substr(slash + 1, dot == std::string::npos ? std::string::npos : dot - slash - 1),
              parsed.Node))
    return false;
  if (dot != std::string::npos && !Number(all.substr(dot + 1), parsed.Point)) return false;
  Addr = parsed;
  return true;
}
