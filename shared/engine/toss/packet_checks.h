#pragma once
// TPacketChecks: the checks of an inbound packet before its messages are
// read: whether its header can be trusted coming from the link it names, and
// what of it a killed run got done already (TTossProgress). What is wrong is
// logged, reported to the sysop and told to the link through the toss's
// notices.
#include <memory>

#include "shared/engine/toss/toss_codes.h"
#include "shared/engine/toss/toss_context.h"
#include "shared/engine/toss/toss_progress.h"

class TLink;
class TPktBase;

class TPacketChecks {
 public:
  TPacketChecks(const TTossContext& context, TTossProgress& progress);

  // The header test of a packet from link (null: its origin is no link):
  // addressed to an own address, from a known link, with the link's packet
  // password when the link has one checked. The first that fails decides.
  PktCheck CheckHeader(const TPktBase& pkt, const TLink* link) const;
  // A packet of which a killed run got done a part keeps only the rest, one
  // done whole is erased; false when nothing of it is to be tossed now (the
  // packet is closed and reset then).
  bool SkipDonePart(std::unique_ptr<TPktBase>& pkt);

 private:
  const TTossContext& context_;
  TTossProgress& progress_;
};
