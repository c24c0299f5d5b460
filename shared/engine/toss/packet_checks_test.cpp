/*
 * Tests TPacketChecks against packets built in a scratch folder. A table of header cases counts
 * the log lines, sysop reports and notices to the sender that each case causes. Three more tests
 * cover a packet not done before, one done whole, and one done in part by a killed run; the last
 * uses a progress record saved to a file and loaded back.
 */
#include "shared/engine/toss/packet_checks.h"

#include <gtest/gtest.h>

#include <optional>

#include "platform/file_system.h"
#include "platform/scratch_dir_for_tests.h"
#include "shared/config/link.h"
#include "shared/engine/report/sayerr_line.h"
#include "shared/engine/toss/toss_context_for_tests.h"
#include "shared/msgbase/mem_msg.h"
#include "shared/msgbase/msgbase.h"
#include "shared/msgbase/pkt_base.h"
#include "tests/support/packet_maker.h"

namespace {

const TNodeAddr kOwn{2, 240, 1, 0};
const TNodeAddr kLinkAddr{2, 240, 10, 0};

class PacketChecksTest : public ::testing::Test {
 protected:
  PacketChecksTest() {
    link.Rec.Address = kLinkAddr;
    link.Rec.PktPwd = "SECRET";
    link.Rec.LinkFlags = LinkFlag::Active | LinkFlag::CheckPktPwd;
  }

  // Every call writes the same file name, so a later call replaces the packet. Each message goes
  // from the link to kOwn; dest and pwd change only the packet header.
  std::unique_ptr<TPktBase> Packet(const TNodeAddr& dest, const std::string& pwd, int messages = 1) {
    const std::string path = dir / "00000001.PKT";
    std::vector<packet_maker::Message> msgs(messages);
    for (packet_maker::Message& m : msgs) {
      m.area = "TEST.ECHO";
      m.orig = kLinkAddr;
      m.dest = kOwn;
    }
    EXPECT_TRUE(packet_maker::WritePacket(path, packet_maker::MakePacket(kLinkAddr, dest, pwd, msgs)));
    auto pkt = std::make_unique<TPktBase>();
    pkt->SetPath(path);
    EXPECT_EQ(pkt->Open(), MsgBaseStatus::Ok);
    return pkt;
  }

  platform::ScratchDirForTests dir;
  TTossContextForTests world;
  TTossProgress progress;
  // toss shares progress with the test, so the marks noted or loaded there are what SkipDonePart
  // sees.
  TPacketChecks toss{world.context, progress};
  TLink link;
};

TEST_F(PacketChecksTest, TheHeaderTestTellsTheLogTheSysopAndTheLink) {
  struct Case {
    TNodeAddr dest;
    std::string pwd;
    bool fromLink;
    PktCheck check;
    bool logged;     // a log line and a report
    int16_t toLink;  // 0: nothing said to the link
  };
  const TNodeAddr stranger{2, 999, 5, 0};
  for (const Case& c : {Case{kOwn, "SECRET", true, PktCheck::Accepted, false, 0},
                        Case{stranger, "SECRET", true, PktCheck::NotForUs, true, SayErrCode::PktDestAka},
                        Case{stranger, "SECRET", false, PktCheck::NotForUs, true, 0},
                        Case{kOwn, "", false, PktCheck::UnknownSender, true, SayErrCode::PktOrigAka},
                        Case{kOwn, "WRONG", true, PktCheck::WrongPassword, true, SayErrCode::PktPwdErr}}) {
    // Each case gets its own context, so the notice counts below belong to this case alone.
    TTossContextForTests run;
    const TPacketChecks check{run.context, progress};
    const std::unique_ptr<TPktBase> pkt = Packet(c.dest, c.pwd);
    const std::string what = "dest " + std::to_string(c.dest.Net) + ", password " + c.pwd;
    EXPECT_EQ(check.CheckHeader(*pkt, c.fromLink ? &link : nullptr), c.check) << what;
    EXPECT_EQ(run.notices.logLines.size(), c.logged ? 1u : 0u) << what;
    EXPECT_EQ(run.notices.reports.size(), c.logged ? 1u : 0u) << what;
    ASSERT_EQ(run.notices.errs.size(), c.toLink ? 1u : 0u) << what;
    if (c.toLink) {
      EXPECT_EQ(run.notices.errs[0].code, c.toLink) << what;
      // The notice goes to the packet's origin, which Packet sets to kLinkAddr.
      EXPECT_EQ(run.notices.errs[0].addr, kLinkAddr) << what;
    }
  }
}

TEST_F(PacketChecksTest, APasswordIsOnlyCheckedWhenTheLinkWantsIt) {
  link.Rec.LinkFlags = LinkFlag::Active;
  // Without CheckPktPwd, a wrong password still passes.
  EXPECT_EQ(toss.CheckHeader(*Packet(kOwn, "WRONG"), &link), PktCheck::Accepted);
}

TEST_F(PacketChecksTest, APacketNotDoneBeforeIsTossedWhole) {
  std::unique_ptr<TPktBase> pkt = Packet(kOwn, "SECRET");
  EXPECT_TRUE(toss.SkipDonePart(pkt));
  ASSERT_TRUE(pkt);
  EXPECT_TRUE(platform::PathExists(pkt->Path));
}

TEST_F(PacketChecksTest, APacketDoneWholeBeforeIsErased) {
  std::unique_ptr<TPktBase> pkt = Packet(kOwn, "SECRET");
  const std::string path = pkt->Path;
  progress.NoteDoneWhole(path);
  world.openFiles.Hold(1);  // the packet's own file, held by whoever opened it

  EXPECT_FALSE(toss.SkipDonePart(pkt));

  EXPECT_FALSE(pkt);
  EXPECT_FALSE(platform::PathExists(path));
  EXPECT_EQ(progress.DoneUpTo(path), 0) << "its mark goes with it";
  EXPECT_EQ(world.openFiles.Held(), 0) << "the closed packet no longer counts as open";
}

// A killed run tossed the first message: the packet keeps the other two.
TEST_F(PacketChecksTest, APacketDoneInPartKeepsOnlyTheRest) {
  std::unique_ptr<TPktBase> pkt = Packet(kOwn, "SECRET", 3);
  const std::string path = pkt->Path;
  TMemMsg msg;
  ASSERT_EQ(pkt->ReadMsgInto(msg), 0);
  // The stream position after the first message is where that message ends. Used as the progress
  // mark, it says that everything before it was tossed.
  const int64_t firstEnds = pkt->StreamPos();
  const std::optional<TTossProgress::TMark> mark = TTossProgress::MarkOf(path, firstEnds);
  ASSERT_TRUE(mark);
  // The mark goes through the file, just as a run after a kill would find it.
  ASSERT_EQ(TTossProgress::Save(dir / "txrtoss.pos", {*mark}), 0);
  progress.Load(dir / "txrtoss.pos");

  EXPECT_TRUE(toss.SkipDonePart(pkt));

  ASSERT_TRUE(pkt);
  int rest = 0;
  while (pkt->ReadMsgInto(msg) == 0) ++rest;
  // Three messages less the one before the mark leave two.
  EXPECT_EQ(rest, 2);
  EXPECT_EQ(progress.DoneUpTo(path), 0) << "the mark is used up";
}

}  // namespace
