// Outbound ARCmail through `txr2 ZIP` and `txr2 CLEAN` in a Binkley-style
// outbound: the link's packets go into its bundle of the day, a new bundle
// is listed once in the flow file, a bundle the mailer has sent is not
// extended, a node the mailer holds busy keeps its packets, a failed pack
// loses nothing; CLEAN erases only empty bundles of earlier days.
#include <sys/stat.h>
#include <utime.h>

#include <ctime>
#include <string>
#include <vector>

#include "shared/config/arcmail_name.h"
#include "shared/msgbase/mem_msg.h"
#include "shared/msgbase/pkt_base.h"
#include "tests/support/arcmail_home.h"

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

TEST_F(ArcmailZip, NodeHeldByTheMailerKeepsItsPackets) {
  std::string p = LinkPacket(1);
  WriteText(home_ / "out" / "00f00005.bsy", "");
  EXPECT_EQ(Txr2("ZIP"), 0) << Err();
  EXPECT_TRUE(fs::exists(p));
  EXPECT_TRUE(Bundles().empty());
  EXPECT_FALSE(fs::exists(home_ / "out" / "00F00005.FLO"));
  EXPECT_TRUE(fs::exists(home_ / "out" / "00f00005.bsy"));  // the mailer's, left alone
}

TEST_F(ArcmailZip, FailedPackKeepsPacketsAndDropsTheBundleItBegan) {
  // An archiver that writes half an archive and fails.
  WriteText(home_ / "txrzip.ini",
            "[ZIP]\nEXTRACT=unzip -o -j -qq %a -d %p\nADD=sh -c \"echo half > %a; exit 1\"\n"
            "LISTSIGN=NOLIST\n");
  std::string p = LinkPacket(1);
  Txr2("ZIP");
  EXPECT_TRUE(fs::exists(p));
  EXPECT_TRUE(Bundles().empty());
  EXPECT_FALSE(fs::exists(home_ / "out" / "00F00005.FLO"));
  EXPECT_NE(Log().find("Dos Fehler beim Packen von"), std::string::npos) << Log();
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

}  // namespace
