/*
 * Tests TArea on its own: the defaults of a new area, MayWrite with the reports it makes,
 * connecting links from a TLinkCollection, the binary image with its link addresses, adding
 * SEEN-BY entries to echomail, and setting flags. The fixture owns the links in links_ while areas
 * hold raw pointers to them, so a link must stay in a list that outlives the area. Message texts
 * are compared with CR shown as '|', and test inputs use '|' for CR.
 */
#include "shared/config/area.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shared/config/store_test_dir.h"
#include "shared/msgbase/mem_msg.h"
#include "support/znlib/zndate.h"

namespace {

class AreaTest : public StoreTestDir {
 protected:
  // The reports as "code text".
  std::vector<std::string> Reports() const {
    std::vector<std::string> texts;
    // A report with code -1 and the text "keine Links in dieser Area" becomes "-1 keine Links in
    // dieser Area".
    for (const Report& r : reports_) texts.push_back(std::to_string(r.code) + " " + r.text);
    return texts;
  }

  // By default the link is active and at level 0; the raw pointer stays valid because links_ owns
  // the object.
  TLink* AddLink(TNodeAddr addr, uint16_t level = 0, uint32_t flags = LinkFlag::Active) {
    auto link = std::make_unique<TLink>();
    link->Rec.Address = addr;
    link->Rec.Level = level;
    link->Rec.LinkFlags = flags;
    TLink* raw = link.get();
    links_.Insert(std::move(link));
    return raw;
  }

  TLinkCollection links_;
};

// The text of a message with CR line ends shown as '|'.
std::string Lines(const TMemMsg& msg) {
  std::string text(msg.TextView());
  for (char& c : text)
    if (c == '\r') c = '|';
  return text;
}

}  // namespace

TEST_F(AreaTest, NewAreaImportsSeenByAndPathAndCountsFromToday) {
  TArea area;
  EXPECT_EQ(area.Rec.AreaFlags, AreaFlag::ImportSeenBy | AreaFlag::ImportPath);
  EXPECT_EQ(area.Rec.StatDate, zndate::TODAY());
  EXPECT_TRUE(area.Links.empty());
  EXPECT_FALSE(area.Modified);
}

