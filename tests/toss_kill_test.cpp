// A toss killed at random moments loses nothing: txr2 tosses a few thousand
// echomails from several packets into JAM areas, is killed with SIGKILL
// again and again, then runs to the end; every message is stored at least
// once and reads back intact. And a kill costs nothing twice: after the
// runs that follow it every echomail is stored once in its area and sent
// once to each link, every netmail stored once.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "shared/engine/toss/batch_commit.h"
#include "shared/msgbase/mem_msg.h"
#include "shared/msgbase/msgbase_factory.h"
#include "shared/msgbase/pkt_base.h"
#include "tests/support/packet_maker.h"
#include "tests/support/peer_required.h"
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
  return packet_maker::HubEcho(Tag(n % kAreas), kHub, kUs, n, 30000000, 8);
}

class TossKill : public ProgramHome {
 protected:
  TossKill() : ProgramHome("txrkill") {}

  std::string Dir(const char* name) const { return (home_ / name).string() + "/"; }

  pid_t Start() { return Spawn("txr2", "TOSS"); }

  std::string AreaPath(int area) const { return Dir("jam") + "echo" + std::to_string(area); }

  // Three areas of the base type `letter` fed by the hub, and DUPES (JAM);
  // the checksum store of the duplicate check as crcCheck says.
  void Configure(char letter = 'J', bool crcCheck = true) {
    for (const char* d : {"in", "work", "out", "netmail", "jam"}) fs::create_directories(home_ / d);
    WriteText(home_ / "txrzip.ini", "; no packers\n");
    WriteText(home_ / "txrlink.ini",
              "[2:240/5]\nsysop=Hans Muster\nuseaka=2:240/100\npktpwd=GEHEIM\nCheckPktPWD=1\n");
    std::string areas;
    for (int a = 0; a < kAreas; ++a)
      areas += "[" + Tag(a) + "]\nPath=" + AreaPath(a) +
               "\nBasetyp=" + letter + "\nGroup=A\nTyp=E\nMainaka=2:240/100\nLinkcount=1\nLink=2:240/5\n\n";
    areas += "[DUPES]\nPath=" + Dir("jam") + "dupes\nBasetyp=J\nGroup=A\nTyp=D\n\n";
    WriteText(home_ / "txrarea.ini", areas);
    WriteText(home_ / "tavrix.ini",
              "[TXRAKA]\nMainAka=2:240/100\n[TXRPATH]\nWorkPath=" + Dir("work") + "\nInBound=" +
                  Dir("in") + "\nOutBound=" + Dir("out") +
                  "\n[TXRLIMITS]\nMinDiskSpace=0\n[TXRFLAGS]\nMultiline=1\nCRCDupeCheck=" +
                  (crcCheck ? "1" : "0") + "\n[NETMAILFOLDER]\nBaseTyp=N\nPath=" + Dir("netmail") + "\n");
  }

  // Packets of messages 0, 1, 2, ... in the inbound.
  void PutPackets(int packets, int perPacket) {
    for (int p = 0; p < packets; ++p) {
      std::vector<packet_maker::Message> msgs;
      for (int i = 0; i < perPacket; ++i) msgs.push_back(Echo(p * perPacket + i));
      char name[24];
      std::snprintf(name, sizeof name, "0000AB%02X.PKT", p);
      ASSERT_TRUE(packet_maker::WritePacket((home_ / "in" / name).string(),
                                            packet_maker::MakePacket(kHub, kUs, "GEHEIM", msgs)));
    }
  }

  // The base of type `letter` at `path`, opened; null when it is not there
  // and need not be. A base that is there (or must be) and does not open
  // fails the test with its status and the files found.
  std::unique_ptr<TMsgBase> OpenStored(const std::string& path, bool required, char letter = 'J') {
    std::unique_ptr<TMsgBase> base = NewMsgBase(StoredBaseType::FromLetter(letter), path);
    if (!required && !base->Exists()) return nullptr;
    if (base->Open() == 0) return base;
    std::string files;
    const fs::path dir = fs::path(path).parent_path();
    const std::string stem = fs::path(path).filename().string() + ".";
    for (const std::string& file : Files(dir))
      if (file.rfind(stem, 0) == 0) files += " " + file + " (" + std::to_string(fs::file_size(dir / file)) + " bytes)";
    ADD_FAILURE() << path << " does not open (status " << base->Status << "); files there:" << files
                  << "\nerr.txt begins: " << Err().substr(0, 300);
    return nullptr;
  }
};

