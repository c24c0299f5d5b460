/*
 * Export runs into real outbound packets of three links of TEST.ECHO: 2:240/1, 2:240/2 and the
 * point 2:240/100.7, with own addresses 2:240/100 and 21:1/2. Each test builds an echomail with
 * Echo, exports it through TExportToLinks with a writer that uses the link's packet output, and
 * reads back what each link received with Received. The tests check what the SEEN-BY and PATH
 * lines gain, the SEEN-BY dupe option, passive links, the skipping of the sender and the Exported
 * count.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "shared/config/area.h"
#include "shared/config/processor_flags.h"
#include "shared/engine/engine_test_home.h"
#include "shared/engine/toss/export_to_links.h"
#include "shared/msgbase/mem_msg.h"
#include "shared/msgbase/pkt_base.h"

namespace {

class ExportIntoLinkPackets : public EngineTestHome {
 protected:
  void SetUp() override {
    EngineTestHome::SetUp();
    // TmpOutBound points to this directory, and the links' packets are written there.
    std::filesystem::create_directories(root_ / "out");
    engine_->TmpOutBound = home_ + "out/";
    engine_->AkaList = {{2, 240, 100, 0}, {21, 1, 2, 0}};
    a_ = AddLink({2, 240, 1, 0});
    b_ = AddLink({2, 240, 2, 0});
    c_ = AddLink({2, 240, 100, 7});
    area_.Rec.Tag = "TEST.ECHO";
    area_.Rec.MainAka = {2, 240, 100, 0};
    area_.Links = {a_, b_, c_};
  }
  std::unique_ptr<TMemMsg> Echo(const std::string& controls) {
    auto m = std::make_unique<TMemMsg>();
    m->Clear(MsgType::Echomail);
    m->SetOrig({2, 240, 1, 0});
    m->PutString("AREA:TEST.ECHO\rHello\r--- \r * Origin: x (2:240/1)\r" + controls);
    return m;
  }
  // The text of the one message in the link's packet.
  std::string Received(TLink* link) {
    // The packet is closed first so that its message is on disk. An empty PacketName means the
    // link never got a packet.
    link->ClosePacket(true);
    if (link->PacketName.empty()) return "";
    TPktBase p;
    p.SetPath(link->PacketName);
    // A missing or empty packet reads as "", the same as no message.
    if (p.Open() != 0 || !p.Found()) return "";
    TMemMsg m;
    p.ReadMsgInto(m);
    return std::string(m.TextView());
  }

  // The export as the toss makes it, into the links' real outbound packets.
  void Export(TMemMsg& msg, TLink* from) {
    TExportToLinks exporter(engine_->AkaList, engine_->ProcessorFlags, engine_->Exported,
                            [this](TLink& link, TMemMsg& m) {
                              return link.WritePacketMsg(&m, TNodeAddr{}, engine_->PacketOut());
                            });
    exporter.Export(area_, msg, from);
  }

  TArea area_;
  TLink *a_, *b_, *c_;
};

// a_ sent the message and gets nothing. b_ and c_ get the same text: SEEN-BY gains the nodes 2 and
// 100 but not the point, PATH gains 100, and Exported is 2.
TEST_F(ExportIntoLinkPackets, OthersReceiveSeenByGainsNodesNotPoints) {
  engine_->SetFlag(ProcessorFlag::SeenByDupeCheck, true);
  auto m = Echo("SEEN-BY: 240/1\r\x01PATH: 240/1\r");
  Export(*m, a_);
  EXPECT_EQ(engine_->Exported, 2u);
  EXPECT_EQ(Received(a_), "");
  std::string atB = Received(b_);
  EXPECT_NE(atB.find("SEEN-BY: 240/1 2 100\r\x01PATH: 240/1 100\r"), std::string::npos) << atB;
  EXPECT_EQ(Received(c_), atB);
}

// With the check on, b_ is already listed in SEEN-BY and is skipped, so Exported is 1. With it
// off, b_ receives too and Exported is 2. c_ receives in both cases.
TEST_F(ExportIntoLinkPackets, LinkAlreadyInSeenByDependsOnTheOption) {
  for (bool check : {true, false}) {
    engine_->SetFlag(ProcessorFlag::SeenByDupeCheck, check);
    engine_->Exported = 0;
    // Clearing PacketName makes each round start new packets, so Received reads this round's
    // message.
    for (TLink* l : {a_, b_, c_}) l->PacketName.clear();
    auto m = Echo("SEEN-BY: 240/1 2\r\x01PATH: 240/1\r");
    Export(*m, a_);
    EXPECT_EQ(Received(b_).empty(), check);
    EXPECT_FALSE(Received(c_).empty());
    EXPECT_EQ(engine_->Exported, check ? 1u : 2u);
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
  // Traced cases: a main address gives 240/100; sender 21:3/4 picks 21:1/2, shown as 1/2; zone 5
  // has no own address and falls back to the first, 240/100; a local message uses the first
  // address as well.
  for (const auto& c : cases) {
    area_.Rec.MainAka = c.mainAka;
    a_->Rec.Address = c.sender;
    for (TLink* l : {a_, b_, c_}) l->PacketName.clear();
    auto m = Echo("");
    Export(*m, c.local ? nullptr : a_);
    EXPECT_NE(Received(b_).find(c.path), std::string::npos) << c.path;
  }
}

// The twin is skipped because its address equals the sender's, not because it is the same object.
// b_ is passive, so only c_ receives and Exported is 1.
TEST_F(ExportIntoLinkPackets, PassiveLinkAndSendersTwinReceiveNothing) {
  b_->SetFlag(LinkFlag::Active, false);
  TLink* twin = AddLink({2, 240, 1, 0});  // another object under the sender's address
  area_.Links.push_back(twin);
  auto m = Echo("");
  Export(*m, a_);
  EXPECT_EQ(Received(b_), "");
  EXPECT_EQ(Received(twin), "");
  EXPECT_NE(Received(c_), "");
  EXPECT_EQ(engine_->Exported, 1u);
}

}  // namespace
