/*
 * Tests TExportToLinks on the area TEST.ECHO with three active links 2:240/1, 2:240/2 and 2:240/3
 * and own addresses 2:240/100 and 21:1/2. The packet writer handed to it keeps every link and
 * message text it is given, or refuses one chosen link. The tests cover who receives a message,
 * how a refused link is reported and counted, and which address Prepare adds to the PATH.
 */
#include "shared/engine/toss/export_to_links.h"

#include <gtest/gtest.h>

#include <map>

#include "shared/config/area.h"
#include "shared/config/link.h"
#include "shared/config/processor_flags.h"
#include "shared/msgbase/mem_msg.h"

namespace {

// Links of an area 2:240/100 forwards to; the packets they get are kept.
class LinkExport : public ::testing::Test {
 protected:
  LinkExport() {
    for (TNodeAddr addr : {TNodeAddr{2, 240, 1, 0}, TNodeAddr{2, 240, 2, 0}, TNodeAddr{2, 240, 3, 0}}) {
      links_.push_back(std::make_unique<TLink>());
      links_.back()->Rec.Address = addr;
      links_.back()->Rec.LinkFlags = LinkFlag::Active;
      links_.back()->SeenByMark = true;
      area_.Links.push_back(links_.back().get());
    }
    area_.Rec.Tag = "TEST.ECHO";
  }
  static TMemMsg Echo(const std::string& controls = "") {
    TMemMsg msg(4096);
    msg.Clear(MsgType::Echomail);
    msg.PutString("AREA:TEST.ECHO\rHallo\r" + controls);
    return msg;
  }
  std::vector<TNodeAddr> Receivers() const {
    std::vector<TNodeAddr> addrs;
    for (const auto& [link, text] : received_) addrs.push_back(link->Rec.Address);
    return addrs;
  }

  std::vector<TNodeAddr> akas_{{2, 240, 100, 0}, {21, 1, 2, 0}};
  uint32_t flags_ = 0;
  uint32_t exported_ = 0;
  std::vector<std::pair<TLink*, std::string>> received_;
  const TLink* refusing_ = nullptr;
  // Returns false for refusing_ and keeps nothing; for any other link it keeps the link and the
  // text as the export wrote it.
  TExportToLinks export_{akas_, flags_, exported_, [this](TLink& link, TMemMsg& msg) {
                           if (&link == refusing_) return false;
                           received_.emplace_back(&link, std::string(msg.TextView()));
                           return true;
                         }};
  std::vector<std::unique_ptr<TLink>> links_;
  TArea area_;
};

TEST_F(LinkExport, EveryActiveLinkButTheSenderGetsItWithThePathCompletedOnce) {
  // links_[2] is made inactive and links_[0] is the sender, so only links_[1] remains.
  links_[2]->Rec.LinkFlags = 0;
  TMemMsg msg = Echo();
  export_.Export(area_, msg, links_[0].get());
  EXPECT_EQ(Receivers(), std::vector<TNodeAddr>{links_[1]->Rec.Address});
  ASSERT_EQ(received_.size(), 1u);
  // The own address 240/100 is added to the PATH, and SEEN-BY lines of net 240 appear.
  EXPECT_NE(received_[0].second.find("\x01PATH: 240/100"), std::string::npos) << received_[0].second;
  EXPECT_NE(received_[0].second.find("SEEN-BY: 240/"), std::string::npos) << received_[0].second;
  EXPECT_EQ(exported_, 1u);
}

TEST_F(LinkExport, ALinkAlreadyInTheSeenByGetsNothingUnderTheSeenByCheck) {
  // Only links_[1] has SeenByMark cleared; with no sender given, all three links get the first
  // Write.
  links_[1]->SeenByMark = false;
  TMemMsg msg = Echo();
  EXPECT_TRUE(export_.Write(area_, msg, nullptr, nullptr));
  EXPECT_EQ(Receivers().size(), 3u);
  received_.clear();
  // The test expects export_ to see this change to flags_ made after it was built; with the
  // SEEN-BY check on, links_[1] is left out.
  flags_ = ProcessorFlag::SeenByDupeCheck;
  EXPECT_TRUE(export_.Write(area_, msg, nullptr, nullptr));
  EXPECT_EQ(Receivers(), (std::vector<TNodeAddr>{links_[0]->Rec.Address, links_[2]->Rec.Address}));
}

TEST_F(LinkExport, ALinkWhosePacketRefusesIsReportedTheOthersStillGetIt) {
  refusing_ = links_[1].get();
  TMemMsg msg = Echo();
  std::vector<TLink*> failed;
  // Write returns false when any link refused, and lists that link in failed.
  EXPECT_FALSE(export_.Write(area_, msg, nullptr, &failed));
  EXPECT_EQ(failed, std::vector<TLink*>{links_[1].get()});
  EXPECT_EQ(Receivers(), (std::vector<TNodeAddr>{links_[0]->Rec.Address, links_[2]->Rec.Address}));
  // Only the two accepted packets count as exported.
  EXPECT_EQ(exported_, 2u);
}

TEST_F(LinkExport, PathAddressByAreaSenderOrMainAddress) {
  struct Case {
    TNodeAddr areaAka;
    bool local;
    TNodeAddr sender;
    const char* path;
  };
  // Case 1 uses the area's own address 2:240/100. Case 2 has none, so the own address in the
  // sender's zone 21, 21:1/2, is used and written 1/2. Case 3 has none and no sender, so it uses
  // 2:240/100, first in akas_.
  for (const Case& c : {Case{{2, 240, 100, 0}, false, {2, 240, 1, 0}, "\x01PATH: 240/100\r"},
                        Case{{}, false, {21, 1, 7, 0}, "\x01PATH: 1/2\r"},
                        Case{{}, true, {}, "\x01PATH: 240/100\r"}}) {
    SCOPED_TRACE(c.path);
    area_.Rec.MainAka = c.areaAka;
    links_[0]->Rec.Address = c.sender;
    TMemMsg msg = Echo();
    // A null link makes the message local.
    export_.Prepare(area_, msg, c.local ? nullptr : links_[0].get());
    EXPECT_NE(std::string(msg.TextView()).find(c.path), std::string::npos) << msg.TextView();
  }
}

TEST_F(LinkExport, KillPathLeavesNoPathLine) {
  area_.SetFlag(AreaFlag::KillPath, true);
  // The PATH already there, 240/5, must go too, along with the one Prepare would add.
  TMemMsg msg = Echo("\x01PATH: 240/5\r");
  export_.Prepare(area_, msg, links_[0].get());
  EXPECT_EQ(std::string(msg.TextView()).find("PATH:"), std::string::npos);
}

}  // namespace
