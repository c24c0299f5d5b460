/*
 * Turns the lines of a routing file into address ranges and picks the link that carries a netmail.
 * LoadRouteTable reads the file once into the context's table, passing each line to AddLine.
 * AddLine makes one RouteRule per destination pattern, and MatchRoute scans those rules in file
 * order. FindRouteLink tries these in turn: the destination as a link, then its boss, then the
 * first fitting rule, then the net host. The table is shared through the context and is never
 * reread once built.
 */
#include "shared/engine/netmail/netmail_route.h"

#include <algorithm>

#include "platform/file_system.h"
#include "shared/config/own_addresses.h"
#include "shared/config/link_collection.h"
#include "shared/config/text_lines.h"
#include "shared/engine/netmail/netmail_context.h"
#include "shared/fileio/base_globals.h"
#include "shared/fileio/message_proc.h"
#include "support/znlib/znstring.h"

namespace {

// The words of a line; blanks and commas in any run separate them, so
// ",," never makes an empty pattern that would cover every address.
std::vector<std::string> SplitWords(std::string_view text) {
  std::vector<std::string> words;
  std::string word;
  for (char c : text) {
    if (c == ' ' || c == ',') {
      if (!word.empty()) words.push_back(std::move(word));
      word.clear();
    } else {
      word += c;
    }
  }
  if (!word.empty()) words.push_back(std::move(word));
  return words;
}

// The low bound reads each '?' as 0 and the high bound reads it as 9. Fields the pattern leaves
// out keep 0 and 65535. "2:243/2.5" gives the same bound twice, so it covers only that one point.
RouteRule RuleOf(const TNodeAddr& routeTo, const std::string& pattern) {
  RouteRule rule;
  rule.RouteTo = routeTo;
  rule.Low = TNodeAddr{0, 0, 0, 0};
  rule.High = TNodeAddr{65535, 65535, 65535, 65535};
  std::string lowText = pattern;
  std::string highText = pattern;
  std::replace(lowText.begin(), lowText.end(), '?', '0');
  std::replace(highText.begin(), highText.end(), '?', '9');
  znstring::ADDRSTRTOADDR(lowText, rule.Low);
  znstring::ADDRSTRTOADDR(highText, rule.High);
  return rule;
}

// Only the part before '@' is checked, so a domain such as "@fidonet" passes. "@x" has an empty
// address and fails, and so does a letter 'O' where a zero was meant.
bool IsRoutePattern(std::string_view word) {
  const std::string_view address = word.substr(0, word.find('@'));
  return !address.empty() && address.find_first_not_of("0123456789?*:/.") == std::string_view::npos;
}

bool Within(uint16_t low, uint16_t value, uint16_t high) { return low <= value && value <= high; }

bool Matches(const RouteRule& rule, const TNodeAddr& dest) {
  return Within(rule.Low.Zone, dest.Zone, rule.High.Zone) &&
         Within(rule.Low.Net, dest.Net, rule.High.Net) &&
         Within(rule.Low.Node, dest.Node, rule.High.Node) &&
         Within(rule.Low.Point, dest.Point, rule.High.Point);
}

// A rule for exactly one node, whatever its point range.
bool NamesOneNode(const RouteRule& rule) {
  return rule.Low.Zone == rule.High.Zone && rule.Low.Net == rule.High.Net &&
         rule.Low.Node == rule.High.Node;
}

// Point 0 gives the node that the point belongs to.
TNodeAddr BossOf(TNodeAddr addr) {
  addr.Point = 0;
  return addr;
}

}  // namespace