// In the cases, a passive area refuses even the uplink silently, though a link with SendErrMsg
// still gets a report. The uplink, matched by its full address point included, is accepted even
// when unconnected, in a read-only area or below the write level. Other links are refused for a
// read-only area, when not connected, below the write level or when the link itself is read-only.
// NotLinked and WriteLevel, with a -1 report, occur only for links with SendErrMsg; without it the
// result is RefuseSilently.
TEST_F(AreaTest, MayWriteCodes) {
  using enum MayWriteResult;
  const TNodeAddr uplink{2, 240, 100, 0};
  struct Case {
    const char* name;
    uint32_t areaFlags;
    uint16_t writeLevel;
    TNodeAddr from;
    uint16_t level;
    uint32_t linkFlags;
    bool connected;
    MayWriteResult expect;
    const char* report;  // "" for none
  } cases[] = {
      {"connected", 0, 0, {2, 240, 5, 0}, 0, LinkFlag::Active, true, Accept, ""},
      {"passive area, even the uplink", AreaFlag::Passive, 0, uplink, 0, LinkFlag::SendErrMsg,
       true, RefuseSilently, "-1 Msg for area TEST from link 2:240/100 : Area passive"},
      {"uplink of a read-only area", AreaFlag::ReadOnly, 0, uplink, 0, 0, false, Accept, ""},
      {"uplink need not be connected", 0, 50, uplink, 0, 0, false, Accept, ""},
      {"read-only area", AreaFlag::ReadOnly, 0, {2, 240, 5, 0}, 0, 0, true, ReadOnly, ""},
      {"not connected, told", 0, 0, {2, 240, 5, 0}, 0, LinkFlag::SendErrMsg, false, NotLinked,
       "-1 Msg for area TEST from link 2:240/5 : Not connected to area"},
      {"not connected, silent", 0, 0, {2, 240, 5, 0}, 0, 0, false, RefuseSilently, ""},
      {"level 5 below 10, told", 0, 10, {2, 240, 5, 0}, 5, LinkFlag::SendErrMsg, true, WriteLevel,
       "-1 Msg for area TEST from link 2:240/5 : Writelevel violation"},
      {"level 5 below 10, silent", 0, 10, {2, 240, 5, 0}, 5, 0, true, RefuseSilently, ""},
      {"level 10 of 10", 0, 10, {2, 240, 5, 0}, 10, 0, true, Accept, ""},
      {"read-only link, told", 0, 0, {2, 240, 5, 0}, 99,
       LinkFlag::SendErrMsg | LinkFlag::ReadOnly, true, WriteLevel,
       "-1 Msg for area TEST from link 2:240/5 : Writelevel violation"},
      {"uplink point differs", 0, 0, {2, 240, 100, 1}, 0, 0, false, RefuseSilently, ""},
  };
  // Each case builds its own link list and area, so no link or report carries over.
  for (const Case& c : cases) {
    TLinkCollection links;
    auto owned = std::make_unique<TLink>();
    TLink* link = owned.get();
    link->Rec.Address = c.from;
    link->Rec.Level = c.level;
    link->Rec.LinkFlags = c.linkFlags;
    links.Insert(std::move(owned));
    TArea area;
    area.Rec.Tag = "TEST";
    area.Rec.Typ = AreaKind::Echomail;
    area.Rec.Uplink = uplink;
    area.Rec.AreaFlags = c.areaFlags;
    area.Rec.WriteLevel = c.writeLevel;
    if (c.connected) area.Links.push_back(link);
    reports_.clear();
    EXPECT_EQ(area.MayWrite(link), c.expect) << c.name;
    const std::vector<std::string> expectReports =
        *c.report ? std::vector<std::string>{c.report} : std::vector<std::string>{};
    EXPECT_EQ(Reports(), expectReports) << c.name;
  }
  TArea area;
  EXPECT_EQ(area.MayWrite(nullptr), MayWriteResult::RefuseSilently);
}

TEST_F(AreaTest, ConnectOnlyLinksOfTheList) {
  TLink* link = AddLink({2, 240, 5, 0});
  TArea area;
  area.Rec.Tag = "TEST";
  area.Rec.Typ = AreaKind::Echomail;

  TLink twin;  // same address, another object
  twin.Rec.Address = {2, 240, 5, 0};
  // Connect refuses a link that is not an object of the given list, whatever its address, and
  // leaves Modified alone.
  EXPECT_FALSE(area.Connect(&twin, &links_));
  EXPECT_FALSE(area.Modified);

  EXPECT_TRUE(area.Connect(link, &links_));
  EXPECT_TRUE(area.Modified);
  EXPECT_EQ(Reports().back(), "0 Connect 2:240/5 to area TEST");
  EXPECT_FALSE(area.Connect(link, &links_));  // once only
  EXPECT_EQ(area.Links, std::vector<TLink*>{link});

  area.Modified = false;
  // Disconnect only drops the pointer from the area; links_ still owns the link.
  EXPECT_TRUE(area.Disconnect(link));
  EXPECT_TRUE(area.Links.empty());
  EXPECT_TRUE(area.Modified);
  EXPECT_EQ(Reports().back(), "0 Disconnect 2:240/5 from area TEST");
  EXPECT_EQ(links_.Count(), 1u);  // the link itself stays
}

