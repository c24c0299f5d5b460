/*
 * Holds the link-editing rules, kept apart from the dialogs. TLinkEditCheck runs after OK:
 * CheckAddress refuses a duplicate node number, and Apply repairs the sender address before
 * writing the copy into the link. The free functions apply a global edit, test mark criteria, copy
 * a link and change which areas a link is connected to. Every question to the user goes through
 * TUserPrompt, which the tests replace with scripted answers.
 */
#include "programs/configurator/link_edit.h"

#include <algorithm>

#include "support/znlib/znstring.h"
#include "ui/commands.h"
#include "ui/message_box.h"

// Example with own addresses 1:100/1, 2:240/100 and 2:240/101: a zone-2 link gets 2:240/100, and a
// zone-3 link falls back to GetAka index 1, giving 1:100/1.
bool DefaultUseAka(const TAkaList& akas, const TNodeAddr& address, TNodeAddr& aka) {
  for (const TNodeAddr& own : akas) {
    if (own.Zone == address.Zone) {
      aka = own;
      return true;
    }
  }
  return GetAka(akas, 1, aka);
}

// The original is skipped by pointer, so saving a link with its own number unchanged is no
// duplicate; a nullptr original is compared with every link. Only the first duplicate found is
// asked about: Yes returns to the dialog, and any other answer gives the edit up.
TLinkEditCheck::Outcome TLinkEditCheck::CheckAddress(const LinkRecord& copy, const TLink* original) {
  // Without a link store there is nothing to collide with.
  if (!links_) return Outcome::Ok;
  for (const auto& other : links_->Items) {
    if (other.get() == original || !znstring::SAMEADDR(other->Rec.Address, copy.Address)) continue;
    const uint16_t answer = prompt_.Ask("Link mit gleicher Nodenummer existiert bereits",
                                        ui::mfError | ui::mfYesButton | ui::mfCancelButton);
    return answer == ui::cmYes ? Outcome::BackToDialog : Outcome::GiveUp;
  }
  return Outcome::Ok;
}

// The repair has two stages. A zone or net of 0 is replaced by the zone default with an
// information notice. Then a sender address that is still not an own address is replaced by the
// first own one, with an error notice. Example: 2:240/99 passes the first stage, is not own, and
// becomes 1:100/1.
void TLinkEditCheck::Apply(TLink& link, LinkRecord copy) {
  TNodeAddr aka;
  if ((copy.UseAka.Zone == 0 || copy.UseAka.Net == 0) && DefaultUseAka(akas_, copy.Address, aka)) {
    copy.UseAka = aka;
    prompt_.Ask("Absender-Aka nicht korrekt!\r" + znstring::ADDRTOADDRSTR(aka) +
                    " wurde automatisch gesetzt",
                ui::mfInformation | ui::mfOKButton);
  }
  // Without own addresses GetAka fails and the copy keeps what it has.
  if (!IsOwnAka(akas_, copy.UseAka) && GetAka(akas_, 1, aka)) {
    copy.UseAka = aka;
    prompt_.Ask("angegebene Absender-Aka ist nicht als eigene Aka installiert\r" +
                    znstring::ADDRTOADDRSTR(aka) + " autom. gesetzt",
                ui::mfError | ui::mfOKButton);
  }
  link.Rec = std::move(copy);
  link.Modified = true;
}

// Only the record is copied, so the new link has no area connections. Its traffic counters and
// last inbound date start at zero.
std::unique_ptr<TLink> CopyLink(const TLink& model) {
  auto copy = std::make_unique<TLink>();
  copy->Rec = model.Rec;
  copy->Rec.Flow = 0;
  copy->Rec.FlowKb = 0;
  copy->Rec.LastInDate = 0;
  return copy;
}

// Empty strings, zero numbers and a packer of '0' or below mean "leave as is". Modified is set
// even when nothing changes. Clearing is applied after setting, so a bit named in both ends up
// cleared. Example: MailStatus 0x21, set 0x04, clear 0x20 gives 0x25, then 0x05.
void ApplyGlobalLinkEdit(TLink& link, const TGlobalLinkValues& v) {
  LinkRecord& r = link.Rec;
  link.Modified = true;
  if (v.UseAka.Zone != 0) r.UseAka = v.UseAka;
  if (v.Level != 0) r.Level = v.Level;
  // The group is cut to kLinkGroupSize characters.
  if (!v.Group.empty()) r.Group = v.Group.substr(0, kLinkGroupSize);
  if (v.Packer > '0') r.Packer = v.Packer;
  if (!v.MaxPktSize.empty()) r.MaxPktSize = static_cast<uint32_t>(znstring::STR2DWORD(v.MaxPktSize));
  if (!v.MaxZipSize.empty()) r.MaxZipSize = static_cast<uint32_t>(znstring::STR2DWORD(v.MaxZipSize));
  r.LinkFlags = (r.LinkFlags | v.FlagsSet) & ~v.FlagsClear;
  r.MailStatus = static_cast<uint8_t>((r.MailStatus | v.StatusSet) & ~v.StatusClear);
}

