#pragma once
// One line of an address-list file for NETMAIL,@file: an address and a name
// separated by a comma; ';' starts a comment; a missing name is "Sysop".
#include <string>

#include "support/znlib/nodeaddr.h"

struct AddressListEntry {
  TNodeAddr Addr{};
  std::string Name;
};

enum class AddressLine {
  Entry,     // entry filled
  Skip,      // no address on the line
  BadZone,   // the address has no zone
};

AddressLine ParseAddressListLine(const std::string& line, AddressListEntry& entry);
