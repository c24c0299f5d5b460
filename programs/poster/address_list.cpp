/*
 * Turns one address-list line into an address and a name, or tells the caller to skip the line or
 * that it has no zone.
 */
#include "programs/poster/address_list.h"

#include "support/znlib/znstring.h"

AddressLine ParseAddressListLine(const std::string& line, AddressListEntry& entry) {
  entry = AddressListEntry{};
  // Everything from the first ';' on is a comment.
  const std::string text = line.substr(0, line.find(';'));
  const znstring::CharSet comma(",");
  const std::string addr = znstring::TRIM(znstring::EXTRACTWORD(1, text, comma));
  if (addr.empty()) return AddressLine::Skip;
  entry.Name = znstring::TRIM(znstring::EXTRACTWORD(2, text, comma));
  // A line without a name gets "Sysop": "2:240/5 ; note" gives 2:240/5 and the name Sysop.
  if (entry.Name.empty()) entry.Name = "Sysop";
  znstring::PARSEADDR(addr, NullAddr, entry.Addr);
  // A parsed zone of 0 is reported as BadZone rather than skipped.
  return entry.Addr.Zone == 0 ? AddressLine::BadZone : AddressLine::Entry;
}
