/*
 * Tests TAreaAutoCreate against the TTossUnitsForTests fixture, which supplies the area, link,
 * uplink and group lists, a netmail folder, a recording notices object and a home directory for
 * list files. The cases cover: refused creation, rejected tags, creation from an uplink with group
 * data and info netmails, ordering from an uplink's echo list, list lookups, and self-connecting
 * links.
 */
#include "shared/engine/toss/area_autocreate.h"

#include <gtest/gtest.h>

#include "platform/file_system.h"
#include "shared/engine/report/sayerr_line.h"
#include "shared/engine/toss/toss_units_for_tests.h"

namespace {

using AreaAutoCreate = TTossUnitsForTests;

// kUplink becomes an uplink only in tests that pass it to AddUplink. kDownlink is always a plain
// link.
const TNodeAddr kUplink{2, 240, 10, 0};
const TNodeAddr kDownlink{2, 240, 20, 0};

// Flags 0 leave the link without AutoCreate, so exactly one SayErr with the tag is expected.
TEST_F(AreaAutoCreate, ALinkWithoutTheRightIsToldAndNoAreaIsMade) {
  TLink* link = AddLink(kDownlink, 0);
  EXPECT_EQ(autoCreate_.AutoCreateArea("NEW.ECHO", link), nullptr);
  ASSERT_EQ(notices_.errs.size(), 1u);
  EXPECT_EQ(notices_.errs[0].code, SayErrCode::AreaCreate);
  EXPECT_EQ(notices_.errs[0].text, "NEW.ECHO");
  EXPECT_EQ(areas_->Count(), 0u);
}

// Four null results: a known tag in other case, an empty tag, a path-like tag refused by
// IsAcceptableAreaTag, and a null link. Only the pre-made area remains.
TEST_F(AreaAutoCreate, KnownUnfitOrMissingTagsCreateNothing) {
  TLink* link = AddLink(kUplink, LinkFlag::AutoCreate);
  AddArea("OLD.ECHO", AreaKind::Echomail);
  EXPECT_EQ(autoCreate_.AutoCreateArea("old.echo", link), nullptr);
  EXPECT_EQ(autoCreate_.AutoCreateArea("", link), nullptr);
  EXPECT_EQ(autoCreate_.AutoCreateArea("../ETC", link), nullptr);
  EXPECT_EQ(autoCreate_.AutoCreateArea("NEW.ECHO", nullptr), nullptr);
  EXPECT_EQ(areas_->Count(), 1u);
}

// The group 'A' and the levels 5 and 7 expected below can only come from the uplink record
// AddUplink sets up, because AutoCreateArea copies them from there.
TEST_F(AreaAutoCreate, AnAreaFromAnUplinkTakesItsSettingsAndTellsTheLinksThatAskForIt) {
  ASSERT_EQ(platform::WriteWholeFile(home_ + "echos.lst", "NEW.ECHO Neues aus aller Welt\r\n"), 0);
  AddUplink(kUplink, "echos.lst");
  // A fresh group list holding group 'A' lets GroupOf supply "Gruppe A" for the info netmail.
  groupList_ = std::make_unique<TGroupList>();
  GroupRecord group;
  group.Letter = 'A';
  group.Desc = "Gruppe A";
  groupList_->Insert(group);
  TLink* uplink = AddLink(kUplink, LinkFlag::AutoCreate);
  TLink* joiner = AddLink(kDownlink, LinkFlag::AutoConnect | LinkFlag::NewAreaInfo);

  TArea* area = autoCreate_.AutoCreateArea("NEW.ECHO", uplink);
  ASSERT_NE(area, nullptr);
  EXPECT_EQ(area->Rec.Tag, "NEW.ECHO");
  EXPECT_EQ(area->Rec.Typ, AreaKind::Echomail);
  EXPECT_EQ(area->Rec.Group, 'A');
  EXPECT_EQ(area->Rec.ReadLevel, 5);
  EXPECT_EQ(area->Rec.WriteLevel, 7);
  EXPECT_EQ(area->Rec.Uplink, kUplink);
  EXPECT_EQ(area->Rec.MainAka, akas_.front());
  EXPECT_EQ(area->Rec.Desc, "Neues aus aller Welt");
  EXPECT_TRUE(area->IsConnected(uplink));
  EXPECT_TRUE(area->IsConnected(joiner));
  EXPECT_EQ(areas_->Find("NEW.ECHO"), area);
  const auto netmails = Netmails();
  // The uplink link lacks NewAreaInfo, so only the joiner is mailed.
  ASSERT_EQ(netmails.size(), 1u) << "only the link that asks for new areas is told";
  EXPECT_NE(netmails[0].second.find("Gruppe A"), std::string::npos) << netmails[0].second;
  EXPECT_NE(netmails[0].second.find("NEW.ECHO  Neues aus aller Welt"), std::string::npos);
  EXPECT_EQ(notices_.written, std::vector<std::string>{netmail_->Path});
}

TEST_F(AreaAutoCreate, AnAreaIsOrderedFromTheUplinkWhoseListNamesIt) {
  // An empty txruplnk.ini is enough to let ForwardToUplink order anything.
  ASSERT_EQ(platform::WriteWholeFile(home_ + "txruplnk.ini", ""), 0);
  ASSERT_EQ(platform::WriteWholeFile(home_ + "echos.lst", "WANTED.ECHO Gesucht\r\n"), 0);
  AddUplink(kUplink, "echos.lst");
  // The uplinks are handed to uplinksOnDisk_ before each ForwardToUplink call, as each call
  // rereads them.
  uplinksOnDisk_ = std::move(uplinkList_);
  TLink* uplink = AddLink(kUplink, 0);
  uplink->Rec.MgrPwd = "GEHEIM";
  TLink* asker = AddLink(kDownlink, LinkFlag::ForwardMgr);

  // UNKNOWN.ECHO is not in echos.lst, so nothing is ordered.
  EXPECT_EQ(autoCreate_.ForwardToUplink(asker, "UNKNOWN.ECHO"), nullptr);
  uplinksOnDisk_ = std::move(uplinkList_);
  TArea* area = autoCreate_.ForwardToUplink(asker, " wanted.echo ");
  ASSERT_NE(area, nullptr);
  EXPECT_EQ(area->Rec.Tag, "WANTED.ECHO");
  EXPECT_EQ(area->Rec.Typ, AreaKind::Ordered);
  EXPECT_TRUE(area->TestFlag(AreaFlag::Passive));
  EXPECT_EQ(area->Rec.Desc, "Gesucht");
  EXPECT_TRUE(area->IsConnected(uplink));
  EXPECT_TRUE(area->IsConnected(asker));
  const auto netmails = Netmails();
  ASSERT_EQ(netmails.size(), 1u);
  // The first element holds the subject, which is the uplink link's MgrPwd.
  EXPECT_EQ(netmails[0].first, "GEHEIM");
  // Lines in the request text end in a carriage return.
  EXPECT_NE(netmails[0].second.find("WANTED.ECHO\r"), std::string::npos);

  // The stranger lacks ForwardMgr, so even a listed tag is refused.
  TLink* stranger = AddLink({2, 240, 30, 0}, 0);
  uplinksOnDisk_ = std::move(uplinkList_);
  EXPECT_EQ(autoCreate_.ForwardToUplink(stranger, "WANTED.ECHO"), nullptr) << "the link must ask for forwards";
}

TEST_F(AreaAutoCreate, AMissingEchoListNamesEveryTag) {
  std::string desc = "old";
  EXPECT_TRUE(autoCreate_.FindInAreaList("", "ANY", desc));
  EXPECT_EQ(desc, "");
  EXPECT_TRUE(autoCreate_.FindInAreaList("missing.lst", "ANY", desc));
  // The missing file adds one sysop report, while the empty name added none.
  EXPECT_EQ(notices_.reports.size(), 1u);
  ASSERT_EQ(platform::WriteWholeFile(home_ + "echos.lst", "ONE.ECHO Eins\r\n"), 0);
  EXPECT_FALSE(autoCreate_.FindInAreaList("echos.lst", "TWO.ECHO", desc));
  EXPECT_TRUE(autoCreate_.FindInAreaList("echos.lst", "ONE.ECHO", desc));
  EXPECT_EQ(desc, "Eins");
}

// Of three links, only the one flagged AutoConnect whose level reaches ReadLevel 10 is connected.
// The link at level 9 is not.
TEST_F(AreaAutoCreate, OnlyLinksThatConnectThemselvesAreConnected) {
  TArea* area = AddArea("SOME.ECHO", AreaKind::Echomail);
  area->Rec.ReadLevel = 10;
  TLink* joiner = AddLink(kUplink, LinkFlag::AutoConnect);
  TLink* other = AddLink(kDownlink, 0);
  TLink* low = AddLink({2, 240, 30, 0}, LinkFlag::AutoConnect);
  low->Rec.Level = 9;
  autoCreate_.ConnectAutoLinks(*area);
  EXPECT_TRUE(area->IsConnected(joiner));
  EXPECT_FALSE(area->IsConnected(other));
  EXPECT_FALSE(area->IsConnected(low));
}

}  // namespace
