#pragma once
// What the link editors do without their dialogs: the capability as the
// editor shows it, the checks after OK (a second link with the same node
// number, a sender address this system does not have), the write-back, the
// global edit of marked links, the mark criteria of the link list, copying
// a link and connecting links to areas.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "programs/configurator/user_prompt.h"
#include "shared/config/area_collection.h"
#include "shared/config/link_collection.h"
#include "shared/config/own_addresses.h"

// The sender address a link with that address should use when its own is
// unusable: the first own address of the link's zone, else the first own
// address; false without own addresses.
bool DefaultUseAka(const TAkaList& akas, const TNodeAddr& address, TNodeAddr& aka);

class TLinkEditCheck {
 public:
  // akas: this system's own addresses; links: the link store, nullptr when
  // there is none.
  TLinkEditCheck(const TAkaList& akas, const TLinkCollection* links, TUserPrompt& prompt)
      : akas_(akas), links_(links), prompt_(prompt) {}

  enum class Outcome { Ok, BackToDialog, GiveUp };
  // After OK: a second link of the store with the copy's address is
  // refused; the user goes back into the dialog or gives the edit up.
  Outcome CheckAddress(const LinkRecord& copy, const TLink* original);
  // Corrects an unusable sender address with a notice, then writes the
  // copy into the link and marks it changed.
  void Apply(TLink& link, LinkRecord copy);

 private:
  const TAkaList& akas_;
  const TLinkCollection* links_;
  TUserPrompt& prompt_;
};

// A new link with the record of model; its traffic starts at zero.
std::unique_ptr<TLink> CopyLink(const TLink& model);

// The global edit of marked links: what was filled in, and the flag and
// status bits to set and to clear (MailStatus: low nibble echomail, high
// nibble answer netmails).
struct TGlobalLinkValues {
  TNodeAddr UseAka{};
  uint16_t Level = 0;
  std::string Group;
  char Packer = 0;
  std::string MaxPktSize;
  std::string MaxZipSize;
  uint32_t FlagsSet = 0;
  uint32_t FlagsClear = 0;
  uint8_t StatusSet = 0;
  uint8_t StatusClear = 0;
};
void ApplyGlobalLinkEdit(TLink& link, const TGlobalLinkValues& values);

// The criteria of the link list's mark menu.
enum class TLinkMark { Group, UseAka, Level, Packer, NoTraffic };
// Whether the link meets the criterion with the value typed for it.
bool LinkMatches(const TLink& link, TLinkMark kind, const std::string& value);

// Connects the link to every area of the store whose read level it reaches
// and whose group letter is one of the link's (any group for "*"); the
// number of new connections.
int ConnectToGroupAreas(TLink& link, TAreaCollection& areas, const TLinkCollection& links);
// Connects link to every area model is connected to; the number of new ones.
int ConnectLikeLink(TLink& link, const TLink& model, TAreaCollection& areas,
                    const TLinkCollection& links);
// The areas the link is connected to, sorted by tag.
std::vector<TArea*> AreasOfLink(const TLink& link, const TAreaCollection& areas);
// The link is connected to exactly the areas of the list: disconnected from
// every other area of the store, connected to the new ones.
void ReconnectToAreas(TLink& link, const std::vector<TArea*>& wanted, TAreaCollection& areas,
                      const TLinkCollection& links);
// Every area of areas (nullptr: none) drops the link, then the link store
// frees it. False (and the box "Link nicht vorhanden") when it is not in
// the store or there is no store.
bool DeleteLink(TLinkCollection* links, TAreaCollection* areas, TLink* link, TUserPrompt& prompt);