TEST_F(AreaTest, BadAndDupeAreasTakeNoLinks) {
  TLink* link = AddLink({2, 240, 5, 0});
  // Bad and dupe areas refuse any link with a -1 report and connect nothing.
  for (char kind : {AreaKind::Bad, AreaKind::Dupes}) {
    TArea area;
    area.Rec.Typ = kind;
    reports_.clear();
    EXPECT_FALSE(area.Connect(link, &links_));
    EXPECT_TRUE(area.Links.empty());
    EXPECT_EQ(Reports(), std::vector<std::string>{"-1 keine Links in dieser Area"});
  }
}

TEST_F(AreaTest, UplinkLinkMustBeConnected) {
  TLink* up = AddLink({2, 240, 100, 0});
  TLink* other = AddLink({2, 240, 5, 0});
  TArea area;
  area.Rec.Uplink = {2, 240, 100, 0};
  area.Links = {other};
  // UplinkLink looks only among the connected links, so an unconnected uplink gives null.
  EXPECT_EQ(area.UplinkLink(), nullptr);
  area.Links = {other, up};
  EXPECT_EQ(area.UplinkLink(), up);
  // 0:240/100 does not match 2:240/100, so zone 0 here finds no link.
  area.Rec.Uplink = {0, 240, 100, 0};
  EXPECT_EQ(area.UplinkLink(), nullptr);
}

TEST_F(AreaTest, StoreAndLoadCarryTheConnectedLinks) {
  TLink* a = AddLink({2, 240, 5, 0});
  TLink* b = AddLink({2, 240, 6, 1});
  TArea area;
  area.Rec.Tag = "TEST";
  area.Rec.Flow = 42;
  // The order b, a is kept in the image, so the first stored address is b's.
  area.Links = {b, a};
  bytes::Writer w;
  area.Store(w);
  // Two addresses of 8 bytes each follow the kAreaRecordSize-byte record, and LinkCount is the
  // word at 396.
  ASSERT_EQ(w.size(), kAreaRecordSize + 16);
  EXPECT_EQ(w.data()[396], 2);  // LinkCount
  EXPECT_EQ(w.data()[398 + 4], 6);  // first address: b's node
  EXPECT_EQ(w.data()[398 + 6], 1);  // and point

  // A list that lost link a: reported, skipped, b still connected.
  TLinkCollection fewer;
  auto onlyB = std::make_unique<TLink>();
  onlyB->Rec.Address = b->Rec.Address;
  TLink* newB = onlyB.get();
  fewer.Insert(std::move(onlyB));
  TArea loaded;
  // Set beforehand to show that Load clears it.
  loaded.Modified = true;
  bytes::Reader r(w.data());
  loaded.Load(&fewer, r);
  EXPECT_TRUE(r.ok());
  EXPECT_EQ(loaded.Rec.Tag, "TEST");
  // Load resolves stored addresses in the given list, so newB is connected rather than b.
  EXPECT_EQ(loaded.Links, std::vector<TLink*>{newB});
  EXPECT_EQ(loaded.FlowAtLoad, 42);
  EXPECT_FALSE(loaded.Modified);
  EXPECT_EQ(Reports(), std::vector<std::string>{"-1 2:240/5 nicht mehr in Config"});
}

// Links whose node is not yet in SEEN-BY, here 240/5 and the point 240/1.5, are marked to get the
// message; the sender and 250/1, already listed, are not. Only nodes enter the line: the main aka
// 240/1 and 240/5 join the existing entries, sorted by net then node, with the net written only
// where it changes. The point is marked but not listed.
TEST_F(AreaTest, AddSeenBysMarksWhoGetsTheMessage) {
  TLink* from = AddLink({2, 240, 300, 0});
  TLink* fresh = AddLink({2, 240, 5, 0});
  TLink* seen = AddLink({2, 250, 1, 0});
  TLink* point = AddLink({2, 240, 1, 5});
  TArea area;
  area.Rec.MainAka = {2, 240, 1, 0};
  area.Links = {from, fresh, seen, point};
  // Marks are cleared first, so any true mark comes from AddSeenBys.
  for (TLink* l : area.Links) l->SeenByMark = false;
  point->SeenByMark = false;

  TMemMsg msg;
  msg.Clear(MsgType::Echomail);
  for (const char* line : {"AREA:TEST", "Hallo", "--- ", " * Origin: x (2:240/300)",
                           "SEEN-BY: 240/300 250/1", "\x01PATH: 240/300"})
    msg.AppendLine(line);
  area.AddSeenBys(&msg, from);

  EXPECT_FALSE(from->SeenByMark);
  EXPECT_TRUE(fresh->SeenByMark);
  EXPECT_FALSE(seen->SeenByMark);
  EXPECT_TRUE(point->SeenByMark);
  EXPECT_EQ(Lines(msg),
            "AREA:TEST|Hallo|--- | * Origin: x (2:240/300)|SEEN-BY: 240/1 5 300 250/1|\x01PATH: 240/300|");
}

