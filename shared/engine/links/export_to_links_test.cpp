/*
 * Tests TExportToLinks in two settings. LinkExport uses a recording writer over three in-memory
 * links, so receivers, their order and the export count can be checked directly.
 * ExportIntoLinkPackets wires the exporter to real link packets in a scratch outbound and reads
 * back what each packet holds. Together they cover which links get a forward (active, not the
 * sender, SEEN-BY check), how the PATH address is chosen, KillPath, and reporting of refused
 * writes.
 */
#include "shared/engine/links/export_to_links.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "platform/scratch_dir_for_tests.h"
#include "shared/config/area.h"
#include "shared/config/link.h"
#include "shared/config/processor_flags.h"
#include "shared/engine/toss/link_packet_outlet_for_tests.h"
#include "shared/engine/toss/links_and_areas_for_tests.h"
#include "shared/msgbase/mem_msg.h"
#include "shared/msgbase/pkt_base.h"

namespace {

// Links of an area 2:240/100 forwards to; the packets they get are kept.
class LinkExport : public ::testing::Test {
 protected:
  // Three links 2:240/1, /2 and /3, all active and all with SeenByMark set, so by default each one
  // qualifies for a forward.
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

  // 2:240/100 is the main address and 21:1/2 the one for zone 21; the PATH cases depend on both.
  std::vector<TNodeAddr> akas_{{2, 240, 100, 0}, {21, 1, 2, 0}};
  uint32_t flags_ = 0;
  uint32_t exported_ = 0;
  std::vector<std::pair<TLink*, std::string>> received_;
  // The link whose writes are refused; the writer returns false for it without recording anything.
  const TLink* refusing_ = nullptr;
  // The exporter holds references to akas_, flags_ and exported_, so a test that changes flags_
  // affects the next Write. These members are declared above it, so they exist when it is built.
  TExportToLinks export_{akas_, flags_, exported_, [this](TLink& link, TMemMsg& msg) {
                           if (&link == refusing_) return false;
                           received_.emplace_back(&link, std::string(msg.TextView()));
                           return true;
                         }};
  std::vector<std::unique_ptr<TLink>> links_;
  TArea area_;
};

TEST_F(LinkExport, EveryActiveLinkButTheSenderGetsItWithThePathCompletedOnce) {
  // Link 3 goes passive and link 1 is the sender, so only link 2 may receive. Its PATH gets
  // 240/100 because the area has no main address and the sender is in zone 2.
  links_[2]->Rec.LinkFlags = 0;
  TMemMsg msg = Echo();
  export_.Export(area_, msg, links_[0].get());
  EXPECT_EQ(Receivers(), std::vector<TNodeAddr>{links_[1]->Rec.Address});
  ASSERT_EQ(received_.size(), 1u);
  EXPECT_NE(received_[0].second.find("\x01PATH: 240/100"), std::string::npos) << received_[0].second;
  EXPECT_NE(received_[0].second.find("SEEN-BY: 240/"), std::string::npos) << received_[0].second;
  EXPECT_EQ(exported_, 1u);
}

TEST_F(LinkExport, ALinkAlreadyInTheSeenByGetsNothingUnderTheSeenByCheck) {
  // Link 2 counts as already seen. The first Write runs without the check and still reaches all
  // three links; after flags_ is set, link 2 is skipped.
  links_[1]->SeenByMark = false;
  TMemMsg msg = Echo();
  // Write is called without Prepare, so the marks set in the fixture stay as they are.
  EXPECT_TRUE(export_.Write(area_, msg, nullptr, nullptr));
  EXPECT_EQ(Receivers().size(), 3u);
  received_.clear();
  flags_ = ProcessorFlag::SeenByDupeCheck;
  EXPECT_TRUE(export_.Write(area_, msg, nullptr, nullptr));
  EXPECT_EQ(Receivers(), (std::vector<TNodeAddr>{links_[0]->Rec.Address, links_[2]->Rec.Address}));
}

TEST_F(LinkExport, ALinkWhosePacketRefusesIsReportedTheOthersStillGetIt) {
  // Link 2 refuses; links 1 and 3 still get the message, and only two exports are counted.
  refusing_ = links_[1].get();
  TMemMsg msg = Echo();
  std::vector<TLink*> failed;
  EXPECT_FALSE(export_.Write(area_, msg, nullptr, &failed));
  EXPECT_EQ(failed, std::vector<TLink*>{links_[1].get()});
  EXPECT_EQ(Receivers(), (std::vector<TNodeAddr>{links_[0]->Rec.Address, links_[2]->Rec.Address}));
  EXPECT_EQ(exported_, 2u);
}

TEST_F(LinkExport, PathAddressByAreaSenderOrMainAddress) {
  struct Case {
    TNodeAddr areaAka;
    bool local;
    TNodeAddr sender;
    const char* path;
  };
  // Area address set: it wins. No area address and a sender in zone 21: 1/2. A local message: the
  // first own address, 240/100.
  for (const Case& c : {Case{{2, 240, 100, 0}, false, {2, 240, 1, 0}, "\x01PATH: 240/100\r"},
                        Case{{}, false, {21, 1, 7, 0}, "\x01PATH: 1/2\r"},
                        Case{{}, true, {}, "\x01PATH: 240/100\r"}}) {
    SCOPED_TRACE(c.path);
    area_.Rec.MainAka = c.areaAka;
    links_[0]->Rec.Address = c.sender;
    TMemMsg msg = Echo();
    export_.Prepare(area_, msg, c.local ? nullptr : links_[0].get());
    EXPECT_NE(std::string(msg.TextView()).find(c.path), std::string::npos) << msg.TextView();
  }
}

TEST_F(LinkExport, KillPathLeavesNoPathLine) {
  area_.SetFlag(AreaFlag::KillPath, true);
  // The message already carries a PATH line; KillPath must remove it rather than only skip adding
  // one.
  TMemMsg msg = Echo("\x01PATH: 240/5\r");
  export_.Prepare(area_, msg, links_[0].get());
  EXPECT_EQ(std::string(msg.TextView()).find("PATH:"), std::string::npos);
}

// The export as the toss makes it, into the links' real outbound packets:
// links we reach as 2:240/100, of an area 2:240/100 forwards to.
class ExportIntoLinkPackets : public ::testing::Test {
 protected:
  // The outlet and the world point at each other, so the world is built with the outlet and the
  // outlet is given the world afterwards.
  ExportIntoLinkPackets() : world_(&outlet_) { outlet_.world = &world_; }
  void SetUp() override {
    world_.settings.OutBound = dir_.Path() + "/";
    world_.settings.AkaList = {{2, 240, 100, 0}, {21, 1, 2, 0}};
    a_ = AddLink({2, 240, 1, 0});
    b_ = AddLink({2, 240, 2, 0});
    // c_ is a point (2:240/100.7), so it must not add a node to the SEEN-BY.
    c_ = AddLink({2, 240, 100, 7});
    area_.Rec.Tag = "TEST.ECHO";
    area_.Rec.MainAka = {2, 240, 100, 0};
    area_.Links = {a_, b_, c_};
  }
  TLink* AddLink(const TNodeAddr& addr) { return AddLinkForTests(*world_.links, addr, 0, "", {2, 240, 100, 0}); }
  std::unique_ptr<TMemMsg> Echo(const std::string& controls) {
    auto m = std::make_unique<TMemMsg>();
    m->Clear(MsgType::Echomail);
    m->SetOrig({2, 240, 1, 0});
    m->PutString("AREA:TEST.ECHO\rHello\r--- \r * Origin: x (2:240/1)\r" + controls);
    return m;
  }
  // The text of the one message in the link's packet.
  std::string Received(TLink* link) {
    // The packet is closed before it is read; an empty PacketName means nothing was ever written
    // for the link.
    link->ClosePacket(true);
    if (link->PacketName.empty()) return "";
    TPktBase p;
    p.SetPath(link->PacketName);
    if (p.Open() != 0 || !p.Found()) return "";
    TMemMsg m;
    p.ReadMsgInto(m);
    return std::string(m.TextView());
  }

