// Forwarding end to end with real peers. Our node 2:240/100 carries an area
// connected to 2:240/1 and 2:240/2. Mail arrives from 2:240/1; `txr2 TOSS`
// forwards it to 2:240/2 only, with SEEN-BY and PATH completed, packs it as
// ZIP ARCmail and lists the bundle in the node's flow file. Then either
// crashmail plays 2:240/2 and tosses the bundle, or two binkd instances
// carry it over loopback and our own txr2 tosses it on the other side.

#include <set>
#include <string>
#include <vector>

#include "shared/msgbase/mem_msg.h"
#include "shared/msgbase/msgbase_factory.h"
#include "shared/msgbase/pkt_base.h"
#include "tests/support/arcmail_home.h"
#include "tests/support/binkd_pair.h"
#include "tests/support/packet_maker.h"

using namespace arcmail_home;

namespace {

constexpr int kMessages = 25;
const TNodeAddr kOurs{2, 240, 100, 0};
const TNodeAddr kFromB{2, 240, 1, 0};
const TNodeAddr kToC{2, 240, 2, 0};

std::string Area(const fs::path& base, const std::string& mainAka,
                 const std::vector<std::string>& links) {
  std::string s = "[TEST.ECHO]\nNr=1\nPath=" + base.string() + "\nBasetyp=J\nGroup=A\nTyp=E\n" +
                  "Mainaka=" + mainAka + "\nLinkcount=" + std::to_string(links.size()) + "\n";
  for (const auto& l : links) s += "Link=" + l + "\n";
  return s;
}

// The subjects of the messages in a JAM base.
std::multiset<std::string> JamSubjects(const fs::path& base) {
  std::multiset<std::string> subjects;
  auto jam = OpenMsgBase(MsgBaseType::Jam, base.string(), 0);
  if (!jam) return subjects;
  for (jam->SeekMsg(jam->LowMsgNum()); jam->Found(); jam->SeekNext()) {
    TMemMsg msg;
    if (jam->ReadMsg(&msg) == 0) subjects.insert(msg.GetSubject());
  }
  return subjects;
}

std::multiset<std::string> SentSubjects() {
  std::multiset<std::string> s;
  for (int i = 0; i < kMessages; ++i) s.insert("Nr " + std::to_string(i));
  return s;
}

class ForwardChain : public ArcmailHome {
 protected:
  void SetUp() override {
    ArcmailHome::SetUp();
    Configure("[MAILER]\nMailer=BINKLEY\n",
              "[2:240/1]\nsysop=Bernd\nuseaka=2:240/100\npacker=Z\n"
              "[2:240/2]\nsysop=Clara\nuseaka=2:240/100\npacker=Z\n");
    WriteText(home_ / "txrarea.ini", Area(home_ / "msg" / "test", "2:240/100", {"2:240/1", "2:240/2"}));
    fs::create_directories(home_ / "msg");
  }

  // Mail of the area from 2:240/1, as B's tosser would send it.
  void PacketFromB() {
    std::vector<packet_maker::Message> msgs;
    for (int i = 0; i < kMessages; ++i) {
      packet_maker::Message m;
      m.area = "TEST.ECHO";
      m.orig = kFromB;
      m.dest = kOurs;
      m.subject = "Nr " + std::to_string(i);
      m.msgid = "2:240/1 " + std::to_string(0x1000 + i);
      m.seenby = {"240/1"};
      m.path = {"240/1"};
      m.body = "Text " + std::to_string(i);
      msgs.push_back(m);
    }
    ASSERT_TRUE(packet_maker::WritePacket((home_ / "in" / "0000B001.PKT").string(),
                                          packet_maker::MakePacket(kFromB, kOurs, "", msgs)));
  }

  // Our toss: forwards to C only and hands C's bundle to the mailer.
  std::string TossAndFindBundleForC() {
    PacketFromB();
    EXPECT_EQ(Txr2("TOSS"), 2 | 4) << Err() << Log();
    EXPECT_FALSE(fs::exists(home_ / "out" / "00F00001.FLO"));
    std::string flo = ReadText(home_ / "out" / "00F00002.FLO");
    EXPECT_EQ(flo.substr(0, 1), "#") << flo;
    std::string bundle = flo.substr(1, flo.find('\n') - 1);
    EXPECT_TRUE(fs::exists(bundle)) << bundle;
    EXPECT_TRUE(Files(home_ / "tmpout").empty());
    return bundle;
  }

