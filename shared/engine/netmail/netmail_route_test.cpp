#include "shared/engine/netmail/netmail_route.h"

#include <gtest/gtest.h>

#include "shared/config/program_base.h"
#include "shared/config/program_base_test_home.h"
#include "support/znlib/znstring.h"
#include "tests/support/node_addr.h"

namespace {

using testaddr::A;

std::string S(const TNodeAddr& addr) {
  return std::to_string(addr.Zone) + ":" + std::to_string(addr.Net) + "/" +
         std::to_string(addr.Node) + "." + std::to_string(addr.Point);
}

TEST(RouteTable, LinesBecomeRules) {
  struct Case {
    std::string line;
    std::vector<std::string> rules;  // "routeTo low high", points always shown
  } cases[] = {
      {"2:240/100 2:242/?? ; the rest of the net", {"2:240/100.0 2:242/0.0 2:242/99.65535"}},
      {"2:240/100,2:243/1, 2:243/2.5", {"2:240/100.0 2:243/1.0 2:243/1.65535",
                                         "2:240/100.0 2:243/2.5 2:243/2.5"}},
      {"2:240/1 2:24?/???", {"2:240/1.0 2:240/0.0 2:249/999.65535"}},
      // "*" gives no digits: net, node and point keep their start values.
      {"\t2:240/1\t1:*", {"2:240/1.0 1:0/0.0 1:65535/65535.65535"}},
      {"2:240/1@fidonet 3:?\?/0", {"2:240/1.0 3:0/0.0 3:99/0.65535"}},
      // Empty words between commas make no rule that would cover everything.
      {"2:240/1,,2:250/5", {"2:240/1.0 2:250/5.0 2:250/5.65535"}},
      {"2:240/1", {}},
      {"; 2:240/1 2:250/5", {}},
      {"", {}},
      {"2:240/1 ;2:250/5", {}},
      // A word that does not read whole makes no rule at all.
      {"2:240/1x 2:250/5", {}},
      {"2:24O/1 2:250/5", {}},
      {"2:240/1 2:25O/5", {}},
  };
  for (const Case& c : cases) {
    TRouteTable table;
    table.AddLine(c.line);
    std::vector<std::string> got;
    for (const RouteRule& r : table.Rules)
      got.push_back(S(r.RouteTo) + " " + S(r.Low) + " " + S(r.High));
    EXPECT_EQ(got, c.rules) << c.line;
  }
}

TEST(RouteTable, ALineThatDoesNotReadSaysWhichWord) {
  TRouteTable table;
  EXPECT_EQ(table.AddLine("2:240/1 2:250/5"), "");
  EXPECT_EQ(table.AddLine("2:240/1x 2:250/5"),
            "2:240/1x ist keine vollstaendige Adresse (Zone:Netz/Node[.Point]); die Zeile gilt nicht");
  EXPECT_EQ(table.AddLine("2:240/1 2:25O/5"), "2:25O/5 ist kein Adressmuster (Ziffern, ?, *, :, /, .); die Zeile gilt nicht");
  EXPECT_EQ(table.Rules.size(), 1u);
}

TEST(RouteTable, MatchRoute) {
  TRouteTable table;
  table.AddLine("2:240/1 2:240/???");
  table.AddLine("2:240/2 2:240/500");
  table.AddLine("2:240/3 2:240/500");
  struct Case {
    bool direct;
    std::string dest;
    bool decides;
    std::string routeTo;
  } cases[] = {
      {false, "2:240/500", true, "2:240/1"},     // first matching rule
      {true, "2:240/500", true, "2:240/2"},      // only a rule for the node itself
      {true, "2:240/500.3", true, "2:240/2"},    // its points included
      {true, "2:240/77", false, ""},             // a net rule does not replace a link
      {false, "2:240/1000", false, ""},          // outside 0..999
      {false, "2:241/5", false, ""},
  };
  for (const Case& c : cases) {
    TNodeAddr routeTo{};
    EXPECT_EQ(table.MatchRoute(c.direct, A(c.dest), routeTo), c.decides) << c.dest;
    if (c.decides) {
      EXPECT_EQ(znstring::ADDRTOADDRSTR(routeTo), c.routeTo) << c.dest;
    }
  }
}

class Routing : public ProgramBaseTestHome {
 protected:
  void AddLink(TProgramBase& base, const std::string& addr) {
    if (!base.LinkList) base.LinkList = std::make_unique<TLinkCollection>();
    auto link = std::make_unique<TLink>();
    link->Rec.Address = A(addr);
    base.LinkList->Items.push_back(std::move(link));
  }
  std::string Route(TProgramBase& base, std::unique_ptr<TRouteTable>& table,
                    const std::string& dest) {
    TLink* link = FindRouteLink(base, table, A(dest));
    return link ? znstring::ADDRTOADDRSTR(link->Rec.Address) : "-";
  }
};

TEST_F(Routing, FindRouteLink) {
  struct Case {
    std::string routeFile;
    std::vector<std::string> links;
    std::string dest;
    std::string via;
  } cases[] = {
      {"", {"2:240/500"}, "2:240/500.3", "2:240/500"},  // the boss of a point
      {"2:240/1 2:240/500\n", {"2:240/500", "2:240/1"}, "2:240/500.3", "2:240/1"},
      {"2:240/1 2:240/???\n", {"2:240/500", "2:240/1"}, "2:240/500.3", "2:240/500"},
      {"2:240/1 2:240/???\n", {"2:240/1"}, "2:240/500", "2:240/1"},
      {"2:240/1 2:240/???\n", {"2:240/1"}, "2:240/100.5", "-"},  // point of an own address
      {"", {"2:240/0"}, "2:240/777", "2:240/0"},                  // net host
      {"", {"2:241/0"}, "2:240/0", "-"},
      {"", {"2:240/0"}, "2:240/100", "-"},                        // own address
      {"", {"0:240/0"}, "0:240/7", "-"},                          // zone 0
      // A rule to a system that is no link: reported, the net host is tried.
      {"2:240/9 2:240/777\n", {"2:240/0"}, "2:240/777", "2:240/0"},
      {"2:240/9 2:240/777\r\n", {}, "2:240/777", "-"},
  };
  for (const Case& c : cases) {
    if (c.routeFile.empty())
      std::filesystem::remove(root_ / RouteFileName);
    else
      Write(RouteFileName, c.routeFile);
    TProgramBase base(InstallerMode);
    base.AkaList = {A("2:240/100")};
    for (const std::string& l : c.links) AddLink(base, l);
    std::unique_ptr<TRouteTable> table;
    reports_.clear();
    EXPECT_EQ(Route(base, table, c.dest), c.via) << c.routeFile << c.dest;
    const bool badRule = c.routeFile.rfind("2:240/9", 0) == 0;
    EXPECT_EQ(Reported("Fehler in Routinganweisung, Routeto existiert nicht (2:240/9)"), badRule)
        << c.dest;
  }
}

TEST_F(Routing, FileReadOnceAndLookedForUntilFound) {
  TProgramBase base(InstallerMode);
  base.AkaList = {A("2:240/100")};
  AddLink(base, "2:240/1");
  std::unique_ptr<TRouteTable> table;
  EXPECT_EQ(Route(base, table, "2:250/5"), "-");
  EXPECT_EQ(table, nullptr);
  Write(RouteFileName, "2:240/1 2:250/*\n");
  EXPECT_EQ(Route(base, table, "2:250/5"), "2:240/1");
  ASSERT_NE(table, nullptr);
  // Changes during the run are not seen.
  Write(RouteFileName, "");
  EXPECT_EQ(Route(base, table, "2:250/5"), "2:240/1");
  EXPECT_EQ(table->Rules.size(), 1u);
}

}  // namespace