  void Export(TMemMsg& msg, TLink* from) {
    // Built the way the engine builds it, over the world's own akas, flags and counter, writing
    // through the real link packet outlet.
    TExportToLinks exporter(world_.settings.AkaList, world_.settings.ProcessorFlags, world_.exported,
                            [this](TLink& link, TMemMsg& m) { return outlet_.WriteToLink(link, m); });
    exporter.Export(area_, msg, from);
  }

  platform::ScratchDirForTests dir_;
  TLinkPacketOutlet outlet_;
  TTossContextForTests world_;
  TArea area_;
  TLink *a_ = nullptr, *b_ = nullptr, *c_ = nullptr;
};

TEST_F(ExportIntoLinkPackets, OthersReceiveSeenByGainsNodesNotPoints) {
  world_.settings.ProcessorFlags |= ProcessorFlag::SeenByDupeCheck;
  auto m = Echo("SEEN-BY: 240/1\r\x01PATH: 240/1\r");
  Export(*m, a_);
  // a_ is the sender, so only b_ and c_ count as exports.
  EXPECT_EQ(world_.exported, 2u);
  EXPECT_EQ(Received(a_), "");
  std::string atB = Received(b_);
  // The SEEN-BY gains 2 (b_) and 100 (own node) but no point; the PATH gains 100 after the
  // sender's 1.
  EXPECT_NE(atB.find("SEEN-BY: 240/1 2 100\r\x01PATH: 240/1 100\r"), std::string::npos) << atB;
  EXPECT_EQ(Received(c_), atB);
}

TEST_F(ExportIntoLinkPackets, LinkAlreadyInSeenByDependsOnTheOption) {
  for (bool check : {true, false}) {
    world_.settings.ProcessorFlags = check ? ProcessorFlag::SeenByDupeCheck : 0;
    world_.exported = 0;
    // Packet names are cleared so each round reads only that round's packets.
    for (TLink* l : {a_, b_, c_}) l->PacketName.clear();
    // The SEEN-BY already lists 240/2, so b_ gets nothing only when the check is on.
    auto m = Echo("SEEN-BY: 240/1 2\r\x01PATH: 240/1\r");
    Export(*m, a_);
    EXPECT_EQ(Received(b_).empty(), check);
    EXPECT_FALSE(Received(c_).empty());
    EXPECT_EQ(world_.exported, check ? 1u : 2u);
  }
}

TEST_F(ExportIntoLinkPackets, KillPathLeavesNoPathLine) {
  area_.SetFlag(AreaFlag::KillPath, true);
  auto m = Echo("SEEN-BY: 240/1\r\x01PATH: 240/1\r");
  Export(*m, a_);
  EXPECT_EQ(Received(b_).find("PATH"), std::string::npos);
}

TEST_F(ExportIntoLinkPackets, PathAddressByAreaSenderOrFirstAka) {
  struct Case {
    TNodeAddr mainAka;
    bool local;
    TNodeAddr sender;
    const char* path;
  } cases[] = {
      {{2, 240, 100, 0}, false, {2, 240, 1, 0}, "\x01PATH: 240/100\r"},
      // No main address: the one of the sender's zone.
      {{}, false, {21, 3, 4, 0}, "\x01PATH: 1/2\r"},
      // None in the sender's zone: the first own address.
      {{}, false, {5, 3, 4, 0}, "\x01PATH: 240/100\r"},
      // A local message: the first own address.
      {{}, true, {}, "\x01PATH: 240/100\r"},
  };
  for (const auto& c : cases) {
    area_.Rec.MainAka = c.mainAka;
    a_->Rec.Address = c.sender;
    // Packet names are cleared so each case reads a fresh packet.
    for (TLink* l : {a_, b_, c_}) l->PacketName.clear();
    auto m = Echo("");
    Export(*m, c.local ? nullptr : a_);
    EXPECT_NE(Received(b_).find(c.path), std::string::npos) << c.path;
  }
}

TEST_F(ExportIntoLinkPackets, PassiveLinkAndSendersTwinReceiveNothing) {
  b_->SetFlag(LinkFlag::Active, false);
  // The twin is skipped because links are matched by address; b_ is skipped for being passive,
  // which leaves one export.
  TLink* twin = AddLink({2, 240, 1, 0});  // another object under the sender's address
  area_.Links.push_back(twin);
  auto m = Echo("");
  Export(*m, a_);
  EXPECT_EQ(Received(b_), "");
  EXPECT_EQ(Received(twin), "");
  EXPECT_NE(Received(c_), "");
  EXPECT_EQ(world_.exported, 1u);
}

}  // namespace
