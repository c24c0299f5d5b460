/*
 * TArea holds an area's record and its connected links, as pointers into a TLinkCollection. Store
 * writes the record followed by the links' addresses. Load reads them back and resolves each
 * address through the collection, dropping addresses it no longer has. Changes made through
 * SetFlag, Connect and Disconnect set Modified, which Load clears. The write checks and the
 * SEEN-BY step work on the same Links vector.
 */
#include "shared/config/area.h"

#include <algorithm>

#include "shared/config/language_table.h"
#include "shared/fileio/message_proc.h"
#include "shared/msgbase/mem_msg.h"
#include "support/znlib/zndate.h"
#include "support/znlib/znstring.h"

namespace {

// SEEN-BY lines are folded to this width before a message goes out.
constexpr size_t kSeenByWidth = 75;

}  // namespace

// A new area imports SEEN-BY and PATH by default, and its statistics date starts today.
TArea::TArea() {
  Rec.AreaFlags = AreaFlag::ImportSeenBy | AreaFlag::ImportPath;
  Rec.StatDate = zndate::TODAY();
}

// CloseBase runs on destruction, so an open base is not left behind.
TArea::~TArea() { CloseBase(); }

void TArea::Store(bytes::Writer& w) {
  // LinkCount is refreshed from Links before writing so that it matches the addresses that follow.
  Rec.LinkCount = static_cast<uint16_t>(Links.size());
  WriteAreaRecord(w, Rec);
  for (const TLink* link : Links) WriteNodeAddr(w, link->Rec.Address);
}

void TArea::Load(const TLinkCollection* linkList, bytes::Reader& r) {
  Rec = ReadAreaRecord(r);
  Links.clear();
  // Reading stops when the stream fails; addresses the collection lacks are reported and skipped;
  // a repeated link is added once; with no collection every address is reported.
  for (uint16_t i = 0; i < Rec.LinkCount && r.ok(); ++i) {
    const TNodeAddr addr = ReadNodeAddr(r);
    if (!r.ok()) break;
    TLink* link = linkList ? linkList->FindLink(addr) : nullptr;
    if (!link) {
      MessageProc(-1, znstring::ADDRTOADDRSTR(addr) + " nicht mehr in Config", 4);
      continue;
    }
    if (!IsConnected(link)) Links.push_back(link);
  }
  FlowAtLoad = static_cast<int32_t>(Rec.Flow);
  // Just after loading, the area matches what was stored, so it is not marked modified.
  Modified = false;
}

void TArea::SetFlag(uint32_t mask, bool on) {
  if (on)
    Rec.AreaFlags |= mask;
  else
    Rec.AreaFlags &= ~mask;
  Modified = true;
}

bool TArea::IsConnected(const TLink* link) const {
  return std::find(Links.begin(), Links.end(), link) != Links.end();
}

// Bad and Dupes areas take no links.
bool TArea::TakesLinks() const { return Rec.Typ != AreaKind::Bad && Rec.Typ != AreaKind::Dupes; }

bool TArea::Connect(TLink* link, const TLinkCollection* linkList) {
  if (!link) return false;
  if (!TakesLinks()) {
    MessageProc(-1, LangText(2885), 4);
    return false;
  }
  // Refuses a link already connected, and one that is not the very object linkList finds for its
  // address, such as a link from another collection.
  if (IsConnected(link) || !linkList || linkList->FindLink(link->Rec.Address) != link)
    return false;
  Links.push_back(link);
  Modified = true;
  MessageProc(0, "Connect " + AddrText(link->Rec.Address) + " to area " + Rec.Tag, 4);
  return true;
}

bool TArea::Disconnect(const TLink* link) {
  if (!link) return false;
  const size_t before = Links.size();
  std::erase(Links, link);
  // Modified is set and the disconnect is logged even when the link was not connected; the result
  // tells whether anything was removed.
  Modified = true;
  MessageProc(0, "Disconnect " + AddrText(link->Rec.Address) + " from area " + Rec.Tag, 4);
  return Links.size() != before;
}

