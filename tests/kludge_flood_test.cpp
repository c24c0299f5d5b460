// An echomail with more control lines than a JAM header holds (100,000
// "^AVia" lines, about 4.5 MB): a cron run forwards it and stores it without
// the lines that do not fit, says so once in the log, and leaves nothing in
// the work folder's buffer; the next run has nothing left to complain about.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shared/msgbase/mem_msg.h"
#include "shared/msgbase/msgbase_factory.h"
#include "shared/msgbase/pkt_base.h"
#include "tests/support/packet_maker.h"
#include "tests/support/program_home.h"
#include "tests/support/two_link_echo_home.h"

namespace {

using namespace program_home;

class KludgeFlood : public TwoLinkEchoHome {
 protected:
  KludgeFlood() : TwoLinkEchoHome("txrflood", "FLUT.ECHO", "jam", "flut") {}

  void SetUp() override {
    TwoLinkEchoHome::SetUp();
    fs::create_directories(home_ / "out");
    Configure(Dir("out"));
  }

  // The number of messages in a JAM area of home/jam (reading the flood
  // back would only measure how its control lines are put back).
  int32_t Count(const std::string& name) {
    auto base = OpenMsgBase(MsgBaseType::Jam, (home_ / "jam" / name).string(), 0);
    if (!base) return 0;
    const int32_t n = base->MsgCount();
    CloseMsgBase(base);
    return n;
  }

  // The subjects of the messages in the outbound's packets.
  std::vector<std::string> Forwarded() {
    std::vector<std::string> subjects;
    for (const std::string& name : Files(home_ / "out")) {
      TPktBase pkt;
      pkt.SetPath((home_ / "out" / name).string());
      if (pkt.Open() != 0) continue;
      TMemMsg msg;
      while (pkt.Found() && pkt.ReadMsgInto(msg) == 0) subjects.push_back(msg.GetSubject());
    }
    return subjects;
  }
};

TEST_F(KludgeFlood, AMessageWithMoreControlLinesThanAHeaderHoldsIsStoredOnceAndForwarded) {
  packet_maker::Message flood;
  flood.area = "FLUT.ECHO";
  flood.orig = kHub;
  flood.dest = kUs;
  flood.subject = "Flut";
  flood.msgid = "2:240/5 11111111";
  flood.body.clear();
  for (int i = 0; i < 100000; ++i)
    flood.body += "\x01Via 2:240/5 @20240101.120000.UTC Tosser 1.0 " + std::to_string(i) + "\r";
  flood.body += "Hallo\r";
  flood.seenby = {"240/5 100"};
  flood.path = {"240/5"};
  packet_maker::Message after = flood;
  after.subject = "Danach";
  after.msgid = "2:240/5 22222222";
  after.body = "Hallo\r";
  ASSERT_TRUE(packet_maker::WritePacket((home_ / "in" / "0000F100.PKT").string(),
                                        packet_maker::MakePacket(kHub, kUs, "", {flood, after})));

  // The links' packets stay in the outbound for a ZIP run: they are what
  // is checked here.
  const int code = Cron("txr2", "TOSS -NoZip");
  EXPECT_EQ(code & 8, 0) << Err();
  EXPECT_EQ(code & 2, 2) << Err();
  EXPECT_EQ(Count("flut"), 2) << Log();
  EXPECT_EQ(Count("bad"), 0);
  EXPECT_EQ(Forwarded(), (std::vector<std::string>{"Flut", "Danach"})) << Log();
  for (const std::string& name : Files(home_ / "work"))
    EXPECT_NE(name.rfind("localpkt", 0), 0u) << "a buffer packet waits: " << name;
  EXPECT_EQ(LogMatches("Kludges passen nicht in den Header").size(), 1u) << Log();

  // Nothing waits: the next run stores nothing again and reports no error.
  const std::string logBefore = Log();
  EXPECT_EQ(Cron("txr2", "TOSS -NoZip"), 0) << Err();
  const std::string second = Log().substr(logBefore.size());
  EXPECT_EQ(second.find("ERROR"), std::string::npos) << second;
  EXPECT_EQ(Count("flut"), 2);
}

}  // namespace
