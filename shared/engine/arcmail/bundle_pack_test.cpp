/*
 * Runs TBundlePack::Pack on a scratch home with an outbound and a semaphore directory, through
 * TArcmailRunForTests, whose packed, announced and reports lists the tests read back. Each test
 * adds links with a packer letter and writes real packets with PacketTo. It then checks which
 * packets were packed, which stay on disk, what was reported and which mailer flag was left. SetUp
 * must run first, since AddLink and PacketTo rely on the directories and main address it sets.
 */
#include "shared/engine/arcmail/bundle_pack.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "shared/config/link.h"
#include "shared/config/scratch_home_for_tests.h"
#include "shared/engine/arcmail/arcmail_run_for_tests.h"
#include "shared/fileio/exit_level.h"
#include "shared/msgbase/mem_msg.h"
#include "shared/msgbase/pkt_base.h"

namespace {

class BundlePack : public ScratchHomeTest {
 protected:
  void SetUp() override {
    ScratchHomeTest::SetUp();
    for (const char* dir : {"out", "sem"}) std::filesystem::create_directory(root_ / dir);
    run_.homeDir = home_;
    run_.settings.AkaList = {{2, 240, 100, 0}};
    run_.settings.OutBound = home_ + "out/";
    run_.settings.SemaphorePath = home_ + "sem/";
    // ExitLevel is a global, so it is cleared here; otherwise one test's failure bit would show up
    // in the next.
    ExitLevel = 0;
  }
  TLink& AddLink(TNodeAddr addr, char packer) {
    auto link = std::make_unique<TLink>();
    link->Rec.Address = addr;
    link->Rec.UseAka = {2, 240, 100, 0};
    link->Rec.Packer = packer;
    run_.links->Items.push_back(std::move(link));
    return *run_.links->Items.back();
  }
  // A packet with one echomail to dest in the outbound.
  std::string PacketTo(TNodeAddr dest) {
    TPktBase pkt;
    std::string name;
    // The packet is written from the main address 2:240/100 into the outbound, and CreateNewPacket
    // fills name with the packet's path, which the tests hand to Pack.
    pkt.CreateNewPacket(name, 3, home_ + "out/", {2, 240, 100, 0}, dest, "");
    TMemMsg msg;
    msg.Clear(MsgType::Echomail);
    msg.SetFrom("Eva");
    msg.SetTo("All");
    msg.PutString("AREA:TEST\rText\r");
    pkt.WriteMsg(&msg);
    pkt.Close();
    return name;
  }

  TArcmailRunForTests run_;
};

TEST_F(BundlePack, EachPacketGoesIntoTheBundleOfItsLinkAndTheMailerIsToldToRescan) {
  run_.settings.MailerType = MailerKind::InterMail;  // bundles announced by netmail
  AddLink({2, 240, 5, 0}, 'Z');
  AddLink({2, 240, 6, 0}, 'Z');
  const std::string toFive = PacketTo({2, 240, 5, 0});
  // 2:240/7 has no link, so Pack leaves its packet in place, while the packet for 2:240/5 goes
  // into a bundle.
  const std::string toSeven = PacketTo({2, 240, 7, 0});  // no link: it stays
  TBundlePack(run_.context).Pack({toFive, toSeven});

  ASSERT_EQ(run_.packed.size(), 1u);
  EXPECT_NE(run_.packed[0].find(" <- " + toFive), std::string::npos) << run_.packed[0];
  ASSERT_EQ(run_.announced.size(), 1u);
  // The packed entry is the announced entry followed by " <- " and the packet's path.
  EXPECT_EQ(run_.packed[0], run_.announced[0] + " <- " + toFive);
  EXPECT_FALSE(std::filesystem::exists(toFive));
  EXPECT_TRUE(std::filesystem::exists(toSeven));
  // The flag is IMRESCAN.NOW because MailerType is InterMail, whose flag MailerRescan creates in
  // the semaphore directory.
  EXPECT_TRUE(std::filesystem::exists(root_ / "sem/IMRESCAN.NOW"));
}

TEST_F(BundlePack, ALinkWithoutPackerKeepsItsPacketsAndTheReportHearsOfThemOnceADay) {
  AddLink({2, 240, 5, 0}, 0);
  const std::string packet = PacketTo({2, 240, 5, 0});
  const std::string text = "Link 2:240/5 ohne Packer: 1 Packets warten in " + home_ +
                           "out (packer= in txrlink.ini setzen)";
  // Two runs on the same packet: the packet is logged as an error both times but reported only
  // once.
  for (int run = 0; run < 2; ++run) TBundlePack(run_.context).Pack({packet});

  EXPECT_TRUE(run_.packed.empty());
  EXPECT_TRUE(std::filesystem::exists(packet));
  EXPECT_EQ(run_.reports, (std::vector<std::string>{text}));
  int errors = 0;
  for (const Report& r : reports_) errors += r.code == -1 && r.text == text;
  EXPECT_EQ(errors, 2);
  // The failure bit marks mail left waiting, and no rescan flag is written since nothing was
  // packed.
  EXPECT_NE(ExitLevel & ExitBit::Failed, 0);
  EXPECT_FALSE(std::filesystem::exists(root_ / "sem/IMRESCAN.NOW"));
}

TEST_F(BundlePack, ANodeTheMailerTalksToKeepsItsPackets) {
  run_.settings.MailerType = MailerKind::Binkley;
  AddLink({2, 240, 5, 0}, 'Z');
  const std::string packet = PacketTo({2, 240, 5, 0});
  // This is the busy file of 2:240/5, with net 240 as 00f0 and node 5 as 0005, so Binkley-style
  // NodeBusy finds the node online.
  Write("out/00f00005.bsy", "");
  TBundlePack(run_.context).Pack({packet});
  EXPECT_TRUE(run_.packed.empty());
  EXPECT_TRUE(std::filesystem::exists(packet));
  EXPECT_TRUE(Reported("Node 2:240/5 ist online"));
}

TEST_F(BundlePack, WhatIsNoPacketIsSetAsideAsBadAndNotShipped) {
  AddLink({2, 240, 5, 0}, 'Z');
  // Nine bytes of text are no valid packet, so Pack renames the file to .BAD instead of bundling
  // it.
  Write("out/0badf00d.pkt", "too short");
  TBundlePack(run_.context).Pack({home_ + "out/0badf00d.pkt"});
  EXPECT_TRUE(run_.packed.empty());
  EXPECT_TRUE(std::filesystem::exists(root_ / "out/0badf00d.BAD"));
  EXPECT_TRUE(Reported("Fehler: " + home_ + "out/0badf00d.pkt ist kein gueltiges Packet, als .BAD beiseitegelegt"));
}

}  // namespace
