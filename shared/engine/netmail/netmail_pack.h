#pragma once
// TNetmailPack: the PACK task's pass through the netmail folder. Each
// netmail is put into its link's outbound packet, handed to the mailer
// (converted into a Binkley-style outbound, or left in the folder for a
// FrontDoor-style mailer), bounced, or left alone; routing loops are caught
// by the Via lines. A message is deleted or marked sent only after what was
// written from it is on the disk: a crash may send a netmail twice, never
// lose it.
#include <cstdint>

class TLink;
class TMemMsg;
class TMsgBase;
struct TNetmailContext;
struct TNodeAddr;

class TNetmailPack {
 public:
  // The settings, stores and outlet are the context's, read at each use.
  explicit TNetmailPack(const TNetmailContext& context) : c_(context) {}

  // One pass through the folder, reading each message into msg, until the
  // end or until aborted is set; the links' packets are closed at the end.
  void Run(TMsgBase& folder, TMemMsg& msg, const bool& aborted);

 private:
  // What the pass decided for one message.
  struct Decision {
    bool send = false;
    bool markSent = true;
    bool ownPoint = false;
    bool destOwn = false;
    // Netmail in transit without a route, taken up only to go back to its
    // sender (BounceBadDestNM); never handed to the mailer.
    bool bounceOnly = false;
    TLink* link = nullptr;
  };

  // The message the folder stands on: decided, sent, then marked or
  // deleted.
  void PackOne(TMsgBase& folder, TMemMsg& msg);
  // Whether and where the message goes; readOk: the folder read it whole.
  Decision Decide(bool readOk, TMemMsg& msg, const TNodeAddr& dest) const;
  // The attributes that keep a message from its route or from being marked
  // sent (Read, FileRequest, Crash, Direct, FileAttach, Hold).
  void ApplyAttributes(const TMemMsg& msg, const TNodeAddr& dest, Decision& d) const;
  // Carries out the decision: bounced, converted for the mailer, or put
  // into the link's packet. folder and n: where the message lies.
  void Send(TMsgBase& folder, int32_t n, TMemMsg& msg, const Decision& d);
  // Into the link's packet, unless its Via lines show a routing loop: then
  // back to its sender and into the bad area.
  void SendToLink(TMemMsg& msg, TLink& link);
  // The message is marked or deleted as its attributes ask.
  void Dispose(TMsgBase& folder, int32_t n, TMemMsg& msg);
  // A sent local netmail is copied into the sent area when CopySentNetmail
  // asks for it; false when that copy could not be written (reported), so
  // the message must stay.
  bool CopySentNetmail(TMemMsg& msg);

  bool Flag(uint32_t flag) const;
  bool IsOwn(const TNodeAddr& addr) const;

  const TNetmailContext& c_;
};
