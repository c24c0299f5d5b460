// Outbound ARCmail through `txr2 ZIP` and `txr2 CLEAN` in a Binkley-style
// outbound: the link's packets go into its bundle of the day, a new bundle
// is listed once in the flow file, a bundle the mailer has sent is not
// extended, a node the mailer holds busy keeps its packets (Binkley- and
// FrontDoor-style), the mailer is told to rescan, a failed pack
// loses nothing; CLEAN erases only empty bundles of earlier days.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "shared/config/arcmail_name.h"
#include "shared/config/outbound_names.h"
#include "shared/msgbase/mem_msg.h"
#include "shared/msgbase/msgbase_factory.h"
#include "shared/msgbase/msgbase_factory.h"
#include "shared/msgbase/pkt_base.h"
#include "support/znlib/znstring.h"
#include "tests/support/arcmail_home.h"
#include "tests/support/binkd_pair.h"
#include "tests/support/peer_required.h"

using namespace arcmail_home;

namespace {

class ArcmailZip : public ArcmailHome {
 protected:
  void SetUp() override {
    ArcmailHome::SetUp();
    Configure("[MAILER]\nMailer=BINKLEY\n",
              "[2:240/5]\nsysop=Hans Muster\nuseaka=2:240/100\npacker=Z\n");
  }