TEST_F(AreaTest, AddSeenBysWithKillSeenByStartsAnew) {
  TLink* from = AddLink({2, 240, 300, 0});
  TLink* seen = AddLink({2, 250, 1, 0});
  TArea area;
  // With KillSeenBy the old SEEN-BY lines are dropped and a new line is built from the links; the
  // sender is left out, and 250/1 counts as unseen again.
  area.Rec.AreaFlags |= AreaFlag::KillSeenBy;
  area.Links = {from, seen};

  TMemMsg msg;
  msg.Clear(MsgType::Echomail);
  for (const char* line : {"AREA:TEST", "Hallo", " * Origin: x (2:240/300)", "SEEN-BY: 240/300 250/1",
                           "SEEN-BY: 260/1", "\x01PATH: 240/300"})
    msg.AppendLine(line);
  area.AddSeenBys(&msg, from);

  EXPECT_TRUE(seen->SeenByMark);  // its old SEEN-BY entry is gone
  EXPECT_EQ(Lines(msg), "AREA:TEST|Hallo| * Origin: x (2:240/300)|SEEN-BY: 250/1|\x01PATH: 240/300|");
  area.AddSeenBys(nullptr, from);  // nothing happens
}

// A local message and one whose SEEN-BY lines are killed get one SEEN-BY
// line of the links' nodes and our address, folded at 75 characters.
TEST_F(AreaTest, AddSeenBysToAMessageWithoutSeenBy) {
  const std::string head = "AREA:TEST|Hallo|--- | * Origin: x (2:240/1)|";
  struct Case {
    const char* what;
    std::vector<TNodeAddr> links;
    int from;  // index into links, -1 for a message of our own
    TNodeAddr aka;
    bool killSeenBy;
    std::string text;
    std::string expected;
    // SeenByMark of each link after the call, in the order of links.
    std::vector<bool> marks;
  } cases[] = {
      {"points skipped", {{2, 250, 1, 0}, {2, 240, 5, 0}, {2, 240, 1, 5}}, -1, {2, 240, 1, 0}, false, head,
       head + "SEEN-BY: 240/1 5 250/1|", {true, true, true}},
      {"our address among the links', the same node in another zone",
       {{2, 240, 7, 0}, {2, 240, 5, 0}, {1, 240, 7, 0}}, -1, {2, 240, 5, 0}, false, head,
       head + "SEEN-BY: 240/5 7|", {true, true, false}},
      {"zone-less aka", {{2, 240, 5, 0}}, -1, {0, 240, 1, 0}, false, head, head + "SEEN-BY: 240/5|", {true}},
      {"killed SEEN-BY lines", {{2, 240, 300, 0}, {2, 250, 1, 0}}, 0, {2, 240, 1, 0}, true,
       head + "SEEN-BY: 240/300 250/1|SEEN-BY: 260/1|\x01PATH: 240/300|",
       head + "SEEN-BY: 240/1 250/1|\x01PATH: 240/300|", {false, true}},
      {"PATH without SEEN-BY", {{2, 240, 300, 0}, {2, 240, 5, 0}}, 0, {2, 240, 1, 0}, false,
       head + "\x01PATH: 240/300|", head + "SEEN-BY: 240/1 5|\x01PATH: 240/300|", {false, true}},
      {"SEEN-BY quoted in the body", {{2, 240, 5, 0}}, -1, {2, 240, 1, 0}, false,
       "AREA:TEST|> SEEN-BY: 1/1|SEEN-BY: 240/5|--- | * Origin: x (2:240/1)|",
       "AREA:TEST|> SEEN-BY: 1/1|SEEN-BY: 240/5|--- | * Origin: x (2:240/1)|SEEN-BY: 240/1 5|", {true}},
  };
  // In these cases points and other zones are never listed, a zone-0 aka is left out, and the
  // sender keeps a false mark. The new line goes before a PATH line, and SEEN-BY text in the body
  // before the origin line is not taken as a SEEN-BY line.
  for (auto& c : cases) {
    TArea area;
    area.Rec.MainAka = c.aka;
    area.SetFlag(AreaFlag::KillSeenBy, c.killSeenBy);
    for (const TNodeAddr& addr : c.links) area.Links.push_back(AddLink(addr));
    TMemMsg msg;
    msg.Clear(MsgType::Echomail);
    // The case text is changed in place, which is why the loop variable is not const.
    for (char& ch : c.text)
      if (ch == '|') ch = '\r';
    msg.PutString(c.text);
    // A from of -1 stands for a message of our own, passed as a null sender.
    area.AddSeenBys(&msg, c.from < 0 ? nullptr : area.Links[c.from]);
    EXPECT_EQ(Lines(msg), c.expected) << c.what;
    std::vector<bool> marks;
    for (const TLink* link : area.Links) marks.push_back(link->SeenByMark);
    EXPECT_EQ(marks, c.marks) << c.what;
  }
}

