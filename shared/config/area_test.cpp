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
    for (const Report& r : reports_) texts.push_back(std::to_string(r.code) + " " + r.text);
    return texts;
  }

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
  EXPECT_FALSE(area.Connect(&twin, &links_));
  EXPECT_FALSE(area.Modified);

  EXPECT_TRUE(area.Connect(link, &links_));
  EXPECT_TRUE(area.Modified);
  EXPECT_EQ(Reports().back(), "0 Connect 2:240/5 to area TEST");
  EXPECT_FALSE(area.Connect(link, &links_));  // once only
  EXPECT_EQ(area.Links, std::vector<TLink*>{link});

  area.Modified = false;
  EXPECT_TRUE(area.Disconnect(link));
  EXPECT_TRUE(area.Links.empty());
  EXPECT_TRUE(area.Modified);
  EXPECT_EQ(Reports().back(), "0 Disconnect 2:240/5 from area TEST");
  EXPECT_EQ(links_.Count(), 1u);  // the link itself stays
}

TEST_F(AreaTest, BadAndDupeAreasTakeNoLinks) {
  TLink* link = AddLink({2, 240, 5, 0});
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
  EXPECT_EQ(area.UplinkLink(), nullptr);
  area.Links = {other, up};
  EXPECT_EQ(area.UplinkLink(), up);
  area.Rec.Uplink = {0, 240, 100, 0};
  EXPECT_EQ(area.UplinkLink(), nullptr);
}

TEST_F(AreaTest, StoreAndLoadCarryTheConnectedLinks) {
  TLink* a = AddLink({2, 240, 5, 0});
  TLink* b = AddLink({2, 240, 6, 1});
  TArea area;
  area.Rec.Tag = "TEST";
  area.Rec.Flow = 42;
  area.Links = {b, a};
  bytes::Writer w;
  area.Store(w);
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
  loaded.Modified = true;
  bytes::Reader r(w.data());
  loaded.Load(&fewer, r);
  EXPECT_TRUE(r.ok());
  EXPECT_EQ(loaded.Rec.Tag, "TEST");
  EXPECT_EQ(loaded.Links, std::vector<TLink*>{newB});
  EXPECT_EQ(loaded.FlowAtLoad, 42);
  EXPECT_FALSE(loaded.Modified);
  EXPECT_EQ(Reports(), std::vector<std::string>{"-1 2:240/5 nicht mehr in Config"});
}

TEST_F(AreaTest, AddSeenBysMarksWhoGetsTheMessage) {
  TLink* from = AddLink({2, 240, 300, 0});
  TLink* fresh = AddLink({2, 240, 5, 0});
  TLink* seen = AddLink({2, 250, 1, 0});
  TLink* point = AddLink({2, 240, 1, 5});
  TArea area;
  area.Rec.MainAka = {2, 240, 1, 0};
  area.Links = {from, fresh, seen, point};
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

TEST_F(AreaTest, SetFlagMarksModified) {
  TArea area;
  area.SetFlag(AreaFlag::Passive | AreaFlag::ReadOnly, true);
  EXPECT_TRUE(area.TestFlag(AreaFlag::ReadOnly));
  EXPECT_TRUE(area.Modified);
  area.SetFlag(AreaFlag::ImportPath | AreaFlag::Passive, false);
  EXPECT_EQ(area.Rec.AreaFlags, AreaFlag::ImportSeenBy | AreaFlag::ReadOnly);
}
