// The manual's leaf node, built from its files in doc/examples/leaf: binkd
// and Tavrix share inbound and outbound. A hub (a binkd of the test's own)
// holds a packet with an echomail for the leaf; the leaf's binkd, run with
// the documented binkd.cfg, polls it over loopback, and txr2 with the
// documented configuration tosses what binkd received into the JAM area.
// Only the directories, the hub's host and the port are changed.
#include <set>
#include <string>

#include "shared/msgbase/mem_msg.h"
#include "shared/msgbase/msgbase_factory.h"
#include "tests/support/binkd_pair.h"
#include "tests/support/free_port.h"
#include "tests/support/packet_maker.h"
#include "tests/support/peer_required.h"
#include "tests/support/program_home.h"

namespace {

using namespace program_home;

const TNodeAddr kLeaf{2, 240, 100, 0};
const TNodeAddr kHub{2, 240, 1, 0};

// Every occurrence of `from` in `text` replaced by `to`.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

class BinkdLeaf : public ProgramHome {
 protected:
  BinkdLeaf() : ProgramHome("txrleaf") {}

  // A documented file with the system's directories moved under the root.
  std::string Documented(const std::string& name, int port) {
    std::string text = ReadText(fs::path(TAVRIX_SOURCE_DIR) / "doc/examples/leaf" / name);
    text = Replace(text, "/var/spool/binkd", (root_ / "spool").string());
    text = Replace(text, "/var/log/binkd", (root_ / "spool").string());
    text = Replace(text, "/var/lib/tavrix", home_.string());
    text = Replace(text, "hub.example.org:24554", "127.0.0.1:" + std::to_string(port));
    return text;
  }
};

TEST_F(BinkdLeaf, DocumentedConfigurationReceivesFromTheHubAndTosses) {
  TAVRIX_REQUIRE_PEER(peer_required::OnPath("binkd"), "binkd");
  const int hubPort = FreePort();
  const fs::path spool = root_ / "spool";
  for (const char* d : {"inbound", "insecure", "tmp", "outbound"}) fs::create_directories(spool / d);
  for (const char* d : {"localin", "tmpin", "tmpout", "work", "msgbase", "netmail"}) fs::create_directories(home_ / d);
  WriteText(spool / "binkd.cfg", Documented("binkd.cfg", hubPort));
  for (const char* name : {"tavrix.ini", "txrlink.ini", "txrarea.ini", "txrzip.ini"})
    WriteText(home_ / name, Documented(name, hubPort));

  // The hub: listens, knows the leaf with the documented session password,
  // and has a packet for it in its outbound.
  const fs::path hub = root_ / "hub";
  for (const char* d : {"out", "in", "tmp"}) fs::create_directories(hub / d);
  WriteText(hub / "binkd.cfg",
            "address 2:240/1@fidonet\nsysname hub\nsysop hub\nlocation test\n"
            "nodeinfo 115200,TCP,BINKP\ndomain fidonet " + (hub / "out").string() + " 2\n"
            "inbound " + (hub / "in").string() + "\ninbound-nonsecure " + (hub / "in").string() +
            "\ntemp-inbound " + (hub / "tmp").string() + "\npid-file " + (hub / "binkd.pid").string() +
            "\nlog " + (hub / "binkd.log").string() + "\nloglevel 4\nconlog 0\n"
            "listen 127.0.0.1:" + std::to_string(hubPort) + "\niport " + std::to_string(hubPort) +
            "\nnode 2:240/100@fidonet - SESSIONPW\n");
  packet_maker::Message echo;
  echo.area = "TAVRIX.GER";
  echo.orig = kHub;
  echo.dest = kLeaf;
  echo.from = "Hans Hub";
  echo.subject = "Welcome to the leaf";
  echo.body = "Hello from the hub.";
  echo.msgid = "2:240/1 12345678";
  echo.seenby = {"240/1"};
  echo.path = {"240/1"};
  ASSERT_TRUE(packet_maker::WritePacket((hub / "out" / "00f00064.out").string(),
                                        packet_maker::MakePacket(kHub, kLeaf, "PKTPW", {echo})));

  ASSERT_TRUE(binkd_pair::StartServer(hub));
  const int polled = Shell("cd / && timeout 60 binkd -p -P 2:240/1 '" + (spool / "binkd.cfg").string() +
                           "' >/dev/null 2>&1");
  binkd_pair::StopServer(hub);
  ASSERT_EQ(polled, 0) << ReadText(spool / "binkd.log");
  ASSERT_EQ(Files(spool / "inbound").size(), 1u) << ReadText(spool / "binkd.log");

  // Tavrix tosses what binkd received into the documented area.
  EXPECT_EQ(Txr2("TOSS"), 2) << Err() << Log();
  EXPECT_FALSE(Has(Log(), "ERROR")) << Log();
  EXPECT_TRUE(Files(spool / "inbound").empty());
  auto jam = OpenMsgBase(MsgBaseType::Jam, (home_ / "msgbase/tavrix").string(), 0);
  ASSERT_TRUE(jam);
  std::set<std::string> subjects;
  for (jam->SeekMsg(jam->LowMsgNum()); jam->Found(); jam->SeekNext()) {
    TMemMsg msg;
    if (jam->ReadMsg(&msg) == 0) subjects.insert(msg.GetSubject());
  }
  CloseMsgBase(jam);
  EXPECT_EQ(subjects, (std::set<std::string>{"Welcome to the leaf"}));
}

}  // namespace