  // A packet for the link in the temporary outbound, with `count` messages.
  std::string LinkPacket(int count, TNodeAddr dest = {2, 240, 5, 0}) {
    TPktBase pkt;
    std::string name;
    pkt.CreateNewPacket(name, 3, Dir("tmpout"), {2, 240, 100, 0}, dest, "");
    EXPECT_FALSE(name.empty());
    for (int i = 0; i < count; ++i) {
      TMemMsg msg;
      msg.Clear(MsgType::Echomail);
      msg.SetFrom("Eva");
      msg.SetTo("All");
      msg.SetSubject("Nr " + std::to_string(i));
      msg.PutString("AREA:TEST\rText\r");
      pkt.WriteMsg(&msg);
    }
    pkt.Close();
    return name;
  }
  std::vector<std::string> Bundles() {
    std::vector<std::string> found;
    for (const auto& n : Files(home_ / "out"))
      if (IsArcmailName(n)) found.push_back(n);
    return found;
  }
  std::string Flo() { return ReadText(home_ / "out" / "00F00005.FLO"); }
  // The names of the packets in a zip bundle.
  std::string ZipListing(const std::string& bundle) {
    Shell("unzip -Z1 '" + (home_ / "out" / bundle).string() + "' >'" + (root_ / "list.txt").string() + "' 2>&1");
    return ReadText(root_ / "list.txt");
  }
};

TEST_F(ArcmailZip, PacksIntoTheBundleOfTheDayAndListsItOnce) {
  std::string p1 = LinkPacket(2);
  std::string p2 = LinkPacket(1);
  std::string stray = LinkPacket(1, {2, 240, 9, 0});  // no link of ours
  EXPECT_EQ(Txr2("ZIP"), 4) << Err();
  auto bundles = Bundles();
  ASSERT_EQ(bundles.size(), 1u) << Log() << ReadText(root_ / "out.txt");
  const std::string bundlePath = (home_ / "out" / bundles[0]).string();
  EXPECT_EQ(Flo(), "#" + bundlePath + "\n");
  EXPECT_EQ(ReadText(bundlePath).substr(0, 4), "PK\x03\x04");
  std::string listing = ZipListing(bundles[0]);
  EXPECT_NE(listing.find(fs::path(p1).filename().string()), std::string::npos) << listing;
  EXPECT_NE(listing.find(fs::path(p2).filename().string()), std::string::npos) << listing;
  EXPECT_EQ(Files(home_ / "tmpout"), (std::vector<std::string>{fs::path(stray).filename().string()}));
  EXPECT_FALSE(fs::exists(home_ / "out" / "00f00005.bsy"));

  // The next run extends the same bundle, which the flow file still lists.
  std::string p3 = LinkPacket(1);
  EXPECT_EQ(Txr2("ZIP"), 4) << Err();
  EXPECT_EQ(Bundles(), bundles);
  EXPECT_EQ(Flo(), "#" + bundlePath + "\n");
  EXPECT_NE(ZipListing(bundles[0]).find(fs::path(p3).filename().string()), std::string::npos);

  // The mailer sent it: the line is marked, the bundle truncated. A new
  // bundle is begun and listed.
  WriteText(home_ / "out" / "00F00005.FLO", "~" + bundlePath + "\n");
  WriteText(bundlePath, "");
  LinkPacket(1);
  EXPECT_EQ(Txr2("ZIP"), 4) << Err();
  auto now = Bundles();
  ASSERT_EQ(now.size(), 2u);
  const std::string second = (home_ / "out" / now[1]).string();
  EXPECT_EQ(now[1].substr(0, 11), bundles[0].substr(0, 11));
  EXPECT_EQ(now[1].back(), '1');
  EXPECT_EQ(Flo(), "~" + bundlePath + "\n#" + second + "\n");
}

// A waiting packet named like a member of the bundle it goes into (left by
// an older version, or written by another program) is added under a new
// name: the archiver never replaces what the bundle holds.
TEST_F(ArcmailZip, APacketNamedLikeAMemberOfTheBundleIsAddedUnderANewName) {
  const std::string first = LinkPacket(2);
  ASSERT_EQ(Txr2("ZIP"), 4) << Err();
  const auto bundles = Bundles();
  ASSERT_EQ(bundles.size(), 1u) << Log();
  fs::rename(LinkPacket(1), first);
  ASSERT_EQ(Txr2("ZIP"), 4) << Err();
  EXPECT_EQ(Bundles(), bundles);
  const std::string listing = ZipListing(bundles[0]);
  EXPECT_EQ(std::count(listing.begin(), listing.end(), '\n'), 2) << listing;
  EXPECT_NE(listing.find(fs::path(first).filename().string()), std::string::npos) << listing;
  EXPECT_TRUE(Files(home_ / "tmpout").empty());
}

TEST_F(ArcmailZip, NodeHeldByTheMailerKeepsItsPackets) {
  std::string p = LinkPacket(1);
  WriteText(home_ / "out" / "00f00005.bsy", "");
  EXPECT_EQ(Txr2("ZIP"), 0) << Err();
  EXPECT_TRUE(fs::exists(p));
  EXPECT_TRUE(Bundles().empty());
  EXPECT_FALSE(fs::exists(home_ / "out" / "00F00005.FLO"));
  EXPECT_TRUE(fs::exists(home_ / "out" / "00f00005.bsy"));  // the mailer's, left alone
}

// A FrontDoor-style mailer marks a node it talks to by a file named after the
// checksum of the address, any extension, in its own directory; the node's
// packets wait, and the mailer is told to rescan only once something was packed.
TEST_F(ArcmailZip, AFrontDoorBusySemaphoreKeepsTheNodesMailUntilReleased) {
  fs::create_directories(home_ / "fd");
  Configure("[MAILER]\nMailer=FD\nMailerPath=" + Dir("fd") + "\n",
            "[2:240/5]\nsysop=Hans Muster\nuseaka=2:240/100\npacker=Z\n");
  const fs::path semaphore = home_ / "fd" / (znstring::HEXL(znstring::STRCRC("2:240/5")) + ".BSY");
  WriteText(semaphore, "");
  const std::string p = LinkPacket(1);
  EXPECT_EQ(Txr2("ZIP"), 0) << Err();
  EXPECT_TRUE(fs::exists(p));
  EXPECT_TRUE(Bundles().empty());
  EXPECT_FALSE(fs::exists(home_ / "FDRESCAN.NOW"));
  EXPECT_NE(Out().find("Node 2:240/5 ist online"), std::string::npos) << Out();

  fs::remove(semaphore);
  Txr2("ZIP");
  EXPECT_FALSE(fs::exists(p));
  EXPECT_EQ(Bundles().size(), 1u);
  EXPECT_TRUE(fs::exists(home_ / "FDRESCAN.NOW"));
}

// What the link gets once the mailer lets the node go: the netmail packed
// for it (.OUT) and the bundle ZIP made then reach it through binkd.
TEST_F(ArcmailZip, BinkdCarriesPackedNetmailAndTheBundleMadeAfterTheNodeWasReleased) {
  TAVRIX_REQUIRE_PEER(peer_required::OnPath("binkd"), "binkd");
  {
    auto folder = OpenOrCreateMsgBase(MsgBaseType::FidoMsg, Dir("netmail"), 0);
    ASSERT_NE(folder, nullptr);
    TMemMsg msg;
    msg.Clear(MsgType::Netmail);
    msg.SetFrom("Eva");
    msg.SetTo("Hans Muster");
    msg.SetSubject("An Hans");
    msg.SetOrig({2, 240, 100, 0});
    msg.SetDest({2, 240, 5, 0});
    msg.SetIntl();
    msg.AppendLine("Hallo Hans.");
    msg.SetAttr(MsgAttr::Local, true);
    ASSERT_EQ(folder->WriteMsg(&msg), 0);
    CloseMsgBase(folder);
  }
  const std::string p = LinkPacket(2);
  WriteText(home_ / "out" / "00f00005.bsy", "");
  Txr2("PACK");
  EXPECT_FALSE(fs::exists(home_ / "out" / "00F00005.OUT"));
  EXPECT_TRUE(fs::exists(p));
  EXPECT_TRUE(Bundles().empty());

  fs::remove(home_ / "out" / "00f00005.bsy");
  Txr2("PACK");
  ASSERT_TRUE(fs::exists(home_ / "out" / "00F00005.OUT")) << Err();
  const std::vector<std::string> bundles = Bundles();
  ASSERT_EQ(bundles.size(), 1u) << Err();

  const binkd_pair::Side us{root_ / "binkUs", "2:240/100", (home_ / "out").string(),
                            (root_ / "usIn").string()};
  const binkd_pair::Side link{root_ / "binkLink", "2:240/5", (root_ / "linkOut").string(),
                              (root_ / "linkIn").string()};
  ASSERT_EQ(binkd_pair::Carry(us, link), 0) << binkd_pair::Log(us);
  std::vector<std::string> netmails;
  bool bundleArrived = false;
  for (const std::string& name : Files(root_ / "linkIn")) {
    bundleArrived |= name == bundles[0];
    TPktBase pkt;
    pkt.SetPath((root_ / "linkIn" / name).string());
    if (name == bundles[0] || pkt.Open() != 0) continue;
    TMemMsg msg;
    while (pkt.Found() && pkt.ReadMsgInto(msg) == 0) netmails.push_back(msg.GetSubject());
  }
  EXPECT_TRUE(bundleArrived) << binkd_pair::Log(link);
  EXPECT_EQ(netmails, (std::vector<std::string>{"An Hans"})) << binkd_pair::Log(link);
}

// The packets wait for the next run, and the run says it failed: an error
// line and exit code 8, so cron and the sysop learn that they pile up.
// A point link, a link of zone 10 (whose outbound extension is "00a") and a
// node link as the control. The mailer's point and zone directories are
// lower case; what the archiver, the flow file and the mailer are handed is
// the path as it is on disk, so each link's packets are packed, the netmail
// packed for the point (PackNetmail) with them.
class ArcmailZipPointsAndZones : public ArcmailZip {
 protected:
  struct Link {
    TNodeAddr addr;
    const char* text;  // the address as binkd takes it
    fs::path dir;      // where its bundle and flow file go
    std::string flo;
  };

