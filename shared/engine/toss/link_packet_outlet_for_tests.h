#pragma once
// TLinkPacketOutlet: a TRecordedOutlet whose forwards also go into the
// links' real packets in the outbound of a toss context held in memory
// (TTossContextForTests), as the run writes them; CloseLinkPackets closes
// them. It frees no handles when the open-file budget is used up.
#include "shared/config/link.h"
#include "shared/config/link_collection.h"
#include "shared/config/link_outbound.h"
#include "shared/engine/toss/toss_context_for_tests.h"
#include "shared/engine/toss/toss_outlet_for_tests.h"
#include "shared/msgbase/mem_msg.h"
#include "shared/msgbase/msgid_serial.h"

class TLinkPacketOutlet final : public TRecordedOutlet, private TFileReclaimer {
 public:
  // The context whose links, outbound and budget the packets use; set
  // before the first forward.
  TTossContextForTests* world = nullptr;

  bool WriteToLink(TLink& link, TMemMsg& msg) override {
    if (!TRecordedOutlet::WriteToLink(link, msg)) return false;
    const LinkPacketOut out{world->settings.OutBound,     0,     world->settings.MaxFilesOpen, world->openFiles,
                            *this,               world->batchedLinkPackets,  false,
                            world->forwardMark,  packetNames_,               world->aborted};
    return link.WritePacketMsg(&msg, TNodeAddr{}, out);
  }
  void CloseLinkPackets() override {
    TRecordedOutlet::CloseLinkPackets();
    for (const auto& link : world->links->Items) link->ClosePacket(!world->batchedLinkPackets);
  }

 private:
  void FreeFilesFor(const TLink&) override {}

  TMsgIdSerials packetNames_;
};
