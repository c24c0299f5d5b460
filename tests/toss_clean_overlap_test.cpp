// The toss and the cleaner at the same time lose nothing: without Multiline
// (no run lock keeps them apart), txr2 TOSS and txrcln2 PACKALL are started
// together again and again on JAM, Squish and Hudson areas, the cleaner
// rebuilding every base it purges while the toss appends to it. Every new
// message must be in its area exactly once at the end; only the old ones
// the cleaner purges by age may go.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "shared/msgbase/mem_msg.h"
#include "shared/msgbase/msgbase_factory.h"
#include "support/znlib/zndate.h"
#include "tests/support/packet_maker.h"
#include "tests/support/program_home.h"

namespace {

using namespace program_home;

constexpr int kRounds = 24;
constexpr int kNewPerArea = 30;
constexpr int kOldPerArea = 10;

const TNodeAddr kUs{2, 240, 100, 0};
const TNodeAddr kHub{2, 240, 5, 0};

struct OverlapArea {
  const char* tag;
  char type;
  const char* path;  // below the home; empty: the Hudson base
  uint16_t board;
};
const OverlapArea kAreas[] = {
    {"OVL.JAM", 'J', "jam/echo", 0},
    {"OVL.SQUISH", 'S', "sq/echo", 0},
    {"OVL.HUDSON", 'H', "", 1},
};

// A packet date string for a day `daysAgo` before today.
std::string PacketDate(int daysAgo) {
  static const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                  "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  int16_t d, m, y;
  zndate::DATETODMY(zndate::TODAY() - daysAgo, d, m, y);
  char text[24];
  std::snprintf(text, sizeof text, "%02d %s %02d  12:00:00", d, kMonths[m - 1], y % 100);
  return text;
}

class TossCleanOverlap : public ProgramHome {
 protected:
  TossCleanOverlap() : ProgramHome("txrovl") {}

  std::string Dir(const char* name) const { return (home_ / name).string() + "/"; }
  std::string BasePath(const OverlapArea& a) const {
    return *a.path ? (home_ / a.path).string() : Dir("hmb");
  }

  void MakeHome() {
    for (const char* d : {"in", "work", "out", "netmail", "jam", "sq", "hmb"})
      fs::create_directories(home_ / d);
    WriteText(home_ / "txrzip.ini", "; no packers\n");
    WriteText(home_ / "txrlink.ini", "[2:240/5]\nsysop=Hans Muster\nuseaka=2:240/100\n");
    std::string areas;
    for (const OverlapArea& a : kAreas)
      areas += std::string("[") + a.tag + "]\nNr=" + std::to_string(a.board) + "\nPath=" +
               (*a.path ? BasePath(a) : "") + "\nBasetyp=" + a.type +
               "\nGroup=A\nTyp=E\nMainaka=2:240/100\nDaysOld=30\nLinkcount=1\nLink=2:240/5\n\n";
    WriteText(home_ / "txrarea.ini", areas);
    // No Multiline: nothing but the bases' own locks keeps the two programs apart.
    WriteText(home_ / "tavrix.ini",
              "[TXRAKA]\nMainAka=2:240/100\n[TXRPATH]\nWorkPath=" + Dir("work") + "\nInBound=" +
                  Dir("in") + "\nOutBound=" + Dir("out") + "\nHMBPath=" + Dir("hmb") +
                  "\n[TXRLIMITS]\nMinDiskSpace=0\n[TXRFLAGS]\nCRCDupeCheck=1\n"
                  "[NETMAILFOLDER]\nBaseTyp=N\nPath=" + Dir("netmail") + "\n");
    for (const OverlapArea& a : kAreas) {
      auto base = OpenOrCreateMsgBase(StoredBaseType::FromLetter(a.type), BasePath(a), a.board);
      ASSERT_NE(base, nullptr) << BasePath(a);
      CloseMsgBase(base);
    }
  }