  void SetUp() override {
    ArcmailZip::SetUp();
    Configure("[MAILER]\nMailer=BINKLEY\n",
              "[2:240/5]\nsysop=Hans Muster\nuseaka=2:240/100\npacker=Z\n"
              "[2:240/5.7]\nsysop=Paula Punkt\nuseaka=2:240/100\npacker=Z\nPackNetmail=1\n"
              "[10:100/1]\nsysop=Zora Zehn\nuseaka=2:240/100\npacker=Z\n");
    links_ = {{{2, 240, 5, 0}, "2:240/5", home_ / "out", "00F00005.FLO"},
              {{2, 240, 5, 7}, "2:240/5.7", home_ / "out" / "00f00005.pnt", "00000007.FLO"},
              {{10, 100, 1, 0}, "10:100/1", home_ / "out.00a", "00640001.FLO"}};
  }

  // Packets for every link and a netmail for the point; PACK and ZIP as cron
  // runs them. The exit code.
  int PackForEveryLink() {
    auto folder = OpenOrCreateMsgBase(MsgBaseType::FidoMsg, Dir("netmail"), 0);
    EXPECT_NE(folder, nullptr);
    if (!folder) return -1;
    TMemMsg msg;
    msg.Clear(MsgType::Netmail);
    msg.SetFrom("Eva");
    msg.SetTo("Paula Punkt");
    msg.SetSubject("An Paula");
    msg.SetOrig({2, 240, 100, 0});
    msg.SetDest({2, 240, 5, 7});
    msg.SetIntl();
    msg.AppendLine("Hallo Paula.");
    msg.SetAttr(MsgAttr::Local, true);
    EXPECT_EQ(folder->WriteMsg(&msg), 0);
    CloseMsgBase(folder);
    for (const Link& link : links_) LinkPacket(1, link.addr);
    return Cron("txr2", "PACK ZIP");
  }

