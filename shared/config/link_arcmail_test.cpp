/*
 * Checks how a link names, picks and holds its ARCmail bundle in a scratch outbound. Each test
 * builds bundles and flow files under out/, then calls the link directly. Out() hands in callbacks
 * that fail the test if anything is packed or announced, and one that records the links put on
 * hold.
 */
#include <gtest/gtest.h>
#include <utime.h>

#include <ctime>
#include <filesystem>

#include "shared/config/arcmail_name.h"
#include "shared/config/link.h"
#include "shared/config/link_outbound.h"
#include "shared/config/scratch_home_for_tests.h"
#include "shared/msgbase/mem_msg.h"
#include "shared/msgbase/msgbase_factory.h"
#include "shared/msgbase/msgid_serial.h"

namespace {

// kZip is content of the link's own packer type; kArj is of another type, as the "of another type"
// case expects.
const std::string kZip = std::string("PK\x03\x04", 4) + "zipdata";
const std::string kArj = std::string("\x60\xEA\x20\x00", 4) + "arjdata";

class LinkArcmail : public ScratchHomeTest {
 protected:
  // today_ is taken once, before any test changes the link's flags.
  void SetUp() override {
    ScratchHomeTest::SetUp();
    std::filesystem::create_directories(root_ / "out");
    link_.Rec.Address = {2, 240, 5, 0};
    link_.Rec.UseAka = {2, 240, 100, 0};
    link_.Rec.Packer = 'Z';
    dir_ = home_ + "out/";
    today_ = link_.ArcmailName();
  }
  void TearDown() override {
    CloseMsgBase(netmail_);
    ScratchHomeTest::TearDown();
  }
  // A Binkley-style outbound in dir_ of a node whose main address is
  // 2:240/100; the links here neither pack nor announce a bundle.
  LinkArcmailOut Out() {
    // The first true selects the flow-file style. Zone 2 is the main zone. The netmail folder
    // stays null unless a test opens one.
    return {true,
            dir_,
            2,
            maxZipSize_,
            holdDays_,
            akas_,
            netmail_.get(),
            serials_,
            home_ + "packlst.txr",
            [](int16_t, bool, const std::string&, const std::string&) -> int16_t {
              ADD_FAILURE() << "packed";
              return -1;
            },
            [](const std::string&, const std::string&, const TNodeAddr&, const TNodeAddr&, uint8_t) {
              ADD_FAILURE() << "announced";
              return false;
            },
            [this](const TLink& held) { held_.push_back(held.Rec.Address); }};
  }
  // The flow line is "#" plus the full path, which is the form BundleInFlo finds.
  std::string Bundle(const std::string& name, const std::string& bytes, const std::string& flo = "") {
    Write("out/" + name, bytes);
    if (!flo.empty()) Write("out/" + flo, "#" + dir_ + name + "\n");
    return dir_ + name;
  }
  // With the last character set to '1', this is the name NextArcmailName tries after today's when
  // today's bundle is rejected. That file does not exist, so it comes back with isNew true.
  std::string Stepped() {
    std::string n = today_;
    n.back() = '1';
    return n;
  }