TEST_F(TossKill, EveryMessageSurvivesKillsAtRandomMoments) {
  Configure();
  PutPackets(kPackets, kPerPacket);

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
    const std::string path = a < kAreas ? AreaPath(a) : Dir("jam") + "dupes";
    auto base = OpenStored(path, a < kAreas);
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

// A run killed while it creates an area's base, at each of its files (made
// exact by strace, which kills the run as it opens that file), leaves no
// base that the next runs cannot open: they toss every message into its area.
TEST_F(TossKill, AKillWhileAnAreaIsCreatedLeavesNoBaseThatCannotOpen) {
  TAVRIX_REQUIRE_PEER(peer_required::OnPath("strace"), "strace");
  constexpr int kMessages = 300;
  const std::vector<std::pair<char, const char*>> kills = {
      {'J', ".jhr"}, {'J', ".jdt"}, {'J', ".jdx"}, {'J', ".jlr"}, {'S', ".sqd"}, {'S', ".sqi"}, {'S', ".sql"}};
  for (const auto& [letter, file] : kills) {
    SCOPED_TRACE(std::string("Basetyp=") + letter + ", killed as it opens echo0" + file);
    fs::remove_all(home_);
    Configure(letter);
    PutPackets(1, kMessages);
    const std::vector<std::string> wrapper = {"strace", "-f", "-qq", "-o", "/dev/null", "-e", "trace=openat",
                                              "-e", "inject=openat:signal=SIGKILL", "-P", AreaPath(0) + file};
    int status = 0;
    ASSERT_EQ(waitpid(Spawn("txr2", "TOSS", wrapper), &status, 0) > 0, true);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the kill did not strike: " << status << Err();
    // The first run after is refused for the stale lock; the next tosses.
    for (int run = 0; run < 2; ++run) ASSERT_GT(waitpid(Start(), &status, 0), 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) < 8) << status << Err();

    std::vector<std::set<std::string>> stored(kAreas);
    for (int a = 0; a < kAreas; ++a) {
      auto base = OpenStored(AreaPath(a), true, letter);
      if (!base) continue;
      TMemMsg msg;
      for (base->SeekMsg(1); base->Found(); base->SeekNext())
        if (base->ReadMsg(&msg) == 0) stored[a].insert(msg.Header.Subject);
      CloseMsgBase(base);
    }
    int missing = 0;
    for (int n = 0; n < kMessages; ++n) missing += stored[n % kAreas].count("Nachricht " + std::to_string(n)) ? 0 : 1;
    EXPECT_EQ(missing, 0) << "messages not in their area";
  }
}

