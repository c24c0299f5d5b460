#pragma once
// What the netmail wing does with the netmail of a run: inbound netmail goes
// into the netmail folder (its file attaches as attach_names.h takes them,
// each named in the inbound it came through), a receipt goes back when one
// is asked for, echomail to an alias name gets a netmail copy, and
// undeliverable netmail goes back to its sender with a note why.
#include <cstdint>
#include <string>
#include <vector>

#include "shared/engine/toss/toss_codes.h"

class TArea;
class TLink;
class TMemMsg;
struct TNetmailContext;
struct TNodeAddr;

class TNetmailProcessing {
 public:
  // The settings and stores are the context's, read at each use.
  explicit TNetmailProcessing(const TNetmailContext& context) : c_(context) {}

  // An inbound netmail from link (null: an unknown sender) of a packet of
  // the class into the folder, or kept for later without one; its file
  // attaches are looked for in the inbound of the class.
  void Process(TMemMsg& msg, TLink* link, PktClass pktClass);
  // A receipt for a netmail to an own address that asks for one.
  void ReturnReceipt(TMemMsg& msg);
  // Whether the name is one of the alias names; the alias file is read
  // while none is loaded.
  bool IsAlias(const std::string& name);
  // A netmail copy of an echomail of area addressed to an alias name, into
  // the alias's area or else the folder.
  void AliasCopy(TMemMsg& msg, TArea& area);
  // The netmail back to its sender with a note why; link: where it was to
  // go, null when there is no route.
  void Bounce(TMemMsg& msg, TLink* link);

 private:
  bool Store(TMemMsg& msg);
  void RewriteAttachNames(TMemMsg& msg, const std::string& inbound);
  bool IsOwn(const TNodeAddr& addr) const;
  bool Flag(uint32_t flag) const;

  const TNetmailContext& c_;
};

// Whether the name, trimmed, is one of the alias names (upper case; an
// empty entry ends the list), whose echomail gets a netmail copy.
bool IsAliasName(const std::vector<std::string>& aliases, const std::string& name);
