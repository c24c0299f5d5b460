/*
 * Checks tag selection against a small area list with an uplink and a downlink, then writes
 * requests into a scratch FidoMsg folder and reads them back, expecting one netmail to the link
 * that carries the areas.
 */
#include "shared/engine/areamgr/relink_request.h"

#include <gtest/gtest.h>

#include <memory>

#include "shared/config/area.h"
#include "shared/config/area_collection.h"
#include "shared/config/link.h"
#include "shared/config/link_collection.h"
#include "platform/scratch_dir_for_tests.h"
#include "shared/msgbase/mem_msg.h"
#include "shared/msgbase/msgbase_factory.h"
#include "shared/msgbase/msgid_serial.h"

namespace {

class RelinkRequest : public ::testing::Test {
 protected:
  RelinkRequest() {
    uplink_.Rec.Address = {2, 240, 1, 0};
    down_.Rec.Address = {2, 240, 7, 0};
  }
  // Builds an area with the given type, links, passive flag and named uplink and appends it, so
  // list order follows call order.
  void Add(const char* tag, char kind, std::vector<TLink*> links, bool passive = false,
           TNodeAddr uplink = {}) {
    auto area = std::make_unique<TArea>();
    area->Rec.Tag = tag;
    area->Rec.Typ = kind;
    area->Rec.Uplink = uplink;
    area->SetFlag(AreaFlag::Passive, passive);
    area->Links = std::move(links);
    areas_.Items.push_back(std::move(area));
  }
  TLink uplink_, down_;
  TAreaCollection areas_;
};

TEST_F(RelinkRequest, ConnectedActiveEchomailAreasInListOrder) {
  // Only B.ECHO, OTHERS and A.ECHO are active echomail areas; each link gets just those it is in,
  // in list order.
  Add("B.ECHO", AreaKind::Echomail, {&uplink_, &down_});
  Add("PASSIVE", AreaKind::Echomail, {&uplink_}, true);
  Add("ORDERED", AreaKind::Ordered, {&uplink_});
  Add("LOCAL", AreaKind::Local, {&uplink_});
  Add("OTHERS", AreaKind::Echomail, {&down_});
  Add("A.ECHO", AreaKind::Echomail, {&uplink_});
  EXPECT_EQ(RelinkTags(areas_, &uplink_, false), (std::vector<std::string>{"B.ECHO", "A.ECHO"}));
  EXPECT_EQ(RelinkTags(areas_, &down_, false), (std::vector<std::string>{"B.ECHO", "OTHERS"}));
}

TEST_F(RelinkRequest, OnlyUplinkedAsksOnlyTheAreasUplink) {
  // FROM.UP is the only area whose named uplink is also one of its links; NO.UPLINK names none.
  Add("FROM.UP", AreaKind::Echomail, {&uplink_, &down_}, false, uplink_.Rec.Address);
  Add("NO.UPLINK", AreaKind::Echomail, {&uplink_, &down_});
  // The uplink named in the area must be one of its links.
  Add("UP.GONE", AreaKind::Echomail, {&down_}, false, uplink_.Rec.Address);
  EXPECT_EQ(RelinkTags(areas_, &uplink_, true), std::vector<std::string>{"FROM.UP"});
  // down_ is the uplink of no area, so it gets no tags.
  EXPECT_TRUE(RelinkTags(areas_, &down_, true).empty());
}

TEST_F(RelinkRequest, NoAreasNoRequest) { EXPECT_TRUE(RelinkTags(areas_, &uplink_, false).empty()); }

TEST(WriteRelinkRequests, OneNetmailToTheAreaManagerOfEachLinkWithAreas) {
  platform::ScratchDirForTests dir;
  const std::string path = dir / "netmail/";
  std::unique_ptr<TMsgBase> folder = OpenOrCreateMsgBase(MsgBaseType::FidoMsg, path, 0);
  ASSERT_TRUE(folder);
  TLinkCollection links;
  for (TNodeAddr addr : {TNodeAddr{2, 240, 1, 0}, TNodeAddr{2, 240, 7, 0}}) {
    auto link = std::make_unique<TLink>();
    link->Rec.Address = addr;
    link->Rec.UseAka = {2, 240, 100, 0};
    link->Rec.MgrPwd = "GEHEIM";
    links.Items.push_back(std::move(link));
  }
  TAreaCollection areas;
  for (const char* tag : {"A.ECHO", "B.ECHO"}) {
    auto area = std::make_unique<TArea>();
    area->Rec.Tag = tag;
    area->Rec.Typ = AreaKind::Echomail;
    // Both areas are linked only to the first link, so only that link gets a request.
    area->Links = {links.At(0)};
    areas.Items.push_back(std::move(area));
  }
  TMsgIdSerials serials;
  // With an empty area list nothing is written and the call returns false.
  EXPECT_FALSE(WriteRelinkRequests(links, TAreaCollection(), *folder, "", false, serials));
  ASSERT_TRUE(WriteRelinkRequests(links, areas, *folder, "", false, serials));
  CloseMsgBase(folder);

  folder = OpenMsgBase(MsgBaseType::FidoMsg, path, 0);
  ASSERT_TRUE(folder);
  std::vector<std::string> texts;
  // Every message in the folder must be the single request, sent to 2:240/1, with the empty sysop
  // name turned into "Sysop" and the password as subject.
  TMemMsg m;
  for (folder->SeekMsg(1); folder->Found(); folder->SeekNext()) {
    folder->ReadMsg(&m);
    texts.emplace_back(m.TextView());
    TNodeAddr dest;
    m.GetDest(dest);
    EXPECT_EQ(dest, (TNodeAddr{2, 240, 1, 0}));
    EXPECT_EQ(m.GetTo(), "AREAMGR");
    EXPECT_EQ(m.GetFrom(), "Sysop");
    EXPECT_EQ(m.GetSubject(), "GEHEIM");
  }
  CloseMsgBase(folder);
  ASSERT_EQ(texts.size(), 1u);
  // Message lines end in CR: the two tags in list order, then the tear line.
  EXPECT_NE(texts[0].find("+A.ECHO\r+B.ECHO\r---\r"), std::string::npos) << texts[0];
}

}  // namespace
