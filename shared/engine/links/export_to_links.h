#pragma once
// TExportToLinks: forwarding an echomail to the links of its area. SEEN-BY
// and PATH are completed once (Prepare, which also marks the links the
// message goes to), then the message is appended to the outbound packet of
// every active link of the area but the one it came from (Write).
#include <cstdint>
#include <functional>
#include <vector>

#include "support/znlib/nodeaddr.h"

class TArea;
class TLink;
class TMemMsg;

class TExportToLinks {
 public:
  // Appends the message to the link's outbound packet; false when it is not
  // in the packet (the link reports it).
  using TWriteToLink = std::function<bool(TLink& link, TMemMsg& msg)>;

  // The references are the owner's own, read at each call: the own
  // addresses (the first the main one), the ProcessorFlag bits and the
  // run's count of exported messages, which each written forward raises.
  TExportToLinks(const std::vector<TNodeAddr>& ownAkas, const uint32_t& processorFlags, uint32_t& exported,
                 TWriteToLink writeToLink);

  // Prepare, then Write.
  void Export(TArea& area, TMemMsg& msg, const TLink* fromLink);
  // Completes SEEN-BY and PATH for the area's links; fromLink: where the
  // message came from, null for a local one.
  void Prepare(TArea& area, TMemMsg& msg, const TLink* fromLink);
  // Writes the message to the links; false when a link's packet did not take
  // it (the link is added to failed when given), the rest still written.
  bool Write(TArea& area, TMemMsg& msg, const TLink* fromLink, std::vector<TLink*>* failed);

 private:
  const std::vector<TNodeAddr>& ownAkas_;
  const uint32_t& processorFlags_;
  uint32_t& exported_;
  TWriteToLink writeToLink_;
};
