#pragma once
// The lastread pointers of a packed base moved to the new numbering. Each
// takes the old lastread file's bytes and gives the new file's bytes. A
// pointer moves to the new number of the last message kept at or before it
// (TRenumberMap::MapNumber), so the kept messages it had not reached stay
// unread:
//   JAM ".jlr": records of 16 bytes (UserCRC, UserID, LastReadMsg,
//     HighReadMsg; 32-bit each), both message numbers mapped, never below 1;
//   Squish ".sql": one 32-bit number per user, values above 0 mapped;
//   Hudson "lastread.bbs": records of 200 16-bit words, one per board,
//     values above 0 mapped;
//   *.MSG "lastread": records of 4 bytes, one per user: the 16-bit number
//     last read, mapped when above 0, and a word kept as stored.
// An incomplete record at the end is dropped.
#include <string>

class TRenumberMap;

std::string MapJamLastread(const std::string& old, const TRenumberMap& map);
std::string MapSquishLastread(const std::string& old, const TRenumberMap& map);
std::string MapHudsonLastread(const std::string& old, const TRenumberMap& map);
std::string MapFidoMsgLastread(const std::string& old, const TRenumberMap& map);