// An empty value never matches a group or packer, and a level that does not parse never matches. A
// packer is compared by the upper-cased first character. NoTraffic holds for a Flow below 2.
bool LinkMatches(const TLink& link, TLinkMark kind, const std::string& value) {
  switch (kind) {
    case TLinkMark::Group: return !value.empty() && link.InGroup(value);
    case TLinkMark::UseAka: {
      TNodeAddr addr;
      znstring::PARSEADDR(value, NullAddr, addr);
      return znstring::SAMEADDR(link.Rec.UseAka, addr);
    }
    case TLinkMark::Level: {
      uint16_t level = 0;
      return znstring::STR2WORD(znstring::TRIM(value), level) && link.Rec.Level == level;
    }
    case TLinkMark::Packer:
      return !value.empty() && link.Rec.Packer == znstring::STUPCASE(value)[0];
    case TLinkMark::NoTraffic: return link.Rec.Flow < 2;
  }
  // Reached only by a value outside the enum.
  return false;
}

namespace {

// A '*' anywhere in the link's groups takes every area; an area with group 0 is taken only that
// way.
bool AreaInLinkGroups(const TArea& area, const std::string& groups) {
  if (groups.find('*') != std::string::npos) return true;
  return area.Rec.Group != 0 && groups.find(area.Rec.Group) != std::string::npos;
}

}  // namespace

// Areas whose read level is above the link's level are skipped. Connect counts only when it
// returns true, which the tests show it does only for a new connection. Example: level 10 and
// group A join A.LOW (read level 5) but not A.HIGH (50).
int ConnectToGroupAreas(TLink& link, TAreaCollection& areas, const TLinkCollection& links) {
  int added = 0;
  for (const auto& area : areas.Items) {
    if (area->Rec.ReadLevel > link.Rec.Level || !AreaInLinkGroups(*area, link.Rec.Group)) continue;
    if (area->Connect(&link, &links)) ++added;
  }
  return added;
}

// Areas the link is already in are not counted again.
int ConnectLikeLink(TLink& link, const TLink& model, TAreaCollection& areas,
                    const TLinkCollection& links) {
  int added = 0;
  for (const auto& area : areas.Items)
    if (area->IsConnected(&model) && area->Connect(&link, &links)) ++added;
  return added;
}

// A stable sort keeps store order among areas with equal tags.
std::vector<TArea*> AreasOfLink(const TLink& link, const TAreaCollection& areas) {
  std::vector<TArea*> result;
  for (const auto& area : areas.Items)
    if (area->IsConnected(&link)) result.push_back(area.get());
  std::stable_sort(result.begin(), result.end(),
                   [](const TArea* a, const TArea* b) { return a->Rec.Tag < b->Rec.Tag; });
  return result;
}

// One pass over the store connects wanted areas not yet connected and drops every other area;
// listed areas that are not in the store are ignored.
void ReconnectToAreas(TLink& link, const std::vector<TArea*>& wanted, TAreaCollection& areas,
                      const TLinkCollection& links) {
  for (const auto& area : areas.Items) {
    const bool keep = std::find(wanted.begin(), wanted.end(), area.get()) != wanted.end();
    if (keep && !area->IsConnected(&link))
      area->Connect(&link, &links);
    else if (!keep && area->IsConnected(&link))
      area->Disconnect(&link);
  }
}

// A null link returns false without a box.
bool DeleteLink(TLinkCollection* links, TAreaCollection* areas, TLink* link, TUserPrompt& prompt) {
  if (!link) return false;
  const int index = links ? links->IndexOf(link) : -1;
  if (index < 0) {
    prompt.Ask("Link nicht vorhanden", ui::mfError | ui::mfOKButton);
    return false;
  }
  // The link leaves every area before the store frees it, so no area is left holding it.
  if (areas)
    for (const auto& area : areas->Items)
      if (area->IsConnected(link)) area->Disconnect(link);
  links->Items.erase(links->Items.begin() + index);
  links->Modified = true;
  return true;
}
