#pragma once
// A relink asks every link's area manager to connect again the areas this
// system gets from it: one netmail per link with a "+TAG" line for each area
// (TMailEngine::Relink writes them into the netmail folder).
#include <string>
#include <vector>

class TAreaCollection;
class TLink;

// The tags of the active echomail areas with links that the link is
// connected to, or with onlyUplinked those whose uplink it is, in the order
// of the area list. Passive areas and areas without links are left out.
std::vector<std::string> RelinkTags(const TAreaCollection& areas, const TLink* link, bool onlyUplinked);
