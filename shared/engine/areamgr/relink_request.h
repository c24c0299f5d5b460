#pragma once
// A relink asks every link's area manager to connect again the areas this
// system gets from it: one netmail per link with a "+TAG" line for each area
// (WriteRelinkRequests writes them into the netmail folder).
#include <string>
#include <vector>

class TAreaCollection;
class TMsgIdSerials;
class TLink;
class TLinkCollection;
class TMsgBase;

// The tags of the active echomail areas with links that the link is
// connected to, or with onlyUplinked those whose uplink it is, in the order
// of the area list. Passive areas and areas without links are left out.
std::vector<std::string> RelinkTags(const TAreaCollection& areas, const TLink* link, bool onlyUplinked);

// One request to each link of links that gets an area of areas (RelinkTags)
// into the folder, from sysopName ("Sysop" when empty); true when one was
// written.
bool WriteRelinkRequests(const TLinkCollection& links, const TAreaCollection& areas, TMsgBase& folder,
                         const std::string& sysopName, bool onlyUplinked, TMsgIdSerials& serials);