// A netmail tossed again after a kill is recognised by its MSGID: whatever
// moment of a toss of netmail and echomail the kill falls on, after the
// runs that follow each netmail is in the netmail folder once, with the
// checksum store of the duplicate check and without.
TEST_F(TossKill, AKillAtAnyMomentLeavesEveryNetmailStoredOnce) {
  constexpr int kMixedPackets = 3, kMixedPerPacket = 400;
  // Every third message a netmail to us.
  const auto message = [](int n) {
    packet_maker::Message m = Echo(n);
    if (n % 3 == 0) m.area.clear();
    return m;
  };
  const auto netmails = [&] {
    std::map<std::string, int> stored;
    auto base = OpenMsgBase(StoredBaseType::FromLetter('N'), Dir("netmail"), 0);
    if (!base) return stored;
    TMemMsg msg;
    for (base->SeekMsg(1); base->Found(); base->SeekNext())
      if (base->ReadMsg(&msg) == 0) ++stored[msg.Header.Subject];
    CloseMsgBase(base);
    return stored;
  };
  for (const bool crcCheck : {true, false}) {
    for (const int storedAtKill : {1, 90, 300}) {
      SCOPED_TRACE(std::string("CRCDupeCheck=") + (crcCheck ? "1" : "0") + ", killed once " +
                   std::to_string(storedAtKill) + " netmails were stored");
      fs::remove_all(home_);
      Configure('J', crcCheck);
      for (int p = 0; p < kMixedPackets; ++p) {
        std::vector<packet_maker::Message> msgs;
        for (int i = 0; i < kMixedPerPacket; ++i) msgs.push_back(message(p * kMixedPerPacket + i));
        ASSERT_TRUE(packet_maker::WritePacket((home_ / "in" / ("0000CD0" + std::to_string(p) + ".PKT")).string(),
                                              packet_maker::MakePacket(kHub, kUs, "GEHEIM", msgs)));
      }
      const pid_t pid = Start();
      ASSERT_GT(pid, 0);
      int status = 0;
      pid_t ended = 0;
      while ((ended = waitpid(pid, &status, WNOHANG)) == 0 &&
             static_cast<int>(Files(home_ / "netmail").size()) < storedAtKill)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      if (ended == 0) {
        kill(pid, SIGKILL);
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
      }
      ASSERT_TRUE(WIFSIGNALED(status)) << "the toss ended before the kill: " << status;
      // The first run after is refused for the stale lock; the next tosses.
      for (int run = 0; run < 2; ++run) ASSERT_GT(waitpid(Start(), &status, 0), 0);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) < 8) << status << Err();
      EXPECT_TRUE(Files(home_ / "in").empty()) << Err();

      const std::map<std::string, int> stored = netmails();
      int missing = 0, twice = 0;
      for (int n = 0; n < kMixedPackets * kMixedPerPacket; n += 3) {
        const auto it = stored.find("Nachricht " + std::to_string(n));
        missing += it == stored.end() ? 1 : 0;
        twice += it != stored.end() && it->second > 1 ? 1 : 0;
      }
      EXPECT_EQ(missing, 0) << "netmails not in " << Dir("netmail");
      EXPECT_EQ(twice, 0) << "netmails stored more than once in " << Dir("netmail");
      EXPECT_FALSE(fs::exists(home_ / "txrtoss.nml")) << "the record of netmails in doubt outlived its packets";
    }
  }
}