// The order matters: a passive area refuses first, the uplink is accepted even when the area is
// read-only or the uplink is unconnected, and read-only comes before the connection check.
MayWriteResult TArea::WriteRefusalReason(const TLink* link) const {
  if (!link || TestFlag(AreaFlag::Passive)) return MayWriteResult::RefuseSilently;
  if (znstring::SAMEADDR(link->Rec.Address, Rec.Uplink)) return MayWriteResult::Accept;
  if (TestFlag(AreaFlag::ReadOnly)) return MayWriteResult::ReadOnly;
  if (!IsConnected(link)) return MayWriteResult::NotLinked;
  if (link->Rec.Level < Rec.WriteLevel || link->TestFlag(LinkFlag::ReadOnly))
    return MayWriteResult::WriteLevel;
  return MayWriteResult::Accept;
}

MayWriteResult TArea::MayWrite(const TLink* link) const {
  if (!link) return MayWriteResult::RefuseSilently;
  const std::string about = "Msg for area " + Rec.Tag + " from link " + AddrText(link->Rec.Address) + " : ";
  const MayWriteResult reason = WriteRefusalReason(link);
  // A passive area is logged whatever the link's flags, and the result is RefuseSilently from
  // WriteRefusalReason.
  if (TestFlag(AreaFlag::Passive)) {
    MessageProc(-1, about + "Area passive", 4);
    return reason;
  }
  // ReadOnly goes back to the caller without a log line here.
  if (reason == MayWriteResult::Accept || reason == MayWriteResult::ReadOnly) return reason;
  // NotLinked and WriteLevel are logged and returned only for links with SendErrMsg; for other
  // links they become RefuseSilently.
  if (!link->TestFlag(LinkFlag::SendErrMsg)) return MayWriteResult::RefuseSilently;
  MessageProc(-1, about + (reason == MayWriteResult::NotLinked ? "Not connected to area"
                                                               : "Writelevel violation"),
              4);
  return reason;
}

TLink* TArea::UplinkLink() const {
  // Zone 0 marks an area without an uplink.
  if (Rec.Uplink.Zone == 0) return nullptr;
  for (TLink* link : Links)
    if (znstring::SAMEADDR(link->Rec.Address, Rec.Uplink)) return link;
  return nullptr;
}

void TArea::AddSeenBys(TMemMsg* msg, const TLink* fromLink) {
  if (!msg) return;
  if (TestFlag(AreaFlag::KillSeenBy)) msg->RemoveAllKludges("SEEN-BY:");
  // The links of nodes, then our own address, go in with one lookup of the
  // SEEN-BY lines; a link whose address was there already gets no copy.
  const auto takesPart = [fromLink](const TLink* link) { return link != fromLink && link->Rec.Address.Point == 0; };
  seenByAddrs_.clear();
  for (TLink* link : Links) {
    // Every link except the sender starts marked, points included; the marks of node links are
    // then replaced by what AddSeenBys reports.
    link->SeenByMark = link != fromLink;
    if (takesPart(link)) seenByAddrs_.push_back(link->Rec.Address);
  }
  // The own address goes last, so the first entries of seenByAddrs_ line up with the node links in
  // Links order.
  if (Rec.MainAka.Zone != 0 && Rec.MainAka.Net != 0) seenByAddrs_.push_back(Rec.MainAka);
  msg->AddSeenBys(seenByAddrs_, seenByAdded_);
  std::size_t i = 0;
  // i walks seenByAdded_ in the same order in which takesPart filled seenByAddrs_, so each node
  // link gets the flag of its own address.
  for (TLink* link : Links)
    if (takesPart(link)) link->SeenByMark = seenByAdded_[i++];
  msg->ReformatSeenBy(kSeenByWidth);
}