std::string TRouteTable::AddLine(std::string_view line) {
  // Tabs and CR count as blanks, so lines with CR LF endings or tab separators split into words
  // the same way.
  std::string text(line.substr(0, line.find(';')));
  for (char& c : text)
    if (static_cast<unsigned char>(c) < 0x20) c = ' ';
  const std::vector<std::string> words = SplitWords(znstring::TRIM(text));
  // Blank lines, comment lines and single words give no error, so they never count in LeftOut.
  if (words.size() < 2) return "";
  // A word read only as far as it goes would route to another system.
  TNodeAddr routeTo{};
  if (!ParseFullAddress(words[0], routeTo))
    return words[0] + " ist keine vollstaendige Adresse (Zone:Netz/Node[.Point]); die Zeile gilt nicht";
  // Every pattern is checked before any rule is added, so a line with one bad word adds no rules
  // at all.
  for (size_t i = 1; i < words.size(); ++i)
    if (!IsRoutePattern(words[i]))
      return words[i] + " ist kein Adressmuster (Ziffern, ?, *, :, /, .); die Zeile gilt nicht";
  for (size_t i = 1; i < words.size(); ++i) Rules.push_back(RuleOf(routeTo, words[i]));
  return "";
}

bool TRouteTable::MatchRoute(bool direct, const TNodeAddr& dest, TNodeAddr& routeTo) const {
  // The first fitting rule in file order wins, even when a later rule is narrower.
  for (const RouteRule& rule : Rules) {
    if (!Matches(rule, dest)) continue;
    if (direct && !NamesOneNode(rule)) continue;
    routeTo = rule.RouteTo;
    return true;
  }
  return false;
}

void LoadRouteTable(const std::string& homeDir, std::unique_ptr<TRouteTable>& table) {
  // A table that is already loaded is kept, so changes to the file during the run are not seen.
  if (table) return;
  const std::string name = homeDir + RouteFileName;
  std::string content;
  if (!platform::PathExists(name) || platform::ReadWholeFile(name, content) != 0) {
    if (DebugMode) MessageProc(-1, "Routefile " + name + " nicht vorhanden", 4);
    return;
  }
  // The table exists even if every line fails, so LeftOut can mark the routing as failed.
  table = std::make_unique<TRouteTable>();
  if (DebugMode) MessageProc(0, "Read Route File: " + name, 1);
  int lineNumber = 0;
  // Line numbers in the error message start at 1, counted over all lines, including comments.
  for (const std::string& line : TextLines(content)) {
    ++lineNumber;
    const std::string slip = table->AddLine(line);
    if (slip.empty()) continue;
    ++table->LeftOut;
    MessageProc(-1, "Fehler: " + name + " Zeile " + std::to_string(lineNumber) + ": " + slip, 4);
  }
}

TLink* FindRouteLink(const TNetmailContext& context, const TNodeAddr& dest, bool* routingFailed) {
  if (routingFailed) *routingFailed = false;
  // This is decided before the table is loaded, so these lookups never read the file.
  if (dest.Zone == 0 || IsOwnAka(context.settings.AkaList, dest)) return nullptr;
  std::unique_ptr<TRouteTable>& table = context.routeTable;
  LoadRouteTable(context.homeDir, table);
  const auto linkOf = [&context](const TNodeAddr& addr) {
    return context.links ? context.links->FindLink(addr) : nullptr;
  };

  TLink* link = linkOf(dest);
  // A point that is not itself a link goes through its boss, if the boss is a link.
  if (!link && dest.Point != 0) link = linkOf(BossOf(dest));
  const bool direct = link != nullptr;
  // A point of an own address is served here: no rule and no net host apply.
  if (!link && dest.Point != 0 && IsOwnAka(context.settings.AkaList, BossOf(dest))) return nullptr;

  TNodeAddr routeTo{};
  bool ruleFailed = false;
  // A matching rule overrides a direct link. If its RouteTo is no link, link becomes null here and
  // the net host is tried next.
  if (table && table->MatchRoute(direct, dest, routeTo)) {
    link = linkOf(routeTo);
    ruleFailed = !link;
    if (!link)
      MessageProc(-1,
                  "Fehler in Routinganweisung, Routeto existiert nicht (" +
                      znstring::ADDRTOADDRSTR(routeTo) + ")",
                  255);
  }
  // A destination with node 0 is the net host itself, and it was already tried above.
  if (!link && dest.Node != 0) link = linkOf(TNodeAddr{dest.Zone, dest.Net, 0, 0});
  // This is set only when no link was found, so a lookup that is served is never marked as failed.
  if (routingFailed) *routingFailed = !link && (ruleFailed || (table && table->LeftOut > 0));
  return link;
}
