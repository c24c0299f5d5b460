#include "shared/engine/netmail/netmail_route.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "platform/scratch_dir_for_tests.h"
#include "shared/engine/netmail/netmail_context_for_tests.h"
#include "shared/fileio/message_proc.h"
#include "support/znlib/znstring.h"
#include "tests/support/node_addr.h"
#include "tests/support/test_files.h"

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

// The routing of a context whose home directory is a scratch directory,
// with the errors the lookups report kept.
class Routing : public ::testing::Test {
 protected:
  void SetUp() override {
    net_.homeDir = home_.Path() + "/";
    net_.settings.AkaList = {A("2:240/100")};
    saved_ = MessageProc;
    MessageProc = [this](int code, const std::string& text, int) {
      if (code < 0) errors_.push_back(text);
    };
  }
  void TearDown() override { MessageProc = saved_; }

  void WriteRouteFile(const std::string& text) { testfiles::WriteText(net_.homeDir + RouteFileName, text); }
  void SetLinks(const std::vector<std::string>& addrs) {
    net_.links->Items.clear();
    for (const std::string& addr : addrs) {
      auto link = std::make_unique<TLink>();
      link->Rec.Address = A(addr);
      net_.links->Items.push_back(std::move(link));
    }
  }
  std::string Route(const std::string& dest) {
    TLink* link = FindRouteLink(net_.context, A(dest));
    return link ? znstring::ADDRTOADDRSTR(link->Rec.Address) : "-";
  }
  bool ErrorReported(const std::string& text) const {
    return std::find(errors_.begin(), errors_.end(), text) != errors_.end();
  }

  platform::ScratchDirForTests home_;
  TNetmailContextForTests net_;
  std::vector<std::string> errors_;
  TMessageProc saved_;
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
      std::filesystem::remove(net_.homeDir + RouteFileName);
    else
      WriteRouteFile(c.routeFile);
    SetLinks(c.links);
    net_.routeTable.reset();
    errors_.clear();
    EXPECT_EQ(Route(c.dest), c.via) << c.routeFile << c.dest;
    const bool badRule = c.routeFile.rfind("2:240/9", 0) == 0;
    EXPECT_EQ(ErrorReported("Fehler in Routinganweisung, Routeto existiert nicht (2:240/9)"), badRule)
        << c.dest;
  }
}

TEST_F(Routing, FileReadOnceAndLookedForUntilFound) {
  SetLinks({"2:240/1"});
  EXPECT_EQ(Route("2:250/5"), "-");
  EXPECT_EQ(net_.routeTable, nullptr);
  WriteRouteFile("2:240/1 2:250/*\n");
  EXPECT_EQ(Route("2:250/5"), "2:240/1");
  ASSERT_NE(net_.routeTable, nullptr);
  // Changes during the run are not seen.
  WriteRouteFile("");
  EXPECT_EQ(Route("2:250/5"), "2:240/1");
  EXPECT_EQ(net_.routeTable->Rules.size(), 1u);
}

// A line of the file that does not read makes the routing fail for a
// destination no link serves, so the netmail is kept rather than sent away.
TEST_F(Routing, ALeftOutLineOrAMissingRouteLinkFailsTheRouting) {
  struct Case {
    std::string routeFile;
    std::string dest;
    bool failed;
  } cases[] = {
      {"2:240/1 2:250/*\n", "2:250/5", false},     // routed
      {"2:240/1 2:250/*\n", "2:260/5", false},     // no rule, no line left out
      {"2:240/1x 2:260/*\n", "2:260/5", true},     // the line meant for it did not read
      {"2:240/1x 2:260/*\n", "2:240/1", false},    // a link itself
      {"2:240/9 2:260/*\n", "2:260/5", true},      // the rule names no link
  };
  SetLinks({"2:240/1"});
  for (const Case& c : cases) {
    WriteRouteFile(c.routeFile);
    net_.routeTable.reset();
    bool failed = !c.failed;
    FindRouteLink(net_.context, A(c.dest), &failed);
    EXPECT_EQ(failed, c.failed) << c.routeFile << c.dest;
  }
}

}  // namespace
