// A home whose tavrix.ini sets neither OutBound nor TmpOutBound, run by cron
// (in "/"): the link packets and the netmail packed for the links would go
// into "/", where no mailer looks, and the netmail would count as sent. The
// run refuses the tasks that need the outbound at its start, names the key,
// and ends with exit code 8; the mail waits where it was. Root's run and
// another user's run say the same: the key, never a shortage of memory.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "shared/msgbase/mem_msg.h"
#include "shared/msgbase/msgbase_factory.h"
#include "tests/support/packet_maker.h"
#include "tests/support/program_home.h"
#include "tests/support/two_link_echo_home.h"

namespace {

using namespace program_home;

class UnsetOutbound : public TwoLinkEchoHome {
 protected:
  UnsetOutbound() : TwoLinkEchoHome("txrnoout", "FIDO.GER", "echo", "fidoger") {}

  void SetUp() override {
    TwoLinkEchoHome::SetUp();
    Configure("");
    // An echomail from the hub, to be forwarded to 2:240/6.
    packet_maker::Message echo;
    echo.area = "FIDO.GER";
    echo.orig = kHub;
    echo.dest = kUs;
    echo.msgid = "2:240/5 12345678";
    echo.seenby = {"240/5 100"};
    echo.path = {"240/5"};
    ASSERT_TRUE(packet_maker::WritePacket((home_ / "in" / "0000ABCD.PKT").string(),
                                          packet_maker::MakePacket(kHub, kUs, "", {echo})));
    // A local netmail to the hub, to be packed for it.
    auto folder = OpenOrCreateMsgBase(MsgBaseType::FidoMsg, Dir("netmail"), 0);
    ASSERT_NE(folder, nullptr);
    TMemMsg msg;
    msg.Clear(MsgType::Netmail);
    msg.SetFrom("Sysop");
    msg.SetTo("Hans Muster");
    msg.SetSubject("An Hans");
    msg.SetOrig(kUs);
    msg.SetDest(kHub);
    msg.SetIntl();
    msg.AppendLine("Hallo Hans.");
    msg.SetAttr(MsgAttr::Local, true);
    ASSERT_EQ(folder->WriteMsg(&msg), 0);
    CloseMsgBase(folder);
  }

  // Whether the netmail to the hub is marked as sent.
  bool NetmailSent() {
    auto folder = OpenMsgBase(MsgBaseType::FidoMsg, Dir("netmail"), 0);
    if (!folder) return false;
    TMemMsg msg;
    bool sent = false;
    for (folder->SeekMsg(1); folder->Found(); folder->SeekNext())
      if (folder->ReadMsg(&msg) == 0 && msg.GetSubject() == "An Hans") sent = msg.TestAttr(MsgAttr::Sent);
    CloseMsgBase(folder);
    return sent;
  }

  // The run of every task that needs the outbound, as cron starts it.
  void RunRefused() {
    const std::vector<std::string> rootBefore = Files("/");
    EXPECT_EQ(Cron("txr2", "TOSS SCAN PACK ZIP"), 8) << Err();
    EXPECT_NE(Err().find("OutBound ist nicht gesetzt (" + home_.string() + "/tavrix.ini [TXRPATH])"),
              std::string::npos)
        << Err();
    EXPECT_EQ(Err().find("Speichermangel"), std::string::npos) << Err();
    EXPECT_EQ(LogMatches("OutBound ist nicht gesetzt").size(), 1u) << Log();
    EXPECT_EQ(Files("/"), rootBefore);
    EXPECT_FALSE(NetmailSent());
    EXPECT_TRUE(fs::exists(home_ / "in" / "0000ABCD.PKT"));
  }
};

TEST_F(UnsetOutbound, ACronRunAsRootRefusesTheOutboundTasksAndNamesTheKey) { RunRefused(); }

TEST_F(UnsetOutbound, ACronRunAsAnotherUserSaysTheSame) {
  if (geteuid() != 0) GTEST_SKIP() << "another user's run needs root to start it";
  constexpr unsigned kOther = 65534;
  for (const auto& entry : fs::recursive_directory_iterator(root_))
    ASSERT_EQ(lchown(entry.path().c_str(), kOther, kOther), 0);
  ASSERT_EQ(chown(root_.c_str(), kOther, kOther), 0);
  CronAsUser(kOther);
  RunRefused();
}

// With the outbound set again, the waiting mail goes out as usual: the
// netmail to the hub, and the echomail for the downlink into its packet
// (packed into ARCmail by a ZIP run; the links here have no packer).
TEST_F(UnsetOutbound, SetAgainTheWaitingMailGoesOut) {
  RunRefused();
  fs::create_directories(home_ / "out");
  Configure(Dir("out"));
  const int code = Cron("txr2", "TOSS SCAN PACK -NoZip");
  EXPECT_EQ(code & 8, 0) << Err();
  EXPECT_EQ(code & 2, 2) << Err();
  EXPECT_TRUE(NetmailSent());
  EXPECT_FALSE(fs::exists(home_ / "in" / "0000ABCD.PKT"));
  EXPECT_FALSE(Files(home_ / "out").empty());
}

}  // namespace