// A netmail file is there whole or not at all. Killed at each system call
// that names the third netmail's file (made exact by strace), the toss
// leaves no empty or short message file that the sysop's reader, reading
// the folder before the next run, would take away and read past: the run
// after stores the netmail once and under a number above all the reader
// saw, so it is new to the reader.
TEST_F(TossKill, AKillAsANetmailFileIsWrittenLeavesItWholeOrNewToTheReader) {
  TAVRIX_REQUIRE_PEER(peer_required::OnPath("strace"), "strace");
  constexpr int kMessages = 30;  // every third a netmail to us
  int struck = 0;
  for (const char* call : {"openat", "write", "linkat", "close"}) {
    SCOPED_TRACE(std::string("killed at the first ") + call + " naming 3.msg");
    fs::remove_all(home_);
    Configure('J', true);
    std::vector<packet_maker::Message> msgs;
    for (int n = 0; n < kMessages; ++n) {
      msgs.push_back(Echo(n));
      if (n % 3 == 0) msgs.back().area.clear();
    }
    ASSERT_TRUE(packet_maker::WritePacket((home_ / "in" / "0000EF01.PKT").string(),
                                          packet_maker::MakePacket(kHub, kUs, "GEHEIM", msgs)));
    const std::vector<std::string> wrapper = {"strace", "-f", "-qq", "-o", "/dev/null", "-e",
                                              std::string("trace=") + call, "-e",
                                              std::string("inject=") + call + ":signal=SIGKILL", "-P",
                                              Dir("netmail") + "3.msg"};
    int status = 0;
    ASSERT_GT(waitpid(Spawn("txr2", "TOSS", wrapper), &status, 0), 0);
    if (!WIFSIGNALED(status)) continue;  // the toss makes no such call on the file
    ++struck;

    // The reader reads the folder: every file a whole message.
    std::map<std::string, int> seen, fresh;
    int32_t readUpTo = 0;
    const auto read = [&](std::map<std::string, int>& subjects) {
      auto folder = OpenMsgBase(StoredBaseType::FromLetter('N'), Dir("netmail"), 0);
      if (!folder) return;
      TMemMsg msg;
      for (folder->SeekMsg(readUpTo + 1); folder->Found(); folder->SeekNext()) {
        EXPECT_EQ(folder->ReadMsg(&msg), 0) << Dir("netmail") << folder->CurrentMsgNum() << ".msg is not whole";
        ++subjects[msg.Header.Subject];
        readUpTo = folder->CurrentMsgNum();
      }
      CloseMsgBase(folder);
    };
    read(seen);
    // The first run after is refused for the stale lock; the next tosses.
    for (int run = 0; run < 2; ++run) ASSERT_GT(waitpid(Start(), &status, 0), 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) < 8) << status << Err();
    // What the reader finds new after it.
    read(fresh);
    for (int n = 0; n < kMessages; n += 3) {
      const std::string subject = "Nachricht " + std::to_string(n);
      EXPECT_EQ(seen[subject] + fresh[subject], 1) << subject << ": " << seen[subject] << " read before, "
                                                  << fresh[subject] << " new after in " << Dir("netmail");
    }
  }
  EXPECT_GT(struck, 0) << "no kill struck the netmail's file";
}

// How often each subject is where it is counted: stored, or sent to a link.
using Counts = std::map<std::string, int>;

// The two links that get the echomail, by node number.
constexpr int kLinkA = 6, kLinkB = 7;