  // The bundles in a link's directory.
  static std::vector<std::string> BundlesIn(const fs::path& dir) {
    std::vector<std::string> found;
    for (const auto& n : Files(dir))
      if (IsArcmailName(n)) found.push_back(n);
    return found;
  }

  std::vector<Link> links_;
};

TEST_F(ArcmailZipPointsAndZones, EachLinksPacketsArePackedAndListedWhereTheMailerLooks) {
  const int code = PackForEveryLink();
  EXPECT_EQ(code & 8, 0) << Err() << Log();
  EXPECT_EQ(code & 4, 4) << Err() << Log();
  EXPECT_TRUE(Files(home_ / "tmpout").empty()) << Log();
  EXPECT_TRUE(fs::is_directory(home_ / "out" / "00f00005.pnt"));
  EXPECT_TRUE(fs::is_directory(home_ / "out.00a"));
  for (const Link& link : links_) {
    const std::vector<std::string> bundles = BundlesIn(link.dir);
    ASSERT_EQ(bundles.size(), 1u) << link.text << "\n" << Log();
    EXPECT_EQ(ReadText(link.dir / link.flo), "#" + (link.dir / bundles[0]).string() + "\n") << link.text;
    Shell("unzip -Z1 '" + (link.dir / bundles[0]).string() + "' >'" + (root_ / "list.txt").string() + "' 2>&1");
    const std::string listing = ReadText(root_ / "list.txt");
    // The point's bundle holds its echomail packet and its netmail packet.
    const long packets = std::count(listing.begin(), listing.end(), '\n');
    EXPECT_EQ(packets, link.addr.Point == 7 ? 2 : 1) << link.text << "\n" << listing;
  }
  EXPECT_TRUE(LogMatches("Dos Fehler").empty()) << Log();
}

// binkd, which reads our upper-case names and keeps its point directories in
// lower-case hex, finds the bundles of the point and of zone 10 and sends them.
TEST_F(ArcmailZipPointsAndZones, BinkdCarriesTheBundlesOfThePointAndOfZone10) {
  TAVRIX_REQUIRE_PEER(peer_required::OnPath("binkd"), "binkd");
  ASSERT_EQ(PackForEveryLink() & 12, 4) << Err() << Log();
  for (const Link& link : {links_[1], links_[2]}) {
    const std::vector<std::string> bundles = BundlesIn(link.dir);
    ASSERT_EQ(bundles.size(), 1u) << link.text;
    const std::string side = std::string(link.addr.Point != 0 ? "point" : "zone10");
    const binkd_pair::Side us{root_ / ("binkUs" + side), "2:240/100", (home_ / "out").string(),
                              (root_ / ("usIn" + side)).string()};
    const binkd_pair::Side them{root_ / ("bink" + side), link.text, (root_ / (side + "Out")).string(),
                                (root_ / (side + "In")).string()};
    ASSERT_EQ(binkd_pair::Carry(us, them), 0) << binkd_pair::Log(us);
    EXPECT_EQ(Files(root_ / (side + "In")), bundles) << binkd_pair::Log(them);
  }
}

TEST_F(ArcmailZip, FailedPackKeepsPacketsAndDropsTheBundleItBegan) {
  // An archiver that writes half an archive and fails.
  WriteText(home_ / "txrzip.ini",
            "[ZIP]\nEXTRACT=unzip -o -j -qq %a -d %p\nADD=sh -c \"echo half > %a; exit 1\"\n"
            "LISTSIGN=NOLIST\n");
  std::string p = LinkPacket(1);
  EXPECT_EQ(Cron("txr2", "ZIP"), 8) << Err();
  EXPECT_NE(Err().find("Dos Fehler beim Packen von"), std::string::npos) << Err();
  EXPECT_TRUE(fs::exists(p));
  EXPECT_TRUE(Bundles().empty());
  EXPECT_FALSE(fs::exists(home_ / "out" / "00F00005.FLO"));
  EXPECT_NE(Log().find("Dos Fehler beim Packen von"), std::string::npos) << Log();
}

// A pack that failed made no bundle: the mailer is not told to rescan.
TEST_F(ArcmailZip, AFailedPackSetsNoRescanFlag) {
  fs::create_directories(home_ / "fd");
  Configure("[MAILER]\nMailer=FD\nMailerPath=" + Dir("fd") + "\n",
            "[2:240/5]\nsysop=Hans Muster\nuseaka=2:240/100\npacker=Z\n");
  WriteText(home_ / "txrzip.ini",
            "[ZIP]\nEXTRACT=unzip -o -j -qq %a -d %p\nADD=sh -c \"echo half > %a; exit 1\"\n"
            "LISTSIGN=NOLIST\n");
  const std::string p = LinkPacket(1);
  Txr2("ZIP");
  EXPECT_TRUE(fs::exists(p));
  EXPECT_TRUE(Bundles().empty());
  EXPECT_NE(Log().find("Dos Fehler beim Packen von"), std::string::npos) << Log();
  EXPECT_FALSE(fs::exists(home_ / "FDRESCAN.NOW"));
}

void SetAge(const fs::path& p, int days) {
  struct utimbuf t;
  t.actime = t.modtime = time(nullptr) - days * 86400L;
  utime(p.c_str(), &t);
}

TEST_F(ArcmailZip, CleanErasesOnlyEmptyBundlesOfEarlierDays) {
  WriteText(home_ / "out" / "0000AAAA.MO0", "");
  SetAge(home_ / "out" / "0000AAAA.MO0", 2);
  WriteText(home_ / "out" / "0000bbbb.tu3", "");
  WriteText(home_ / "out" / "0000CCCC.WE0", "data");
  SetAge(home_ / "out" / "0000CCCC.WE0", 2);
  WriteText(home_ / "out" / "0000DDDD.PKT", "");
  SetAge(home_ / "out" / "0000DDDD.PKT", 2);
  EXPECT_EQ(Txr2("CLEAN"), 0) << Err();
  EXPECT_EQ(Files(home_ / "out"),
            (std::vector<std::string>{"0000CCCC.WE0", "0000DDDD.PKT", "0000bbbb.tu3"}));
}

// A run killed while it held the node (packing it) leaves its busy file,
// which no process holds: the next run takes the node and sends its mail.
// The mailer's busy file is still respected (NodeHeldByTheMailer...).
TEST_F(ArcmailZip, BusyFileOfAKilledRunDoesNotHoldTheNode) {
  const pid_t child = fork();
  if (child == 0) {
    static TNodeBusyLock lock;
    _exit(lock.Acquire(Dir("out"), 2, {2, 240, 5, 0}) == 0 ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_EQ(WEXITSTATUS(status), 0);
  ASSERT_TRUE(fs::exists(home_ / "out" / "00f00005.bsy"));
  const std::string p = LinkPacket(1);
  EXPECT_EQ(Txr2("ZIP"), 4) << Err();
  EXPECT_FALSE(fs::exists(p));
  ASSERT_EQ(Bundles().size(), 1u) << Log();
  EXPECT_FALSE(fs::exists(home_ / "out" / "00f00005.bsy"));
}

// A packet a killed scan or toss left without its terminator (and with half
// a message behind the last whole one) is mended before it is packed: the
// link's tosser reads every whole message and nothing else.
TEST_F(ArcmailZip, PacketLeftOpenByAKilledRunLeavesTerminated) {
  TAVRIX_REQUIRE_PEER(peer_required::OnPath("crashmail"), "crashmail");
  TPktBase pkt;
  std::string name;
  pkt.CreateNewPacket(name, 3, Dir("tmpout"), {2, 240, 100, 0}, {2, 240, 5, 0}, "");
  ASSERT_FALSE(name.empty());
  for (int i = 0; i < 3; ++i) {
    TMemMsg msg;
    msg.Clear(MsgType::Echomail);
    msg.SetFrom("Eva");
    msg.SetTo("All");
    msg.SetSubject("Nr " + std::to_string(i));
    msg.SetOrig({2, 240, 100, 0});
    msg.SetDest({2, 240, 5, 0});
    msg.PutString("AREA:TEST\rText " + std::to_string(i) +
                  "\r * Origin: hier (2:240/100)\rSEEN-BY: 240/5 100\r\x01PATH: 240/100\r");
    ASSERT_EQ(pkt.WriteMsg(&msg), 0);
  }
  pkt.Close();
  // Killed in the middle of the fourth message: no terminator, half a message.
  std::string bytes = ReadText(name);
  ASSERT_EQ(bytes.substr(bytes.size() - 2), std::string(2, '\0'));
  bytes.resize(bytes.size() - 2);
  bytes += std::string("\x02\0\x64\0\x05\0", 6) + "half";
  WriteText(name, bytes);

  EXPECT_EQ(Txr2("ZIP"), 4) << Err();
  ASSERT_EQ(Bundles().size(), 1u) << Log();
  EXPECT_NE(Log().find("war nicht abgeschlossen, repariert"), std::string::npos) << Log();

  const fs::path peer = root_ / "peer";
  for (const char* sub : {"in", "out", "pkt", "tmp", "jam", "bad", "netmail"}) fs::create_directories(peer / sub);
  ASSERT_EQ(Shell("cd '" + (peer / "in").string() + "' && unzip -qq '" + (home_ / "out" / Bundles()[0]).string() + "'"), 0);
  std::vector<std::string> shipped = Files(peer / "in");
  ASSERT_EQ(shipped.size(), 1u);
  const std::string packet = ReadText(peer / "in" / shipped[0]);
  EXPECT_EQ(packet.substr(packet.size() - 2), std::string(2, '\0'));
  WriteText(peer / "prefs",
            "SYSOP \"Hans Muster\"\nAKA 2:240/5\nINBOUND \"" + (peer / "in").string() +
                "\"\nOUTBOUND \"" + (peer / "out").string() + "\"\nPACKETDIR \"" + (peer / "pkt").string() +
                "\"\nTEMPDIR \"" + (peer / "tmp").string() + "\"\nLOGFILE \"" + (peer / "cm.log").string() +
                "\"\nDUPEFILE \"" + (peer / "dupes").string() + "\" 1000\nDUPEMODE BAD\n"
                "NODE 2:240/100 \"\" \"\"\nNETMAIL \"NETMAIL\" 2:240/5 MSG \"" + (peer / "netmail").string() +
                "\"\nAREA \"BAD\" 2:240/5 MSG \"" + (peer / "bad").string() + "\"\n"
                "AREA \"TEST\" 2:240/5 JAM \"" + (peer / "jam" / "test").string() + "\"\nEXPORT 2:240/100\n");
  ASSERT_EQ(Shell("cd '" + (peer / "tmp").string() + "' && timeout 300 crashmail SETTINGS '" +
                  (peer / "prefs").string() + "' TOSS >/dev/null 2>&1"), 0);
  auto base = OpenMsgBase(MsgBaseType::Jam, (peer / "jam" / "test").string(), 0);
  ASSERT_NE(base, nullptr) << ReadText(peer / "cm.log");
  std::vector<std::string> subjects;
  TMemMsg m;
  for (base->SeekMsg(base->LowMsgNum()); base->Found(); base->SeekNext()) {
    ASSERT_EQ(base->ReadMsg(&m), 0);
    subjects.push_back(m.GetSubject());
  }
  CloseMsgBase(base);
  EXPECT_EQ(subjects, (std::vector<std::string>{"Nr 0", "Nr 1", "Nr 2"})) << ReadText(peer / "cm.log");
  EXPECT_TRUE(Files(peer / "bad").empty()) << ReadText(peer / "cm.log");
}

}  // namespace