// Folding at 75: "SEEN-BY: " (9) plus "5020/1" (6) plus 15 nodes of 4 characters makes 75, so 115
// starts a new line that repeats its net. " 5030/1" would take the second line from 73 to 80
// characters, so it starts a third.
TEST_F(AreaTest, AddSeenBysToAMessageWithoutSeenByFoldsTheLine) {
  TArea area;
  area.Rec.MainAka = {2, 5020, 1, 0};
  for (uint16_t node = 100; node < 130; ++node) area.Links.push_back(AddLink({2, 5020, node, 0}));
  area.Links.push_back(AddLink({2, 5030, 1, 0}));
  TMemMsg msg;
  msg.Clear(MsgType::Echomail);
  msg.PutString("AREA:TEST\rHallo\r * Origin: x (2:5020/1)\r");
  area.AddSeenBys(&msg, nullptr);
  EXPECT_EQ(Lines(msg),
            "AREA:TEST|Hallo| * Origin: x (2:5020/1)|"
            "SEEN-BY: 5020/1 100 101 102 103 104 105 106 107 108 109 110 111 112 113 114|"
            "SEEN-BY: 5020/115 116 117 118 119 120 121 122 123 124 125 126 127 128 129|"
            "SEEN-BY: 5030/1|");
}

TEST_F(AreaTest, SetFlagMarksModified) {
  TArea area;
  // SetFlag takes a mask and sets or clears all of its bits at once.
  area.SetFlag(AreaFlag::Passive | AreaFlag::ReadOnly, true);
  EXPECT_TRUE(area.TestFlag(AreaFlag::ReadOnly));
  EXPECT_TRUE(area.Modified);
  area.SetFlag(AreaFlag::ImportPath | AreaFlag::Passive, false);
  // ImportSeenBy from the defaults and ReadOnly remain, while Passive and ImportPath are cleared.
  EXPECT_EQ(area.Rec.AreaFlags, AreaFlag::ImportSeenBy | AreaFlag::ReadOnly);
}