// Killed at two dozen moments, as cron starts it again and again, the
// toss of echomail and netmail in packets small and big stores each message
// once and sends each echomail once to each link: the run after a kill
// cuts what the unfinished batches added to the links' packets and finds
// what they stored, bad and duplicate echomail in their areas too (but for
// the seldom kill between a batch's sync and its packets' erasure). The
// links' packets are taken away, as a mailer takes what a run packed, only
// after a run that ended.
TEST_F(TossKill, EachKillLeavesEveryMessageStoredAndSentOnce) {
  for (const char* d : {"in", "work", "netmail", "jam"}) fs::create_directories(home_ / d);
  const fs::path out = root_ / "out", sent = root_ / "sent";
  fs::create_directories(out);
  fs::create_directories(sent);
  WriteText(home_ / "txrzip.ini", "; no packers\n");
  WriteText(home_ / "txrlink.ini",
            "[2:240/5]\nsysop=Hans Muster\nuseaka=2:240/100\npktpwd=GEHEIM\nCheckPktPWD=1\n"
            "[2:240/6]\nsysop=Eva Empfang\nuseaka=2:240/100\n[2:240/7]\nsysop=Otto Empfang\nuseaka=2:240/100\n");
  std::string areas;
  for (int a = 0; a < 2; ++a)
    areas += "[" + Tag(a) + "]\nPath=" + Dir("jam") + "echo" + std::to_string(a) +
             "\nBasetyp=J\nGroup=A\nTyp=E\nMainaka=2:240/100\nLinkcount=3\nLink=2:240/5\nLink=2:240/6\n"
             "Link=2:240/7\n\n";
  areas += "[DUPES]\nPath=" + Dir("jam") + "dupes\nBasetyp=J\nGroup=A\nTyp=D\n\n";
  areas += "[BAD]\nPath=" + Dir("jam") + "bad\nBasetyp=J\nGroup=A\nTyp=B\n\n";
  WriteText(home_ / "txrarea.ini", areas);
  WriteText(home_ / "tavrix.ini",
            "[TXRAKA]\nMainAka=2:240/100\n[TXRPATH]\nWorkPath=" + Dir("work") + "\nInBound=" + Dir("in") +
                "\nOutBound=" + out.string() + "/\n[TXRLIMITS]\nMinDiskSpace=0\n[TXRFLAGS]\nCRCDupeCheck=1\n"
                "[NETMAILFOLDER]\nBaseTyp=N\nPath=" + Dir("netmail") + "\n");

  // Every 16th message a netmail to us, one in 16 for an area we do not
  // have (bad), one in 16 the message before it again (a duplicate); the
  // rest echomail of two areas.
  int next = 0;
  enum class Kind { Netmail, Bad, Dupe, Echo };
  const auto kindOf = [](int n) {
    switch (n % 16) {
      case 0: return Kind::Netmail;
      case 8: return Kind::Bad;
      case 12: return Kind::Dupe;
      default: return Kind::Echo;
    }
  };
  const auto message = [&](int n) {
    if (kindOf(n) == Kind::Dupe) --n;
    packet_maker::Message m = Echo(n);
    m.area = kindOf(n) == Kind::Netmail ? "" : kindOf(n) == Kind::Bad ? "UNBEKANNT" : Tag(n % 2);
    return m;
  };
  // One packet of 1,500 messages among packets of 200, 60 and 300.
  const auto fill = [&] {
    for (const int size : {200, 1500, 60, 300}) {
      std::vector<packet_maker::Message> msgs;
      for (int i = 0; i < size; ++i) msgs.push_back(message(next++));
      char name[16];
      std::snprintf(name, sizeof name, "%08X.PKT", next);
      ASSERT_TRUE(packet_maker::WritePacket((home_ / "in" / name).string(),
                                            packet_maker::MakePacket(kHub, kUs, "GEHEIM", msgs)));
    }
  };
  const std::vector<std::pair<char, std::string>> bases = {{'J', Dir("jam") + "echo0"}, {'J', Dir("jam") + "echo1"},
                                                            {'N', Dir("netmail")},      {'J', Dir("jam") + "bad"},
                                                            {'J', Dir("jam") + "dupes"}};
  const auto stored = [&] {
    Counts counts;
    for (const auto& [type, path] : bases) {
      auto base = OpenMsgBase(StoredBaseType::FromLetter(type), path, 0);
      if (!base) continue;
      TMemMsg msg;
      for (base->SeekMsg(1); base->Found(); base->SeekNext())
        if (base->ReadMsg(&msg) == 0) ++counts[path + ": " + msg.Header.Subject];
      CloseMsgBase(base);
    }
    return counts;
  };
  std::map<int, Counts> sentTo;
  int taken = 0;
  const auto collect = [&] {
    for (const std::string& name : Files(out)) {
      const fs::path moved = sent / (std::to_string(taken++) + ".PKT");
      fs::rename(out / name, moved);
      TPktBase pkt;
      pkt.SetPath(moved.string());
      if (pkt.Open() != 0) continue;
      TNodeAddr dest{};
      pkt.GetDest(dest);
      TMemMsg msg;
      while (pkt.Found() && pkt.ReadMsgInto(msg) == 0) ++sentTo[dest.Node][msg.GetSubject()];
    }
  };

  std::mt19937 random(std::random_device{}());
  const auto started = std::chrono::steady_clock::now();
  int kills = 0;
  while (kills < 24) {
    if (Files(home_ / "in").empty()) fill();
    // Killed once it stored a random number of echomails (each adds 8 bytes
    // to its area's JAM index), from none to more than a batch: the kills
    // fall anywhere in the toss, however fast this machine is.
    const auto indexed = [&] {
      uintmax_t bytes = 0;
      for (const char* index : {"echo0.jdx", "echo1.jdx"})
        if (fs::exists(home_ / "jam" / index)) bytes += fs::file_size(home_ / "jam" / index);
      return static_cast<int>(bytes / 8);
    };
    const int target = indexed() + std::uniform_int_distribution<int>(0, 1300)(random);
    const pid_t pid = Start();
    ASSERT_GT(pid, 0);
    int status = 0;
    pid_t ended = 0;
    while ((ended = waitpid(pid, &status, WNOHANG)) == 0 && indexed() < target)
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    if (ended == 0) {
      kill(pid, SIGKILL);
      ASSERT_EQ(waitpid(pid, &status, 0), pid);
    }
    kills += WIFSIGNALED(status);
    // A run refused for the lock a killed one left has not settled it yet.
    if (WIFEXITED(status) && WEXITSTATUS(status) < 8) collect();
  }
  // Then a run tosses the rest; the links have no packer, so their packets
  // stay in the outbound for a ZIP run.
  int status = 0;
  ASSERT_GT(waitpid(Spawn("txr2", "TOSS -NoZip"), &status, 0), 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) < 8) << status << Err();
  EXPECT_TRUE(Files(home_ / "in").empty()) << Err();
  collect();
  const Counts storedAll = stored();
  // Tossed again after such a kill (below), a grown batch's echomail counts
  // among the sender's duplicates of the run; past the bound the duplicate
  // area keeps of a sender, the run keeps none of the rest, and says so.
  // Those are copies of messages stored and sent, which stay counted.
  const bool dupeBoundPassed =
      ReadText(home_ / "TAVRIX.LOG").find("die weiteren nicht in der Dupes-Area gespeichert") != std::string::npos;
  std::vector<int> missing;
  std::map<std::string, std::vector<int>> twice;
  for (int n = 0; n < next; ++n) {
    const Kind kind = kindOf(n);
    // A duplicate bears the subject of the message before it.
    const std::string s = "Nachricht " + std::to_string(kind == Kind::Dupe ? n - 1 : n);
    const std::string base = kind == Kind::Netmail ? Dir("netmail")
                             : kind == Kind::Bad   ? Dir("jam") + "bad"
                             : kind == Kind::Dupe  ? Dir("jam") + "dupes"
                                                   : Dir("jam") + "echo" + std::to_string(n % 2);
    const auto it = storedAll.find(base + ": " + s);
    const int copies = it == storedAll.end() ? 0 : it->second;
    if (copies == 0 && !(kind == Kind::Dupe && dupeBoundPassed)) missing.push_back(n);
    if (copies > 1) twice[base].push_back(n);
    if (kind != Kind::Echo) continue;
    for (const int link : {kLinkA, kLinkB}) {
      const int sends = sentTo[link].count(s) ? sentTo[link][s] : 0;
      if (sends == 0) missing.push_back(n);
      if (sends > 1) twice["2:240/" + std::to_string(link)].push_back(n);
    }
  }
  // What was lost, and of which kind, tells which step lost it.
  std::string lost;
  for (std::size_t i = 0; i < missing.size() && i < 24; ++i) {
    const Kind kind = kindOf(missing[i]);
    lost += " " + std::to_string(missing[i]) +
            (kind == Kind::Netmail ? "n" : kind == Kind::Bad ? "b" : kind == Kind::Dupe ? "d" : "e");
  }
  EXPECT_TRUE(missing.empty()) << missing.size() << " lost (stored or sent):" << lost;
  // A kill after a batch reached the disk and before its packets were
  // erased has them tossed again: its messages are then duplicates, filed
  // again in the duplicate area, its bad echomail again in the bad area. A
  // kill lands there seldom; two batches of bad or duplicate echomail (one
  // in 16 of a grown batch each) bound it.
  const size_t refiledBound = 2 * TBatchCommit::kGrowWhileSyncing * TBatchCommit::kCommitMessages / 16;
  for (const auto& [where, numbers] : twice) {
    const bool refiled = where == Dir("jam") + "bad" || where == Dir("jam") + "dupes";
    if (!refiled || numbers.size() > refiledBound)
      ADD_FAILURE() << numbers.size() << " messages twice in " << where << ", the first " << numbers.front();
  }
  std::printf("%d kills over %d messages in %.1f s%s\n", kills, next,
              std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count(),
              dupeBoundPassed ? ", a run passed the bound of duplicates kept" : "");
}

}  // namespace
