#pragma once
// Node addresses zone:net/node.point and their text forms. Every program keeps
// addresses as TNodeAddr and goes through these functions for text.
//
// Stored form (8 bytes): Zone, Net, Node, Point as little-endian 16-bit words.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/byte_codec.h"

struct TNodeAddr {
  uint16_t Zone = 0;
  uint16_t Net = 0;
  uint16_t Node = 0;
  uint16_t Point = 0;

  bool operator==(const TNodeAddr&) const = default;
};

// "No address", and the usual default of PARSEADDR.
inline constexpr TNodeAddr NullAddr{};

inline constexpr size_t kNodeAddrSize = 8;
void WriteNodeAddr(bytes::Writer& w, const TNodeAddr& A);
TNodeAddr ReadNodeAddr(bytes::Reader& r);

namespace znstring {

// "2:240/100", "2:240/100.7"; the point only when it is not 0.
std::string ADDRTOADDRSTR(const TNodeAddr& A);
// All four words equal; the point counts.
bool SAMEADDR(TNodeAddr A, TNodeAddr B);
// Lenient parse of the first word of S (a domain after '@' and anything after
// a blank, ',' or ';' is ignored). Missing zone, net and node come from
// Default, a missing or unreadable point is 0. A is written in any case; the
// result is false when a given zone, net or node does not convert (an
// explicitly empty one included: ":240/100").
bool PARSEADDR(std::string_view S, TNodeAddr Default, TNodeAddr& A);
// Takes the digit runs of S as zone (before ':'), net (before '/'), node (the
// last run otherwise) and point (behind a '.'); every part S does not give
// keeps the value A had. Runs are cut to 5 digits, values to 16 bits. Always
// true.
bool ADDRSTRTOADDR(std::string_view S, TNodeAddr& A);

}  // namespace znstring

// The text form (ADDRTOADDRSTR) under the name the programs' logs and
// notices use.
inline std::string AddrText(const TNodeAddr& A) { return znstring::ADDRTOADDRSTR(A); }

// A node address typed by a person where no default may fill a gap: on a
// command line or in a configuration file. The lenient parses above take
// "2:5020" as 2:0/5020 and "2:24O/1" as far as they read; a slip like that
// must be refused, not turned into another system's address. True when Text
// is exactly zone:net/node or zone:net/node.point (an "@domain" behind it is
// allowed), every part a number of 16 bits and the zone not 0; Addr receives
// the address then, and is left alone otherwise.
bool ParseFullAddress(std::string_view Text, TNodeAddr& Addr);
