#pragma once
// The codes of the toss (TToss and the units it runs): trust classes of inbound packets and the results of the header
// and duplicate checks, and what became of a message.
//
// Nothing inbound is lost: an inbound packet is erased only after everything
// written from it is on the disk (one syncfs for a batch of packets), and a
// packet from which a message could not be stored, or that could not be read
// to its end, is set aside under a free name instead.
#include <cstdint>

// Trust classes of inbound packets, ordered: a higher class is trusted more.
enum class PktClass : int8_t { Insecure = -1, Secure = 0, Local = 1 };

// Results of TPacketChecks::CheckHeader, numbered as the notices to the
// link (SayErrCode) that go with them.
enum class PktCheck { Accepted = 0, WrongPassword = 1, UnknownSender = 9, NotForUs = 10 };

// Results of DupeCheck.
enum class DupeKind { New, ByPath, ByChecksum };

// What became of one message of a packet.
enum class TossResult { Accepted, Netmail, IsBad, Dupe };
