#pragma once
// Whether an echomail was seen in an area before, by the checksum store of
// TXRLIB2. The key is the MSGID, or for a message without one its subject
// and first three text lines; the From name goes with it, so the same MSGID
// from two writers is two messages.
#include <string>

class TMemMsg;

// The two key parts the store forms the checksum of (Part1 + Part2).
void DupeKeyParts(TMemMsg& msg, std::string& part1, std::string& part2);

// True when the key was recorded for the area before; otherwise it is
// recorded now, or with record false only looked up (the toss records a
// message once it is stored and forwarded). An empty tag or key gives false.
bool IsDupeKey(const std::string& areaTag, const std::string& part1, const std::string& part2,
               bool record);
// The same for the key of the message, recorded when new. No message gives false.
bool IsDupe(const std::string& areaTag, TMemMsg* msg);
