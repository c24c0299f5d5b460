#pragma once
// A node address typed by a person where no default may fill a gap: on a
// command line or in a configuration file. The lenient parse of the system
// takes "2:5020" as 2:0/5020 and "2:24O/1" as far as it reads; a slip like
// that must be refused, not turned into another system's address.
#include <string_view>

#include "support/znlib/nodeaddr.h"

// True when Text is exactly zone:net/node or zone:net/node.point (an
// "@domain" behind it is allowed), every part a number of 16 bits and the
// zone not 0; Addr receives the address then, and is left alone otherwise.
bool ParseFullAddress(std::string_view Text, TNodeAddr& Addr);