  fs::path Peer(const char* name) {
    fs::path p = root_ / name;
    for (const char* d : {"in", "out", "tmp", "pkt", "msg", "netmail", "bad", "binkin", "binktmp"})
      fs::create_directories(p / d);
    return p;
  }
};

TEST_F(ForwardChain, ForwardedToTheOtherLinkWithSeenByAndPath) {
  std::string bundle = TossAndFindBundleForC();
  // The bundle, opened by hand: every message once, for C, with the path
  // through us and both links and us in the SEEN-BY.
  fs::path x = root_ / "x";
  fs::create_directories(x);
  ASSERT_EQ(Shell("cd '" + x.string() + "' && unzip -qq '" + bundle + "'"), 0);
  std::multiset<std::string> subjects;
  for (const auto& name : Files(x)) {
    TPktBase pkt;
    pkt.SetPath((x / name).string());
    ASSERT_EQ(pkt.Open(), 0) << name;
    TNodeAddr orig, dest;
    pkt.GetOrig(orig);
    pkt.GetDest(dest);
    EXPECT_EQ(orig, kOurs);
    EXPECT_EQ(dest, kToC);
    while (pkt.Found()) {
      TMemMsg msg;
      if (pkt.ReadMsgInto(msg) != 0) break;
      subjects.insert(msg.GetSubject());
      std::string text(msg.TextView());
      EXPECT_NE(text.find("\rSEEN-BY: 240/1 2 100\r"), std::string::npos) << text;
      EXPECT_NE(text.find("\r\x01PATH: 240/1 100\r"), std::string::npos) << text;
      EXPECT_EQ(text.find("SEEN-BY", text.find("SEEN-BY") + 1), std::string::npos);
    }
  }
  EXPECT_EQ(subjects, SentSubjects());
  // Our own base has them too.
  EXPECT_EQ(JamSubjects(home_ / "msg" / "test"), SentSubjects());
}

TEST_F(ForwardChain, CrashmailAsTheOtherLinkFindsEveryMessageOnce) {
  std::string bundle = TossAndFindBundleForC();
  fs::path c = Peer("crash");
  WriteText(c / "crashmail.prefs",
            "SYSOP \"Clara\"\nLOGFILE \"" + (c / "cm.log").string() + "\"\nLOGLEVEL 3\n"
            "DUPEFILE \"" + (c / "dupes").string() + "\" 1000\nDUPEMODE KILL\n"
            "INBOUND \"" + (c / "in").string() + "\"\nOUTBOUND \"" + (c / "out").string() + "\"\n"
            "TEMPDIR \"" + (c / "tmp").string() + "\"\nCREATEPKTDIR \"" + (c / "tmp").string() + "\"\n"
            "PACKETDIR \"" + (c / "pkt").string() + "\"\n"
            "PACKER \"ZIP\" \"/usr/bin/zip -j %a %f\" \"/usr/bin/unzip -j %a\" \"PK\"\n"
            "AKA 2:240/2\nDOMAIN \"FidoNet\"\nNODE 2:240/100 \"ZIP\" \"\"\n"
            "NETMAIL \"NETMAIL\" 2:240/2 MSG \"" + (c / "netmail").string() + "\"\n"
            "AREA \"BAD\" 2:240/2 MSG \"" + (c / "bad").string() + "\"\n"
            "AREA \"TEST.ECHO\" 2:240/2 JAM \"" + (c / "msg" / "test").string() + "\"\n"
            "EXPORT 2:240/100\n");
  fs::copy_file(bundle, c / "in" / fs::path(bundle).filename());
  ASSERT_EQ(Shell("cd '" + (c / "tmp").string() + "' && crashmail SETTINGS '" +
                  (c / "crashmail.prefs").string() + "' TOSS >/dev/null 2>&1"), 0);
  EXPECT_EQ(JamSubjects(c / "msg" / "test"), SentSubjects()) << ReadText(c / "cm.log");
  EXPECT_TRUE(Files(c / "bad").empty());
}

TEST_F(ForwardChain, BinkdCarriesTheBundleAndOurTossOnTheOtherSideTakesIt) {
  std::string bundle = TossAndFindBundleForC();
  fs::path a = Peer("binkA"), c = Peer("binkC");
  // Node C receives into a txr2 home of its own.
  fs::path homeC = root_ / "homeC";
  for (const char* d : {"work", "netmail", "in", "tmpin", "local", "out", "tmpout", "msg"})
    fs::create_directories(homeC / d);
  const binkd_pair::Side us{a, "2:240/100", (home_ / "out").string(), (a / "binkin").string()};
  const binkd_pair::Side other{c, "2:240/2", (homeC / "out").string(), (homeC / "in").string()};
  ASSERT_EQ(binkd_pair::Carry(us, other), 0) << binkd_pair::Log(us);
  const std::string name = fs::path(bundle).filename().string();
  ASSERT_EQ(Files(homeC / "in"), (std::vector<std::string>{name})) << binkd_pair::Log(other);
  // binkd truncated the bundle it sent ('#') and marked nothing left to send.
  EXPECT_EQ(fs::file_size(bundle), 0u);

  // Our system as 2:240/2: unpack and toss what came.
  fs::path homeA = home_;
  home_ = homeC;
  WriteText(homeC / "txrlink.ini", "[2:240/100]\nsysop=Anna\nuseaka=2:240/2\npacker=Z\n");
  WriteText(homeC / "tavrix.ini",
            "[TXRAKA]\nMainAka=2:240/2\n[TXRPATH]\nWorkPath=" + Dir("work") + "\nInBound=" +
                Dir("in") + "\nTmpInbound=" + Dir("tmpin") + "\nOutBound=" + Dir("out") +
                "\nTmpOutBound=" + Dir("tmpout") + "\n[MAILER]\nMailer=BINKLEY\n"
                "[TXRLIMITS]\nMinDiskSpace=0\n[NETMAILFOLDER]\nBaseTyp=N\nPath=" + Dir("netmail") + "\n");
  WriteText(homeC / "txrarea.ini", Area(homeC / "msg" / "test", "2:240/2", {"2:240/100"}));
  EXPECT_EQ(Txr2("TOSS"), 2) << Err() << Log();
  EXPECT_EQ(JamSubjects(homeC / "msg" / "test"), SentSubjects());
  EXPECT_TRUE(Files(homeC / "in").empty());
  EXPECT_TRUE(Files(homeC / "tmpin").empty());
  home_ = homeA;
}

}  // namespace