  int32_t maxZipSize_ = 1000000;
  uint16_t holdDays_ = 0;
  const std::vector<TNodeAddr> akas_{{2, 240, 100, 0}};
  std::unique_ptr<TMsgBase> netmail_;
  TMsgIdSerials serials_;
  std::vector<TNodeAddr> held_;  // the links noted as put on hold
  TLink link_;
  std::string dir_, today_;
};

TEST_F(LinkArcmail, TodaysNameFromTheAddresses) {
  time_t now = time(nullptr);
  struct tm local;
  localtime_r(&now, &local);
  ArcmailNameInput in;
  in.UseAka = {2, 240, 100, 0};
  in.Address = {2, 240, 5, 0};
  in.Day = static_cast<uint16_t>(local.tm_mday);
  in.Month = static_cast<uint16_t>(local.tm_mon + 1);
  in.Weekday = static_cast<uint16_t>(local.tm_wday);
  EXPECT_EQ(today_, MakeArcmailName(in));
  link_.SetFlag(LinkFlag::ArcMail060, true);
  EXPECT_EQ(link_.ArcmailName().substr(0, 9), "0000005F.");
}

TEST_F(LinkArcmail, WhichBundleIsTaken) {
  struct Case {
    const char* what;
    std::string bytes;
    const char* flo;
    std::string floLine;  // '' : as listed by Bundle
    bool expectSame;
  } cases[] = {
      {"attached", kZip, "00F00005.FLO", "", true},
      {"not attached", kZip, "", "", false},
      {"sent by the mailer", kZip, "00F00005.FLO", "~#", false},
      {"listed as part of a longer name", kZip, "00F00005.FLO", "#X", false},
      {"empty", "", "00F00005.FLO", "", false},
      {"of another type", kArj, "00F00005.FLO", "", false},
  };
  for (const auto& c : cases) {
    // Each case starts from an empty outbound, so no bundle or flow file from an earlier case
    // counts.
    std::filesystem::remove_all(root_ / "out");
    std::filesystem::create_directories(root_ / "out");
    std::string path = Bundle(today_, c.bytes, c.flo);
    // These rewrite the flow file. A "~#" line and a line naming the path plus "X" must not count
    // as listing the bundle.
    if (c.floLine == "~#") Write(std::string("out/") + c.flo, "~#" + path + "\n");
    if (c.floLine == "#X") Write(std::string("out/") + c.flo, "#" + path + "X\n");
    bool isNew = false;
    std::string got = link_.NextArcmailName(dir_, isNew, Out());
    EXPECT_EQ(got, c.expectSame ? path : dir_ + Stepped()) << c.what;
    EXPECT_EQ(isNew, !c.expectSame) << c.what;
  }
}

// kZip is 11 bytes. The link's own limit of 5 makes the bundle full. With the link's limit at 0,
// the outbound's limit of 5 applies instead. A limit of 1000000 lets today's bundle be extended,
// with isNew false.
TEST_F(LinkArcmail, FullBundleMakesWayForTheNextName) {
  Bundle(today_, kZip, "00F00005.FLO");
  link_.Rec.MaxZipSize = 5;
  bool isNew = false;
  EXPECT_EQ(link_.NextArcmailName(dir_, isNew, Out()), dir_ + Stepped());
  EXPECT_TRUE(isNew);
  link_.Rec.MaxZipSize = 0;
  maxZipSize_ = 5;
  EXPECT_EQ(link_.NextArcmailName(dir_, isNew, Out()), dir_ + Stepped());
  maxZipSize_ = 1000000;
  EXPECT_EQ(link_.NextArcmailName(dir_, isNew, Out()), dir_ + today_);
  EXPECT_FALSE(isNew);
}

// Statuses 1, 2 and 4 pick the H, D and C flow files. Status 5 is none of the three flavours, so
// like 0 it uses the plain FLO file.
TEST_F(LinkArcmail, FlowFileByArcmailStatus) {
  struct Case {
    uint8_t status;
    const char* flo;
  } cases[] = {{0, "00F00005.FLO"}, {1, "00F00005.HLO"}, {2, "00F00005.DLO"},
               {4, "00F00005.CLO"}, {5, "00F00005.FLO"}};
  for (const auto& c : cases) {
    std::filesystem::remove_all(root_ / "out");
    std::filesystem::create_directories(root_ / "out");
    std::string path = Bundle(today_, kZip, c.flo);
    link_.SetArcmailStatus(c.status);
    EXPECT_TRUE(link_.BundleInFlo(path, Out())) << int(c.status);
    // A different flavour points to a flow file that does not exist, so the bundle counts as not
    // listed.
    link_.SetArcmailStatus(c.status == 1 ? 2 : 1);
    EXPECT_FALSE(link_.BundleInFlo(path, Out())) << int(c.status);
  }
}

// The bundle is 10 days old. With 12 hold days it is not yet too old, so the link stays active.
// With 3 hold days the link turns passive. Both checks still accept the bundle, because it is
// attached, not full and of the right type.
TEST_F(LinkArcmail, AttachedBundleOlderThanHoldDaysTurnsTheLinkPassive) {
  std::string path = Bundle(today_, kZip, "00F00005.FLO");
  struct utimbuf t;
  t.actime = t.modtime = time(nullptr) - 10 * 86400L;
  utime(path.c_str(), &t);
  holdDays_ = 12;
  EXPECT_TRUE(link_.CheckArcmailBundle(path, Out()));
  EXPECT_TRUE(link_.TestFlag(LinkFlag::Active));
  holdDays_ = 3;
  EXPECT_TRUE(link_.CheckArcmailBundle(path, Out()));
  EXPECT_FALSE(link_.TestFlag(LinkFlag::Active));
  EXPECT_TRUE(Reported("old Arcmail 2:240/5 = HOLD"));
  EXPECT_EQ(held_, std::vector<TNodeAddr>{link_.Rec.Address});
}

// The notice is sent only while the link is active. The second check finds it passive and skips
// the hold step, so exactly one netmail is written.
TEST_F(LinkArcmail, TheLinkHeldForAnOldBundleGetsANotice) {
  UseLanguage("3012=\"Ihr Bundle liegt zu lange\"\r\n");
  netmail_ = OpenOrCreateMsgBase(MsgBaseType::FidoMsg, home_ + "netmail/", 0);
  ASSERT_NE(netmail_, nullptr);
  link_.Rec.Sysop = "Otto Normal";
  std::string path = Bundle(today_, kZip, "00F00005.FLO");
  struct utimbuf t;
  t.actime = t.modtime = time(nullptr) - 10 * 86400L;
  utime(path.c_str(), &t);
  holdDays_ = 3;
  EXPECT_TRUE(link_.CheckArcmailBundle(path, Out()));
  // Once passive, the link is not told again.
  EXPECT_TRUE(link_.CheckArcmailBundle(path, Out()));

  // Every message in the folder is read and counted, so any extra notice would fail the count.
  TMsgBase& folder = *netmail_;
  int notices = 0;
  TMemMsg msg;
  for (folder.SeekMsg(folder.LowMsgNum()); folder.Found(); folder.SeekNext()) {
    ASSERT_EQ(folder.ReadMsg(&msg), 0);
    ++notices;
    EXPECT_EQ(msg.GetSubject(), "Wichtige Mitteilung");
    EXPECT_EQ(msg.GetTo(), "Otto Normal");
    EXPECT_EQ(msg.Header.DestAddr, link_.Rec.Address);
    std::string body;
    msg.ReadBodyLine(body, 255);
    EXPECT_EQ(body, "Ihr Bundle liegt zu lange");
  }
  EXPECT_EQ(notices, 1);
}

}  // namespace
