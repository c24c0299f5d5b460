#pragma once
// Which link carries a netmail to an address: the destination itself when it
// is a link, the boss of a point, a link named by a rule of the routing file,
// or the host of the destination's net.
//
// Routing file "txrroute.cfg" in the home directory, a text file:
//   - everything from the first ';' of a line on is a comment; the rest is
//     trimmed, control characters count as blanks;
//   - words are separated by blanks and commas; a line of fewer than two
//     words is ignored;
//   - word 1 is the address to route to, every further word a destination
//     pattern, each making one rule. In a pattern '?' stands for any digit:
//     the low bound reads it as '0', the high bound as '9'. Parts of the
//     address the pattern does not give span 0..65535, so "2:240/100"
//     covers the node and all its points and "2:24?/???" nets 240 to 249,
//     nodes 0 to 999.
//
//   2:240/100   2:242/??, 2:243/1   ; everything for net 242 and one node of 243
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "support/znlib/nodeaddr.h"

class TLink;
struct TNetmailContext;

struct RouteRule {
  TNodeAddr RouteTo{};
  TNodeAddr Low{};
  TNodeAddr High{};
};

inline constexpr const char* RouteFileName = "txrroute.cfg";

// The rules of the routing file in the order of the file.
class TRouteTable {
 public:
  std::vector<RouteRule> Rules;
  // Lines of the file that did not read and were left out.
  int LeftOut = 0;

  // Adds the rules of one line of the routing file. A line whose first
  // word is no complete address or a further word no address pattern adds
  // none: the result then says why ('' for a line that is fine).
  std::string AddLine(std::string_view line);
  // True when a rule decides; routeTo is then its address. Without a direct
  // link the first matching rule decides; with one only a matching rule for
  // exactly the destination's node (any point range) does.
  bool MatchRoute(bool direct, const TNodeAddr& dest, TNodeAddr& routeTo) const;
};

// Reads the routing file of the home directory into table unless it is
// loaded already. A missing file leaves table null, so the next lookup
// looks for it again.
void LoadRouteTable(const std::string& homeDir, std::unique_ptr<TRouteTable>& table);

// The link of the context's links through which a netmail to dest is sent,
// or null: own addresses, zone 0 and the points of own addresses are never
// routed. The context's routing table is read from its home directory first
// (LoadRouteTable). A rule naming an address that is no link is reported on
// every lookup it decides. routingFailed, when given, tells whether the
// routing file may have meant a way that it does not give: no link was
// found while a line of it was left out or a rule named no link.
TLink* FindRouteLink(const TNetmailContext& context, const TNodeAddr& dest, bool* routingFailed = nullptr);
