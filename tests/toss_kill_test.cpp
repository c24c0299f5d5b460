// A toss killed at random moments loses nothing: txr2 tosses a few thousand
// echomails from several packets into JAM areas, is killed with SIGKILL
// again and again, then runs to the end; every message is stored at least
// once and reads back intact.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "shared/msgbase/mem_msg.h"
#include "shared/msgbase/msgbase_factory.h"
#include "tests/support/packet_maker.h"
#include "tests/support/program_home.h"

namespace {

using namespace program_home;

constexpr int kAreas = 3;
constexpr int kPackets = 6;
constexpr int kPerPacket = 500;
constexpr int kKills = 4;

const TNodeAddr kUs{2, 240, 100, 0};
const TNodeAddr kHub{2, 240, 5, 0};

std::string Tag(int area) { return "KILL.ECHO" + std::to_string(area); }

packet_maker::Message Echo(int n) {
  packet_maker::Message m;
  m.area = Tag(n % kAreas);
  m.orig = kHub;
  m.dest = kUs;
  m.subject = "Nachricht " + std::to_string(n);
  m.msgid = "2:240/5 " + std::to_string(30000000 + n);
  for (int line = 0; line < 8; ++line)
    m.body += "Zeile " + std::to_string(line) + " der Nachricht " + std::to_string(n) + "\r";
  m.seenby = {"240/5 100"};
  m.path = {"240/5"};
  return m;
}

class TossKill : public ProgramHome {
 protected:
  TossKill() : ProgramHome("txrkill") {}

  std::string Dir(const char* name) const { return (home_ / name).string() + "/"; }

  pid_t Start() { return Spawn("txr2", "TOSS"); }
};

TEST_F(TossKill, EveryMessageSurvivesKillsAtRandomMoments) {
  for (const char* d : {"in", "work", "out", "netmail", "jam"}) fs::create_directories(home_ / d);
  WriteText(home_ / "txrzip.ini", "; no packers\n");
  WriteText(home_ / "txrlink.ini",
            "[2:240/5]\nsysop=Hans Muster\nuseaka=2:240/100\npktpwd=GEHEIM\nCheckPktPWD=1\n");
  std::string areas;
  for (int a = 0; a < kAreas; ++a)
    areas += "[" + Tag(a) + "]\nPath=" + Dir("jam") + "echo" + std::to_string(a) +
             "\nBasetyp=J\nGroup=A\nTyp=E\nMainaka=2:240/100\nLinkcount=1\nLink=2:240/5\n\n";
  areas += "[DUPES]\nPath=" + Dir("jam") + "dupes\nBasetyp=J\nGroup=A\nTyp=D\n\n";
  WriteText(home_ / "txrarea.ini", areas);
  WriteText(home_ / "tavrix.ini",
            "[TXRAKA]\nMainAka=2:240/100\n[TXRPATH]\nWorkPath=" + Dir("work") + "\nInBound=" +
                Dir("in") + "\nOutBound=" + Dir("out") +
                "\n[TXRLIMITS]\nMinDiskSpace=0\n[TXRFLAGS]\nMultiline=1\nCRCDupeCheck=1\n"
                "[NETMAILFOLDER]\nBaseTyp=N\nPath=" + Dir("netmail") + "\n");
  for (int p = 0; p < kPackets; ++p) {
    std::vector<packet_maker::Message> msgs;
    for (int i = 0; i < kPerPacket; ++i) msgs.push_back(Echo(p * kPerPacket + i));
    char name[16];
    std::snprintf(name, sizeof name, "0000AB%02X.PKT", p);
    ASSERT_TRUE(packet_maker::WritePacket((home_ / "in" / name).string(),
                                          packet_maker::MakePacket(kHub, kUs, "GEHEIM", msgs)));
  }

  // A toss of all packets takes one to two seconds here; the kills fall
  // anywhere in it, from the start-up to the last packet.
  std::mt19937 random(std::random_device{}());
  const auto started = std::chrono::steady_clock::now();
  int kills = 0;
  for (int k = 0; k < kKills && !Files(home_ / "in").empty(); ++k) {
    const pid_t pid = Start();
    ASSERT_GT(pid, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(std::uniform_int_distribution<int>(30, 1200)(random)));
    kill(pid, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    if (!WIFSIGNALED(status)) continue;  // it had ended already
    ++kills;
    // The lock of the killed run is stale: the next run removes it and is
    // refused all the same.
    if (!fs::exists(home_ / "tavrix.bsy")) continue;  // killed before it took the lock
    ASSERT_EQ(waitpid(Start(), &status, 0) > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1, 8);
    EXPECT_FALSE(fs::exists(home_ / "tavrix.bsy"));
  }
  // Then one run tosses the rest.
  int status = 0;
  ASSERT_GT(waitpid(Start(), &status, 0), 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) < 8) << status;
  EXPECT_TRUE(Files(home_ / "in").empty()) << ReadText(root_ / "err.txt");
  EXPECT_FALSE(fs::exists(home_ / "tavrix.bsy"));
  std::printf("%d kills, %.1f s\n", kills,
              std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());

  std::set<std::string> seen;
  for (int a = 0; a <= kAreas; ++a) {
    const std::string path = Dir("jam") + (a < kAreas ? "echo" + std::to_string(a) : "dupes");
    auto base = OpenMsgBase('J', path, 0);
    if (!base) continue;
    TMemMsg msg;
    for (base->SeekMsg(1); base->Found(); base->SeekNext()) {
      ASSERT_EQ(base->ReadMsg(&msg), 0) << path << " " << base->CurrentMsgNum();
      const std::string subject = msg.Header.Subject;
      ASSERT_TRUE(subject.starts_with("Nachricht ")) << path << ": " << subject;
      const int n = std::stoi(subject.substr(10));
      const packet_maker::Message m = Echo(n);
      // A duplicate of a killed run is filed with its area; the text is whole either way.
      if (a < kAreas) {
        EXPECT_EQ(Tag(a), m.area) << subject;
      }
      EXPECT_TRUE(std::string(msg.TextView()).find(m.body) != std::string::npos) << subject;
      seen.insert(subject);
    }
    CloseMsgBase(base);
  }
  std::vector<int> missing;
  for (int n = 0; n < kPackets * kPerPacket; ++n)
    if (!seen.count("Nachricht " + std::to_string(n))) missing.push_back(n);
  EXPECT_TRUE(missing.empty()) << missing.size() << " lost, the first " << missing.front();
}

}  // namespace
