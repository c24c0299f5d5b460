/*
 * Keeps a link's stored record in step with the calls made on it. Every setter marks the link
 * Modified so its list knows it must be saved, and Load clears that flag. The mail status byte
 * holds the ARCmail flavour in its low nibble and the netmail flavour in its high nibble.
 */
#include "shared/config/link.h"

#include "shared/msgbase/mem_msg.h"
#include "shared/msgbase/pkt_base.h"

namespace {

// Gives the status back unchanged. With a message, each of the three bits sets or clears the
// matching attribute, so a status without Hold also removes an existing Hold.
uint8_t ApplyStatus(uint8_t status, TMemMsg* msg) {
  if (msg) {
    msg->SetAttr(MsgAttr::Hold, status & MailStatusBit::Hold);
    msg->SetAttr(MsgAttr::Direct, status & MailStatusBit::Direct);
    msg->SetAttr(MsgAttr::Crash, status & MailStatusBit::Crash);
  }
  return status;
}

}  // namespace

TLink::TLink() { Rec.LinkFlags = LinkFlag::Active; }

// The sync argument is true, so an open packet reaches the disk before the link goes away.
TLink::~TLink() { ClosePacket(true); }

void TLink::FoldBytesIntoFlowKb() {
  // The division is whole: 3000 run bytes add 2 to FlowKb, and the remaining 952 are lost when
  // Bytes is cleared.
  Rec.FlowKb += Bytes / 1024;
  Bytes = 0;
}

void TLink::Store(bytes::Writer& w) {
  FoldBytesIntoFlowKb();
  WriteLinkRecord(w, Rec);
}

void TLink::Load(bytes::Reader& r) {
  Rec = ReadLinkRecord(r);
  Modified = false;
}

void TLink::SetFlag(uint32_t mask, bool on) {
  if (on)
    Rec.LinkFlags |= mask;
  else
    Rec.LinkFlags &= ~mask;
  Modified = true;
}

bool TLink::InGroup(const std::string& groups) const {
  // A '*' in either string matches every group. Otherwise one shared letter is enough: Group "AB"
  // with groups "BX" gives true.
  if (groups.find('*') != std::string::npos) return true;
  if (Rec.Group.empty()) return false;
  if (Rec.Group.find('*') != std::string::npos) return true;
  return Rec.Group.find_first_of(groups) != std::string::npos;
}

void TLink::SetArcmailStatus(uint8_t status) {
  // Only the low nibble changes: MailStatus 0x21 with status 4 becomes 0x24, and the netmail
  // nibble 2 stays.
  Rec.MailStatus = static_cast<uint8_t>((Rec.MailStatus & 0xF0) | (status & 0x0F));
  Modified = true;
}

void TLink::SetNetmailStatus(uint8_t status) {
  Rec.MailStatus = static_cast<uint8_t>((Rec.MailStatus & 0x0F) | ((status & 0x0F) << 4));
  Modified = true;
}

uint8_t TLink::ArcmailStatus(TMemMsg* msg) const { return ApplyStatus(Rec.MailStatus & 0x0F, msg); }

// The shift leaves only the high nibble, so 0x24 gives 2.
uint8_t TLink::NetmailStatus(TMemMsg* msg) const { return ApplyStatus(Rec.MailStatus >> 4, msg); }
