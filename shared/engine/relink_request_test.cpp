/*
 * Tests RelinkTags against a fixture that builds a TAreaCollection by hand: two links with
 * distinct addresses, and areas added in a chosen order, each with a kind, its links, a passive
 * flag and an uplink address. Each test compares the whole returned tag vector, so both which
 * areas are chosen and their order count.
 */
#include "shared/engine/relink_request.h"

#include <gtest/gtest.h>

#include <memory>

#include "shared/config/area.h"
#include "shared/config/area_collection.h"
#include "shared/config/link.h"

namespace {

class RelinkRequest : public ::testing::Test {
 protected:
  RelinkRequest() {
    uplink_.Rec.Address = {2, 240, 1, 0};
    down_.Rec.Address = {2, 240, 7, 0};
  }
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
  Add("B.ECHO", AreaKind::Echomail, {&uplink_, &down_});
  Add("PASSIVE", AreaKind::Echomail, {&uplink_}, true);
  Add("ORDERED", AreaKind::Ordered, {&uplink_});
  Add("LOCAL", AreaKind::Local, {&uplink_});
  Add("OTHERS", AreaKind::Echomail, {&down_});
  Add("A.ECHO", AreaKind::Echomail, {&uplink_});
  // B.ECHO and A.ECHO keep their list order and are not sorted. PASSIVE, ORDERED and LOCAL drop
  // out although uplink_ is linked to them, and OTHERS does not link uplink_.
  EXPECT_EQ(RelinkTags(areas_, &uplink_, false), (std::vector<std::string>{"B.ECHO", "A.ECHO"}));
  EXPECT_EQ(RelinkTags(areas_, &down_, false), (std::vector<std::string>{"B.ECHO", "OTHERS"}));
}

TEST_F(RelinkRequest, OnlyUplinkedAsksOnlyTheAreasUplink) {
  Add("FROM.UP", AreaKind::Echomail, {&uplink_, &down_}, false, uplink_.Rec.Address);
  Add("NO.UPLINK", AreaKind::Echomail, {&uplink_, &down_});
  // The uplink named in the area must be one of its links.
  Add("UP.GONE", AreaKind::Echomail, {&down_}, false, uplink_.Rec.Address);
  // Only FROM.UP qualifies. NO.UPLINK names no uplink, and UP.GONE names uplink_ without listing
  // it among its links. down_ is the uplink of no area.
  EXPECT_EQ(RelinkTags(areas_, &uplink_, true), std::vector<std::string>{"FROM.UP"});
  EXPECT_TRUE(RelinkTags(areas_, &down_, true).empty());
}

TEST_F(RelinkRequest, NoAreasNoRequest) { EXPECT_TRUE(RelinkTags(areas_, &uplink_, false).empty()); }

}  // namespace
