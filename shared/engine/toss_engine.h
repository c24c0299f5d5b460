#pragma once
// The codes of the mail engine's toss (TMailEngine::Toss and the operations
// it runs): trust classes of inbound packets and the results of the header
// and duplicate checks.
//
// Nothing inbound is lost: an inbound packet is erased only after everything
// written from it is on the disk (one syncfs for a batch of packets), and a
// packet from which a message could not be stored, or that could not be read
// to its end, is set aside under a free name instead.

// Trust classes of inbound packets.
namespace PktClass {
inline constexpr int Local = 1;
inline constexpr int Secure = 0;
inline constexpr int Insecure = -1;
}  // namespace PktClass

// Results of CheckPktHeader.
namespace PktCheck {
inline constexpr int Accepted = 0;
inline constexpr int WrongPassword = 1;
inline constexpr int UnknownSender = 9;
inline constexpr int NotForUs = 10;
}  // namespace PktCheck

// Results of DupeCheck.
namespace DupeKind {
inline constexpr int New = 0;
inline constexpr int ByPath = 1;
inline constexpr int ByChecksum = 2;
}  // namespace DupeKind
