#pragma once
// Netmail handed to a Binkley-style mailer. The message goes into a netmail
// packet in the outbound, named after the node it is sent to, whose
// extension tells the mailer how to send it:
//   NNNNnnnn.OUT  normal     NNNNnnnn.HUT  hold
//   NNNNnnnn.DUT  direct     NNNNnnnn.CUT  crash
// (Crash wins over Direct, Direct over Hold.) The files a netmail attaches
// are listed in the node's flow file, whose flavour follows the other way
// round (Hold wins over Direct, Direct over Crash). The packet header is of
// type 2+, from the link's address to use (or the best own address) to the
// link (or the destination itself), with the link's packet password (or one
// blank).
//
// While the node's packet and flow file are written, the node's busy file
// is held, so the mailer never sends them half written; a node the mailer
// holds busy is left for a later run. Only netmail written on this system
// may attach files: a file attach that came from elsewhere is never turned
// into a flow entry, and names with control bytes or ".." parts are refused.
#include <cstdint>
#include <string>

class TLink;
class TMemMsg;
struct TNetmailContext;

// The packet extension of a netmail's flavour attributes.
std::string NetmailPacketExtension(uint32_t attr);
// The flow-file flavour (Flavour::Hold, Direct, Crash or 0) of a netmail's
// attached files.
uint8_t AttachFlavour(uint32_t attr);
// Whether a file name from an attach subject may be sent: no control bytes,
// no ".." part.
bool IsSendableAttachName(const std::string& name);

// Hands a netmail of the folder to the mailer through the context's
// outbound: to the link, or without one to its destination. True when the message
// went into a packet; it then carries Sent. A message already sent is left.
bool ConvertNetmail(const TNetmailContext& context, TMemMsg& msg, TLink* link);
