// Runs of the built txr2 as cron starts them, on a node whose hub sends an
// echo that a downlink takes in zip bundles: quick runs one after another,
// runs killed around the archiver, packets of one message repeated over and
// over, echomail far bigger than 64 KB. Every message is stored and
// forwarded, and what a hostile packet can make the node write is bounded.
#include <map>
#include <tuple>
#include <string>
#include <vector>

#include "shared/config/arcmail_name.h"
#include "shared/msgbase/mem_msg.h"
#include "shared/msgbase/msgbase_factory.h"
#include "shared/msgbase/pkt_base.h"
#include "tests/support/arcmail_home.h"
#include "tests/support/dupe_collision.h"
#include "tests/support/packet_maker.h"
#include "tests/support/peer_required.h"
#include "tests/support/subject_counts.h"

using namespace arcmail_home;

namespace {

const TNodeAddr kUs{2, 240, 100, 0};
const TNodeAddr kHub{2, 240, 5, 0};

class HostileRuns : public ArcmailHome {
 protected:
  // The hub 2:240/5 sends the echo, 2:240/6 takes it in zip bundles from a
  // Binkley-style outbound.
  void SetUp() override {
    ArcmailHome::SetUp();
    fs::create_directories(home_ / "jam");
    Configure("[TXRFLAGS]\nCRCDupeCheck=1\n[MAILER]\nMailer=BINKLEY\n",
              "[2:240/5]\nsysop=Hans Muster\nuseaka=2:240/100\npktpwd=GEHEIM\n"
              "[2:240/6]\nsysop=Eva Empfang\nuseaka=2:240/100\npacker=Z\n");
    const std::string jam = Dir("jam");
    WriteText(home_ / "txrarea.ini",
              "[RUNS.ECHO]\nPath=" + jam + "echo\nBasetyp=J\nGroup=A\nTyp=E\nMainaka=2:240/100\n"
              "Linkcount=2\nLink=2:240/5\nLink=2:240/6\n\n"
              "[DUPES]\nPath=" + jam + "dupes\nBasetyp=J\nGroup=A\nTyp=D\n\n"
              "[BAD]\nPath=" + jam + "bad\nBasetyp=J\nGroup=A\nTyp=B\n\n");
  }

  // The echomail numbered n from the hub.
  static packet_maker::Message Echo(int n) {
    return packet_maker::HubEcho("RUNS.ECHO", kHub, kUs, n, 50000000);
  }
  // An inbound packet from the hub with the messages, named by `number`.
  void PutPacket(int number, const std::vector<packet_maker::Message>& msgs) {
    char name[16];
    std::snprintf(name, sizeof name, "0000D%03X.PKT", number);
    ASSERT_TRUE(packet_maker::WritePacket((home_ / "in" / name).string(),
                                          packet_maker::MakePacket(kHub, kUs, "GEHEIM", msgs)));
  }
  // The same with `count` echomails numbered from `first`.
  void PutPacket(int first, int count) {
    std::vector<packet_maker::Message> msgs;
    for (int n = first; n < first + count; ++n) msgs.push_back(Echo(n));
    PutPacket(first, msgs);
  }
  // How often each subject occurs in a JAM area of home/jam.
  std::map<std::string, int> InArea(const char* area) {
    return test_support::SubjectCounts('J', Dir("jam") + area);
  }