  // One packet of a round: per area new messages of today and old ones the
  // cleaner's age limit purges.
  void WriteRound(int round) {
    std::vector<packet_maker::Message> msgs;
    for (const OverlapArea& a : kAreas) {
      for (int i = 0; i < kNewPerArea + kOldPerArea; ++i) {
        const bool old = i % 4 == 3;
        packet_maker::Message m;
        m.area = a.tag;
        m.orig = kHub;
        m.dest = kUs;
        m.date = PacketDate(old ? 400 : 0);
        const std::string id = std::to_string(round) + "-" + std::to_string(i);
        m.subject = (old ? "Alt " : "Neu ") + id;
        m.msgid = "2:240/5 " + std::to_string(10000 * round + i) + std::string(a.tag).substr(4, 1);
        m.body = "Text " + id;
        m.seenby = {"240/5 100"};
        m.path = {"240/5"};
        if (!old) expected_[a.tag][m.subject] = 0;
        msgs.push_back(m);
      }
    }
    char name[16];
    std::snprintf(name, sizeof name, "0000%04X.PKT", round);
    ASSERT_TRUE(packet_maker::WritePacket((home_ / "in" / name).string(),
                                          packet_maker::MakePacket(kHub, kUs, "", msgs)));
  }

  // Each new message's count in its area after the runs.
  void CountStored() {
    for (const OverlapArea& a : kAreas) {
      auto base = OpenMsgBase(StoredBaseType::FromLetter(a.type), BasePath(a), a.board);
      ASSERT_NE(base, nullptr) << BasePath(a);
      TMemMsg msg;
      for (base->SeekMsg(1); base->Found(); base->SeekNext()) {
        ASSERT_EQ(base->ReadMsg(&msg), 0) << BasePath(a) << " " << base->CurrentMsgNum();
        if (msg.TestAttr(MsgAttr::Deleted)) continue;
        auto it = expected_[a.tag].find(msg.Header.Subject);
        if (it != expected_[a.tag].end()) ++it->second;
      }
      CloseMsgBase(base);
    }
  }

  int Wait(pid_t pid) {
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

  std::map<std::string, std::map<std::string, int>> expected_;
};

TEST_F(TossCleanOverlap, NothingIsLostWhenThePackRebuildsABaseTheTossWritesTo) {
  MakeHome();
  std::mt19937 random(std::random_device{}());
  for (int round = 0; round < kRounds; ++round) {
    WriteRound(round);
    // Either may start first, up to a few tenths of a second apart.
    const int delay = std::uniform_int_distribution<int>(-150, 150)(random);
    pid_t cleaner = 0, toss = 0;
    if (delay < 0) cleaner = Spawn("txrcln2", "PACKALL");
    std::this_thread::sleep_for(std::chrono::milliseconds(delay < 0 ? -delay : 0));
    toss = Spawn("txr2", "TOSS");
    std::this_thread::sleep_for(std::chrono::milliseconds(delay > 0 ? delay : 0));
    if (delay >= 0) cleaner = Spawn("txrcln2", "PACKALL");
    EXPECT_LT(Wait(toss), 8) << "round " << round << ": " << Err();
    EXPECT_LT(Wait(cleaner), 8) << "round " << round << ": " << Err();
  }
  // The next cron runs store what a run set aside for a locked base.
  EXPECT_LT(Cron("txr2", "TOSS TOSSII"), 8) << Err();
  EXPECT_TRUE(Files(home_ / "in").empty()) << "packets left in " << (home_ / "in");
  CountStored();
  for (const auto& [tag, subjects] : expected_) {
    int lost = 0, twice = 0;
    std::string first;
    for (const auto& [subject, count] : subjects) {
      if (count == 0 && first.empty()) first = subject;
      lost += count == 0;
      twice += count > 1;
    }
    EXPECT_EQ(lost, 0) << tag << ": " << lost << " of " << subjects.size()
                       << " new messages lost, the first \"" << first << "\"; see " << home_;
    EXPECT_EQ(twice, 0) << tag << ": " << twice << " stored twice";
  }
}

}  // namespace
