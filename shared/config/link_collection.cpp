/*
 * Owns the links as unique pointers, kept in the order of SortMode. Insert and SetSortMode place
 * each link through KeyOf. Lookups scan linearly by address, by pointer or by closed packet path.
 * IsModified joins the list's own flag with each link's flag. The Update methods only raise a
 * link's capability or last-in date, and mark it Modified when they do.
 */
#include "shared/config/link_collection.h"

#include "shared/config/sorted_insert.h"
#include "support/znlib/znstring.h"

namespace {

// Takes the second blank-separated word when there is more than one: "Otto Normal" gives "Normal",
// and "A B C" gives "B". A single word is used whole.
std::string Surname(const std::string& sysop) {
  const znstring::CharSet blank(" ");
  if (znstring::WORDCOUNT(sysop, blank) > 1) return znstring::EXTRACTWORD(2, sysop, blank);
  return sysop;
}

}  // namespace

// Each key is cut to kSortKeyLength. SortMode None, and any unknown mode, gives an empty key.
std::string TLinkCollection::KeyOf(const TLink& link) const {
  const LinkRecord& rec = link.Rec;
  std::string key;
  switch (SortMode) {
    case LinkSortMode::Surname:
      key = Surname(rec.Sysop);
      break;
    case LinkSortMode::Address:
      key = NumberSortKey(rec.Address.Zone) + NumberSortKey(rec.Address.Net) +
            NumberSortKey(rec.Address.Node) + NumberSortKey(rec.Address.Point);
      break;
    case LinkSortMode::Level:
      // Subtracting from 0xFFFF reverses the levels: level 10 gives 65525 and level 5 gives 65530.
      key = NumberSortKey(static_cast<uint16_t>(0xFFFF - rec.Level));
      break;
    case LinkSortMode::SysopName:
      key = rec.Sysop;
      break;
    default:
      break;
  }
  return key.substr(0, kSortKeyLength);
}

// Without a sort mode the link is appended at the end.
void TLinkCollection::InsertSorted(std::unique_ptr<TLink> link) {
  size_t at = Items.size();
  if (SortMode != LinkSortMode::None)
    at = SortedInsertPosition(Items, KeyOf(*link),
                              [this](const std::unique_ptr<TLink>& l) { return KeyOf(*l); });
  Items.insert(Items.begin() + static_cast<std::ptrdiff_t>(at), std::move(link));
}

// A null link is ignored. If the same pointer is already listed, release keeps it from being owned
// twice. Modified is set in both cases.
void TLinkCollection::Insert(std::unique_ptr<TLink> link) {
  if (!link) return;
  if (IndexOf(link.get()) < 0)
    InsertSorted(std::move(link));
  else
    link.release();  // the list owns it already
  Modified = true;
}

int TLinkCollection::IndexOf(const TLink* link) const {
  for (size_t i = 0; i < Items.size(); ++i)
    if (Items[i].get() == link) return static_cast<int>(i);
  return -1;
}

TLink* TLinkCollection::FindLink(const TNodeAddr& addr) const {
  for (const auto& link : Items)
    if (znstring::SAMEADDR(link->Rec.Address, addr)) return link.get();
  return nullptr;
}

const TLink::TClosedPacket* TLinkCollection::FindClosedPacket(const std::string& path) const {
  for (const auto& link : Items)
    if (const auto closed = link->ClosedPackets.find(path); closed != link->ClosedPackets.end())
      return &closed->second;
  return nullptr;
}

// Walks from the last link back to the first and skips except. Only packets that were actually
// open are counted. A max of zero or less means all links.
int TLinkCollection::ClosePackets(const TLink* except, int max, bool sync) {
  if (max <= 0) max = static_cast<int>(Items.size());
  int count = 0;
  for (auto it = Items.rbegin(); it != Items.rend() && count <= max; ++it)
    if (it->get() != except && (*it)->ClosePacket(sync)) ++count;
  return count;
}

bool TLinkCollection::IsModified() const {
  if (Modified) return true;
  for (const auto& link : Items)
    if (link->Modified) return true;
  return false;
}

// Rebuilds the list by inserting each link again under the new mode, so the order follows KeyOf.
void TLinkCollection::SetSortMode(uint8_t mode) {
  SortMode = mode;
  std::vector<std::unique_ptr<TLink>> old = std::move(Items);
  Items.clear();
  for (auto& link : old) InsertSorted(std::move(link));
}

void TLinkCollection::UpdateCapability(uint16_t cap, const TNodeAddr& addr) {
  TLink* link = FindLink(addr);
  // Only a higher capability is stored; an equal or lower one leaves the link unmodified.
  if (link && link->Rec.Capability < cap) {
    link->Rec.Capability = cap;
    link->Modified = true;
  }
}

void TLinkCollection::UpdateLastIn(int32_t date, const TNodeAddr& addr) {
  TLink* link = FindLink(addr);
  // Only a later date is stored, so an older incoming date never moves LastInDate back.
  if (link && link->Rec.LastInDate < date) {
    link->Rec.LastInDate = date;
    link->Modified = true;
  }
}