  // How often each subject occurs in the bundles of the outbound.
  std::map<std::string, int> InBundles() {
    std::map<std::string, int> counts;
    const fs::path unpacked = root_ / "unpacked";
    for (const std::string& name : Files(home_ / "out")) {
      if (!IsArcmailName(name)) continue;
      fs::remove_all(unpacked);
      fs::create_directories(unpacked);
      Shell("unzip -qq -o '" + (home_ / "out" / name).string() + "' -d '" + unpacked.string() + "'");
      for (const std::string& packet : Files(unpacked)) {
        TPktBase pkt;
        pkt.SetPath((unpacked / packet).string());
        if (pkt.Open() != 0) continue;
        TMemMsg msg;
        while (pkt.Found() && pkt.ReadMsgInto(msg) == 0) ++counts[msg.GetSubject()];
      }
    }
    return counts;
  }
};

// A link packet is erased once it is in the bundle; a run in the same second
// must not name its packet alike, or the archiver replaces the earlier one
// in the still open bundle and its messages are gone. The clock stands
// still, so every run falls into the same second however loaded the
// machine is.
TEST_F(HostileRuns, QuickRunsWithinOneSecondLoseNoForwardedEchomail) {
  TAVRIX_REQUIRE_PEER(peer_required::OnPath("faketime"), "faketime");
  FreezeClockAt("2026-03-01 12:00:00");
  constexpr int kRuns = 5, kEach = 2;
  for (int run = 0; run < kRuns; ++run) {
    PutPacket(run * kEach, kEach);
    ASSERT_LT(Cron("txr2", "TOSS ZIP"), 8) << Err() << Log();
  }
  const auto counts = InBundles();
  std::vector<std::string> missing;
  for (int n = 0; n < kRuns * kEach; ++n)
    if (counts.count("Nachricht " + std::to_string(n)) == 0) missing.push_back(std::to_string(n));
  EXPECT_TRUE(missing.empty()) << missing.size() << " of " << kRuns * kEach
                               << " forwarded echomails are in no bundle, first "
                               << (missing.empty() ? "" : missing.front()) << "\n"
                               << Log();
  for (const auto& [subject, count] : counts) EXPECT_EQ(count, 1) << subject;
}

// A packet of one echomail repeated over and over stores it once and keeps
// only a bounded number of its copies in the duplicate area, with one line
// saying how many there were.
TEST_F(HostileRuns, DuplicatesKeptFromOnePacketAreBounded) {
  constexpr int kCopies = 1100;
  PutPacket(1, std::vector<packet_maker::Message>(kCopies, Echo(7)));
  ASSERT_LT(Cron("txr2", "TOSS"), 8) << Err() << Log();
  EXPECT_EQ(InArea("echo"), (std::map<std::string, int>{{"Nachricht 7", 1}})) << Log();
  EXPECT_EQ(InArea("dupes"), (std::map<std::string, int>{{"Nachricht 7", 1000}}));
  EXPECT_EQ(LogMatches("mehr als 1000 Dupes von 2:240/5 in diesem Lauf, die weiteren nicht in der Dupes-Area "
                       "gespeichert").size(),
            1u)
      << Log();
  EXPECT_TRUE(Files(home_ / "in").empty()) << Log();
}

// Two different echomails can share the checksum of the duplicate check
// (a birthday search over MSGIDs finds such a pair). The second of them,
// arriving once the sender's duplicates of the run are past the bound, is
// kept: a checksum alone drops no message. The copies of a real duplicate
// past the bound are still dropped.
TEST_F(HostileRuns, AMessageSharingTheChecksumOfAnEarlierOneIsKeptPastTheBound) {
  const std::string hubMsgid = "2:240/5 ";
  packet_maker::Message first = Echo(1), second = Echo(2);
  std::tie(first.msgid, second.msgid) = dupe_collision::CollidingMsgids(hubMsgid, first.from);
  PutPacket(1, {first});
  ASSERT_LT(Cron("txr2", "TOSS"), 8) << Err() << Log();
  // The next run: an echomail, 1,001 copies of it, then the second of the pair.
  std::vector<packet_maker::Message> flood(1 + 1001, Echo(7));
  flood.push_back(second);
  PutPacket(2, flood);
  ASSERT_LT(Cron("txr2", "TOSS"), 8) << Err() << Log();

  const std::map<std::string, int> echo = InArea("echo"), dupes = InArea("dupes");
  const auto count = [](const std::map<std::string, int>& area, const std::string& subject) {
    const auto it = area.find(subject);
    return it == area.end() ? 0 : it->second;
  };
  EXPECT_EQ(count(echo, "Nachricht 1"), 1);
  EXPECT_EQ(count(echo, "Nachricht 2") + count(dupes, "Nachricht 2"), 1)
      << "the second of the pair (MSGID " << second.msgid << ", sharing the checksum of " << first.msgid
      << ") is in no area of " << Dir("jam") << "\n"
      << Log();
  EXPECT_EQ(count(echo, "Nachricht 7"), 1);
  EXPECT_EQ(count(dupes, "Nachricht 7"), 1000) << "the bound holds for real duplicates";
  EXPECT_TRUE(Files(home_ / "in").empty()) << Log();
}

// The same flood spread over many small packets (as one bundle brings
// them) keeps no more: the bound holds for what a link sends in one run,
// said in one line.
TEST_F(HostileRuns, DuplicatesKeptFromOneLinkInOneRunAreBoundedOverItsPackets) {
  constexpr int kPackets = 4, kCopies = 400;
  for (int packet = 0; packet < kPackets; ++packet)
    PutPacket(packet, std::vector<packet_maker::Message>(kCopies, Echo(7)));
  ASSERT_LT(Cron("txr2", "TOSS"), 8) << Err() << Log();
  EXPECT_EQ(InArea("echo"), (std::map<std::string, int>{{"Nachricht 7", 1}})) << Log();
  EXPECT_EQ(InArea("dupes"), (std::map<std::string, int>{{"Nachricht 7", 1000}}));
  EXPECT_EQ(LogMatches("Dupes von 2:240/5 in diesem Lauf").size(), 1u) << Log();
  EXPECT_TRUE(Files(home_ / "in").empty()) << Log();
}

// txr2 killed right after its archiver made a new bundle, before the flow
// file lists it: the bundle is finished, its packet still waits. The next
// ZIP hands the link one listed bundle holding every message once, and no
// bundle lies in the outbound unlisted.
TEST_F(HostileRuns, BundleOfARunKilledAfterTheArchiverIsNotLeftOutsideTheFlowFile) {
  PutPacket(0, 3);
  // The archiver packs, then kills the run that started it.
  WriteText(home_ / "txrzip.ini",
            "[ZIP]\nEXTRACT=unzip -o -j -qq %a -d %p\n"
            "ADD=sh -c \"zip -j -q %a %f && kill -9 $PPID\"\nLISTSIGN=NOLIST\n");
  ASSERT_EQ(Cron("txr2", "TOSS ZIP"), 128 + 9) << Err() << Log();
  ASSERT_FALSE(fs::exists(home_ / "out" / "00F00006.FLO")) << "the run was not killed before the flow file";
  fs::remove(home_ / "txrzip.ini");
  PutPacket(3, 2);
  ASSERT_LT(Cron("txr2", "TOSS ZIP"), 8) << Err() << Log();

  const std::string flo = ReadText(home_ / "out" / "00F00006.FLO");
  for (const std::string& name : Files(home_ / "out")) {
    if (!IsArcmailName(name)) continue;
    EXPECT_NE(flo.find((home_ / "out" / name).string()), std::string::npos)
        << name << " lies in the outbound outside the flow file:\n" << flo;
  }
  std::map<std::string, int> expected;
  for (int n = 0; n < 5; ++n) expected["Nachricht " + std::to_string(n)] = 1;
  EXPECT_EQ(InBundles(), expected) << Log();
}

}  // namespace
