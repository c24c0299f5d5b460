#pragma once
// Lines of the error-notification file "znsayerr.txr" in the home directory.
// Each line notes one problem caused by a link, to be mailed to its sysop by
// the SAYERR task:
//
//   KEYWORD zone:net/node[.point] ["detail text"]
//
// The keyword is one of the 13 below; its code (1..13) selects language text
// 3000 + code for the netmail. The detail is everything between the first
// pair of double quotes.
#include <cstdint>
#include <string>
#include <string_view>

#include "support/znlib/nodeaddr.h"

namespace SayErrCode {
inline constexpr int16_t PktPwdErr = 1;   // wrong packet password
inline constexpr int16_t WriteLevel = 2;  // level below the area's write level
inline constexpr int16_t AreaCreate = 3;  // may not create areas
inline constexpr int16_t NotLinked = 4;   // not connected to the area
inline constexpr int16_t EchoAkaErr = 5;  // area sent with an address of another zone
inline constexpr int16_t SendDupes = 6;   // sent duplicates (detail: their number)
inline constexpr int16_t AreaIsDown = 7;  // the area was taken down
inline constexpr int16_t MsgRouting = 8;  // netmail in a routing loop
inline constexpr int16_t PktOrigAka = 9;  // packet from an unknown address
inline constexpr int16_t PktDestAka = 10; // packet not addressed to an own address
inline constexpr int16_t TxtNachEom = 11; // data behind the logical end of a packet
inline constexpr int16_t AutoPassiv = 12; // recognised when read; nothing writes it
inline constexpr int16_t ReadOnly = 13;   // may only read the area
inline constexpr int16_t First = 1;
inline constexpr int16_t Last = 13;
}  // namespace SayErrCode

// The keyword of a code; empty outside 1..13.
std::string_view SayErrKeyword(int16_t code);
// The code of a keyword, compared upper-cased; 0 for an unknown word.
int16_t SayErrCodeOf(std::string_view word);

// The file line of one problem. The detail often comes from a packet: its
// control bytes and double quotes are dropped, so it can neither end the
// line nor close its quotes early and forge a line of its own.
std::string SayErrLine(int16_t code, const TNodeAddr& addr, std::string_view detail);

struct SayErrEntry {
  int16_t Code = 0;
  TNodeAddr Addr{};
  std::string Detail;
};

// Reads one file line; false when its first word is no keyword.
bool ParseSayErrLine(std::string_view line, SayErrEntry& entry);
