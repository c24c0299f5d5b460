// The toss in a hostile or unlucky environment, with the built txr2: an
// outbound or a home that fills up (small tmpfs mounts, so these run as root
// only, as in CI), a run killed or told to stop in the middle, packets that
// are no packets. Whatever happens, every message ends up stored and
// forwarded once, or stays in a packet that is set aside for the next run.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "shared/msgbase/mem_msg.h"
#include "shared/msgbase/msgbase_factory.h"
#include "shared/msgbase/pkt_base.h"
#include "support/txrlib/dupe_file.h"
#include "support/txrlib/dupe_journal.h"
#include "support/txrlib/dupe_store.h"
#include "support/txrlib/txrcrc.h"
#include "support/znlib/strcrc.h"
#include "support/znlib/zndate.h"
#include "tests/support/dupe_file_crcs.h"
#include "tests/support/packet_maker.h"
#include "tests/support/subject_counts.h"
#include "tests/support/peer_required.h"
#include "tests/support/program_home.h"

namespace {

using namespace program_home;

const TNodeAddr kUs{2, 240, 100, 0};
const TNodeAddr kHub{2, 240, 5, 0};

packet_maker::Message Echo(int n, int lines = 8) {
  return packet_maker::HubEcho("HART.ECHO", kHub, kUs, n, 40000000, lines);
}

// A netmail from the hub to us, numbered apart from the echomail.
packet_maker::Message Netmail(int n) {
  packet_maker::Message m = Echo(n);
  m.area.clear();
  m.subject = "Netmail " + std::to_string(n);
  m.msgid = "2:240/5 " + std::to_string(50000000 + n);
  m.seenby.clear();
  m.path.clear();
  return m;
}

// How often each subject occurs.
using Counts = std::map<std::string, int>;

class TossHardship : public ProgramHome {
 protected:
  TossHardship() : ProgramHome("txrhard") {}

  void TearDown() override {
    for (auto it = mounts_.rbegin(); it != mounts_.rend(); ++it) umount2(it->c_str(), MNT_DETACH);
    ProgramHome::TearDown();
  }

  std::string Dir(const fs::path& dir) const { return dir.string() + "/"; }

  // A tmpfs of `kb` kilobytes on dir; false (the test skips) without root.
  bool MountSmall(const fs::path& dir, int kb) {
    fs::create_directories(dir);
    if (geteuid() != 0) return false;
    // A tmpfs is world-writable by default, a home the programs refuse.
    const std::string options = "size=" + std::to_string(kb) + "k,mode=0755";
    if (mount("tmpfs", dir.c_str(), "tmpfs", 0, options.c_str()) != 0) return false;
    mounts_.push_back(dir.string());
    return true;
  }
  // Fills the file system of `file` with it until `kb` kilobytes are left.
  void FillUpTo(const fs::path& file, int kb) {
    struct statvfs fsInfo {};
    ASSERT_EQ(statvfs(file.parent_path().c_str(), &fsInfo), 0);
    const uint64_t free = static_cast<uint64_t>(fsInfo.f_bavail) * fsInfo.f_frsize;
    const uint64_t keep = static_cast<uint64_t>(kb) * 1024;
    WriteText(file, std::string(free > keep ? free - keep : 0, '\0'));
  }
  void Resize(const fs::path& dir, int kb) {
    const std::string options = "size=" + std::to_string(kb) + "k,mode=0755";
    ASSERT_EQ(mount("tmpfs", dir.c_str(), "tmpfs", MS_REMOUNT, options.c_str()), 0);
  }

  // The hub 2:240/5 sends, 2:240/6 takes the echo too; the area lives in
  // home/jam, forwarded packets go to outbound, the duplicate check is on.
  void Configure(const fs::path& outbound, const std::string& flags = "CRCDupeCheck=1\n") {
    for (const char* d : {"in", "unsec", "work", "netmail", "jam"}) fs::create_directories(home_ / d);
    fs::create_directories(outbound);
    WriteText(home_ / "txrzip.ini", "; no packers\n");
    WriteText(home_ / "txrlink.ini",
              "[2:240/5]\nsysop=Hans Muster\nuseaka=2:240/100\npktpwd=GEHEIM\nCheckPktPWD=1\n"
              "[2:240/6]\nsysop=Eva Empfang\nuseaka=2:240/100\n");
    WriteText(home_ / "txrarea.ini",
              "[HART.ECHO]\nPath=" + Dir(home_ / "jam") + "echo\nBasetyp=J\nGroup=A\nTyp=E\n"
              "Mainaka=2:240/100\nLinkcount=2\nLink=2:240/5\nLink=2:240/6\n\n"
              "[DUPES]\nPath=" + Dir(home_ / "jam") + "dupes\nBasetyp=J\nGroup=A\nTyp=D\n\n"
              "[BAD]\nPath=" + Dir(home_ / "jam") + "bad\nBasetyp=J\nGroup=A\nTyp=B\n\n");
    WriteText(home_ / "tavrix.ini",
              "[TXRAKA]\nMainAka=2:240/100\n[TXRPATH]\nWorkPath=" + Dir(home_ / "work") + "\nInBound=" +
                  Dir(home_ / "in") + "\nUnSecInBound=" + Dir(home_ / "unsec") + "\nOutBound=" +
                  Dir(outbound) + "\n[TXRLIMITS]\nMinDiskSpace=0\n[TXRFLAGS]\n" + flags +
                  "[NETMAILFOLDER]\nBaseTyp=N\nPath=" + Dir(home_ / "netmail") + "\n");
  }

  // `packets` packets of `each` echomails, numbered from 0.
  void PutPackets(int packets, int each, int lines = 8) {
    for (int p = 0; p < packets; ++p) {
      std::vector<packet_maker::Message> msgs;
      for (int i = 0; i < each; ++i) msgs.push_back(Echo(p * each + i, lines));
      char name[24];  // room for %03X of any int
      std::snprintf(name, sizeof name, "0000C%03X.PKT", p);
      ASSERT_TRUE(packet_maker::WritePacket((home_ / "in" / name).string(),
                                            packet_maker::MakePacket(kHub, kUs, "GEHEIM", msgs)));
    }
  }

  // `packets` packets of `each` echomails and netmails in turn, numbered
  // from 0 each.
  void PutMixedPackets(int packets, int each) {
    for (int p = 0; p < packets; ++p) {
      std::vector<packet_maker::Message> msgs;
      for (int i = 0; i < each; ++i)
        msgs.push_back(i % 2 == 0 ? Echo(p * each + i) : Netmail(p * each + i));
      char name[24];
      std::snprintf(name, sizeof name, "0000E%03X.PKT", p);
      ASSERT_TRUE(packet_maker::WritePacket((home_ / "in" / name).string(),
                                            packet_maker::MakePacket(kHub, kUs, "GEHEIM", msgs)));
    }
  }
  Counts InNetmailFolder() { return test_support::SubjectCounts('N', Dir(home_ / "netmail")); }
  // What the sysop does with packets set aside once the fault is gone.
  void PutBack() {
    for (const std::string& name : Files(home_ / "in"))
      if (name.ends_with(".BAD"))
        fs::rename(home_ / "in" / name, home_ / "in" / (name.substr(0, name.size() - 4) + ".PKT"));
  }

  // The subjects in the packets of a directory with the extension (any case).
  Counts InPackets(const fs::path& dir, const std::string& ext, TNodeAddr* dest = nullptr) {
    Counts counts;
    for (const std::string& name : Files(dir)) {
      if (name.size() < 4 || znstring_upper(name.substr(name.size() - 4)) != "." + ext) continue;
      TPktBase pkt;
      pkt.SetPath((dir / name).string());
      if (pkt.Open() != 0) continue;
      TMemMsg msg;
      while (pkt.Found() && pkt.ReadMsgInto(msg) == 0) {
        ++counts[msg.GetSubject()];
        if (dest) *dest = msg.Header.DestAddr;
      }
    }
    return counts;
  }
  // Per receiving link (by node), how often each subject is in the packets of dir.
  std::map<int, Counts> InPacketsPerLink(const fs::path& dir) {
    std::map<int, Counts> counts;
    for (const std::string& name : Files(dir)) {
      TPktBase pkt;
      pkt.SetPath((dir / name).string());
      if (pkt.Open() != 0) continue;
      TNodeAddr dest{};
      pkt.GetDest(dest);
      TMemMsg msg;
      while (pkt.Found() && pkt.ReadMsgInto(msg) == 0) ++counts[dest.Node][msg.GetSubject()];
    }
    return counts;
  }
  // A third link, 2:240/7, takes the echo too.
  void AddSecondReceiver() {
    WriteText(home_ / "txrlink.ini", ReadText(home_ / "txrlink.ini") + "[2:240/7]\nsysop=Otto Empfang\nuseaka=2:240/100\n");
    std::string areas = ReadText(home_ / "txrarea.ini");
    const std::string links = "Linkcount=2\nLink=2:240/5\nLink=2:240/6\n";
    areas.replace(areas.find(links), links.size(), "Linkcount=3\nLink=2:240/5\nLink=2:240/6\nLink=2:240/7\n");
    WriteText(home_ / "txrarea.ini", areas);
  }
  // Each of the first `count` messages of PutMixedPackets (the odd ones
  // netmail) is stored once, and each echomail is in out's packets once;
  // how many were stored twice and forwarded twice.
  std::pair<int, int> ExpectEachStoredAndForwardedOnce(const fs::path& out, int count) {
    const Counts echo = InArea("echo"), netmail = InNetmailFolder(), forwarded = InPackets(out, "PKT");
    int storedTwice = 0, sentTwice = 0;
    for (int n = 0; n < count; ++n) {
      const bool isNetmail = n % 2 == 1;
      const std::string s = (isNetmail ? "Netmail " : "Nachricht ") + std::to_string(n);
      const Counts& stored = isNetmail ? netmail : echo;
      const int times = stored.count(s) ? stored.at(s) : 0;
      EXPECT_EQ(times, 1) << s << " stored";
      storedTwice += times > 1;
      if (!isNetmail) {
        const int sent = forwarded.count(s) ? forwarded.at(s) : 0;
        EXPECT_EQ(sent, 1) << s << " forwarded";
        sentTwice += sent > 1;
      }
    }
    return {storedTwice, sentTwice};
  }

  Counts InArea(const char* area, TNodeAddr* dest = nullptr) {
    Counts counts;
    auto base = OpenMsgBase(MsgBaseType::Jam, Dir(home_ / "jam") + area, 0);
    if (!base) return counts;
    TMemMsg msg;
    for (base->SeekMsg(1); base->Found(); base->SeekNext()) {
      if (base->ReadMsg(&msg) != 0) continue;
      ++counts[msg.GetSubject()];
      if (dest) *dest = msg.Header.DestAddr;
    }
    CloseMsgBase(base);
    return counts;
  }
  static std::string znstring_upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
  }
  static int Total(const Counts& c) {
    int n = 0;
    for (const auto& [subject, count] : c) n += count;
    return n;
  }
  int Exported() const {
    const auto lines = LogMatches("STATISTIK > imported");
    if (lines.empty()) return -1;
    const size_t at = lines.back().find("exported ");
    return std::stoi(lines.back().substr(at + 9));
  }

  pid_t Start() { return Spawn("txr2", "TOSS"); }

  // A new home, configured, with `packets` packets of `each` echomails in
  // its inbound: each case of a table starts from it.
  void StartAfresh(int packets, int each) {
    fs::remove_all(home_);
    fs::create_directories(home_);
    Configure(root_ / "out");
    PutPackets(packets, each);
  }

  // A toss under strace, which does `strike` (kill or fail) at the system
  // call `call`: only where it names the file `only` when one is given,
  // else at the first of them.
  pid_t StartStruck(const std::string& call, const std::string& strike, const std::string& only) {
    std::vector<std::string> wrapper = {"strace", "-f", "-qq", "-o", "/dev/null",
                                        "-e", "trace=" + call, "-e", "inject=" + call + ":" + strike};
    // Without a file to watch for, only the struck call stops the run.
    if (only.empty()) wrapper.push_back("--seccomp-bpf");
    else wrapper.insert(wrapper.end(), {"-P", only});
    return Spawn("txr2", "TOSS", wrapper);
  }

  // The next run tosses what was left; every one of the first `count`
  // messages must then be in the area. How many of them it holds twice, or
  // -1 when one is lost.
  int TossTheRestAndCountTwice(int count) {
    fs::remove(home_ / "tavrix.bsy");
    EXPECT_EQ(Txr2("TOSS -NoZip") & 8, 0) << Err();
    EXPECT_TRUE(Files(home_ / "in").empty()) << Log();
    const Counts stored = InArea("echo");
    int twice = 0;
    for (int n = 0; n < count; ++n) {
      const std::string subject = "Nachricht " + std::to_string(n);
      if (!stored.count(subject)) {
        ADD_FAILURE() << subject << " lost";
        return -1;
      }
      if (stored.at(subject) > 1) ++twice;
    }
    return twice;
  }

  // The subjects of the messages whose checksums the store's file holds;
  // numbers beyond `count` messages are not looked for.
  Counts InStore(int count) {
    std::map<int32_t, std::string> subjectOf;
    for (int n = 0; n < count; ++n) {
      const packet_maker::Message m = Echo(n);
      subjectOf[znstring::STRCRC(m.msgid + m.from)] = m.subject;
    }
    Counts counts;
    for (int32_t crc : testfiles::StoredCrcs((home_ / "txrdupe.txr").string(), "HART.ECHO")) ++counts[subjectOf[crc]];
    return counts;
  }

  std::vector<std::string> mounts_;
};

#define NEED_ROOT(mounted) \
  if (!(mounted)) GTEST_SKIP() << "needs root for a small tmpfs (CI runs as root)"

// A full outbound: the forwards its link packets could not take wait in the
// work path's held folder, one packet per link as it would have gone out;
// the statistics count what is in the outbound, not what was tried. Every
// message is stored once, netmail too, and nothing is kept in the inbound
// to be stored again. The next toss, once there is room, puts the held
// packets into the outbound: each link has every message once.
TEST_F(TossHardship, FullOutboundHoldsTheForwardsAndStoresEachMessageOnce) {
  const fs::path out = root_ / "out";
  NEED_ROOT(MountSmall(out, 48));
  Configure(out);
  // A second receiver: the two link packets fill the outbound at different messages.
  AddSecondReceiver();
  constexpr int kPackets = 8, kEach = 40;
  PutMixedPackets(kPackets, kEach);
  const fs::path held = home_ / "work" / "held";
  const auto perLink = [&](const fs::path& dir) { return InPacketsPerLink(dir); };
  const auto storedOnce = [&] {
    const Counts echo = InArea("echo"), netmail = InNetmailFolder();
    for (int n = 0; n < kPackets * kEach; ++n) {
      const bool isNetmail = n % 2 == 1;
      const std::string s = (isNetmail ? "Netmail " : "Nachricht ") + std::to_string(n);
      const Counts& stored = isNetmail ? netmail : echo;
      EXPECT_EQ(stored.count(s) ? stored.at(s) : 0, 1) << s << " stored";
    }
  };

  Txr2("TOSS");
  EXPECT_TRUE(Files(home_ / "in").empty()) << "nothing is to be stored again\n" << Log();
  storedOnce();
  std::map<int, Counts> forwarded = perLink(out), waiting = perLink(held);
  ASSERT_FALSE(waiting.empty()) << "the outbound did not fill up\n" << Log();
  for (const int node : {6, 7})
    for (int n = 0; n < kPackets * kEach; n += 2) {
      const std::string s = "Nachricht " + std::to_string(n);
      // Forwarded, or held for the link: one of them, once.
      EXPECT_EQ(forwarded[node][s] + waiting[node][s], 1) << s << " for 2:240/" << node;
    }
  EXPECT_EQ(Exported(), Total(forwarded[6]) + Total(forwarded[7])) << Log();
  const auto errors = LogMatches("fehlgeschlagen, Platz im Outbound schaffen");
  ASSERT_FALSE(errors.empty()) << Log();
  EXPECT_TRUE(Has(errors[0], out.string())) << errors[0];
  EXPECT_FALSE(LogMatches("bis im Outbound Platz ist").empty()) << Log();
  // The area's copy keeps its own destination, not the link's.
  TNodeAddr storedTo{};
  InArea("echo", &storedTo);
  EXPECT_EQ(storedTo, kUs);
  for (const std::string& name : Files(out)) {
    const std::string data = ReadText(out / name);
    ASSERT_GE(data.size(), 60u) << name;
    EXPECT_EQ(data.substr(data.size() - 2), std::string(2, '\0')) << name << " has no end";
  }

  Resize(out, 64 * 1024);
  Txr2("TOSS");
  EXPECT_TRUE(Files(held).empty()) << Log();
  storedOnce();
  forwarded = perLink(out);
  for (const int node : {6, 7})
    for (int n = 0; n < kPackets * kEach; n += 2) {
      const std::string s = "Nachricht " + std::to_string(n);
      EXPECT_EQ(forwarded[node][s], 1) << s << " forwarded to 2:240/" << node;
    }
}

// A full home: the messages that could not be stored stay in their packets;
// once there is room and the sysop puts them back, every message is stored
// once and forwarded once.
TEST_F(TossHardship, FullHomeThenRoomStoresAndForwardsEveryMessageOnce) {
  NEED_ROOT(MountSmall(home_, 700));
  const fs::path out = root_ / "out";
  Configure(out);
  PutPackets(10, 40, 30);
  Txr2("TOSS");
  ASSERT_FALSE(InPackets(home_ / "in", "BAD").empty()) << "the home did not fill up\n" << Log();

  Resize(home_, 64 * 1024);
  for (const std::string& name : Files(home_ / "in"))
    if (name.ends_with(".BAD")) fs::rename(home_ / "in" / name, home_ / "in" / (name.substr(0, name.size() - 4) + ".PKT"));
  Txr2("TOSS");
  EXPECT_TRUE(Files(home_ / "in").empty()) << Log();

  const Counts stored = InArea("echo");
  const Counts forwarded = InPackets(out, "PKT");
  for (int n = 0; n < 10 * 40; ++n) {
    const std::string s = "Nachricht " + std::to_string(n);
    EXPECT_EQ(stored.count(s) ? stored.at(s) : 0, 1) << s << " stored";
    EXPECT_EQ(forwarded.count(s) ? forwarded.at(s) : 0, 1) << s << " forwarded";
  }
}

// The outbound is full, so forwards wait in the held folder. A toss killed
// as its first batch is synced, its forwards held, then run again as cron
// would and once more when there is room, leaves each echomail stored once
// and sent once to each link: the held packets of a batch the kill left
// unfinished go with its other exports.
TEST_F(TossHardship, AKillWhileForwardsAreHeldSendsEachMessageOnce) {
  TAVRIX_REQUIRE_PEER(peer_required::OnPath("strace"), "strace");
  const fs::path out = root_ / "out";
  NEED_ROOT(MountSmall(out, 48));
  constexpr int kPackets = 8, kEach = 40;
  Configure(out);
  AddSecondReceiver();
  PutMixedPackets(kPackets, kEach);
  // Killed in the first batch's sync.
  const pid_t pid = StartStruck("syncfs", "signal=SIGKILL", "");
  ASSERT_GT(pid, 0);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFSIGNALED(status)) << "the kill did not strike\n" << Log();
  fs::remove(home_ / "tavrix.bsy");
  Txr2("TOSS");
  Resize(out, 64 * 1024);
  Txr2("TOSS");
  EXPECT_TRUE(Files(home_ / "in").empty()) << Log();
  EXPECT_TRUE(Files(home_ / "work" / "held").empty()) << Log();
  const Counts echo = InArea("echo");
  std::map<int, Counts> sent = InPacketsPerLink(out);
  std::vector<std::string> notOnce;
  for (int n = 0; n < kPackets * kEach; n += 2) {
    const std::string s = "Nachricht " + std::to_string(n);
    if (!echo.count(s) || echo.at(s) != 1) notOnce.push_back(s + " stored " + std::to_string(echo.count(s) ? echo.at(s) : 0));
    for (const int node : {6, 7})
      if (sent[node][s] != 1) notOnce.push_back(s + " sent to 2:240/" + std::to_string(node) + " " + std::to_string(sent[node][s]));
  }
  EXPECT_TRUE(notOnce.empty()) << notOnce.size() << " times not once, the first: " << notOnce.front() << "\n" << Log();
}

// A home that is full when the toss starts, or fills up anywhere in it:
// while netmail is written to its folder, at a batch's write to the area,
// at the duplicate store's file or journal. The store of checksums cannot
// be saved then, so what was stored must not stay in the packets set aside.
// Once there is room and the sysop puts them back, each message is stored
// once, netmail too, and each link has each echomail once.
TEST_F(TossHardship, FullHomeAnywhereThenRoomStoresEachMessageOnceNetmailToo) {
  NEED_ROOT(MountSmall(home_, 64 * 1024));
  const fs::path out = root_ / "out";
  // 1,200 messages make several batches; a netmail folder takes a page
  // per message, so the free room ends at a different point of each case.
  constexpr int kPackets = 12, kEach = 100;
  const fs::path filler = home_ / "filler";
  for (const int freeKb : {0, 40, 400, 1600}) {
    SCOPED_TRACE(std::to_string(freeKb) + " KB free");
    for (const std::string& name : Files(home_)) fs::remove_all(home_ / name);
    fs::remove_all(out);
    Configure(out);
    // The configuration was compiled long before the disk filled.
    Txr2("TOSS");
    PutMixedPackets(kPackets, kEach);
    FillUpTo(filler, freeKb);
    Txr2("TOSS");
    const size_t setAside = InPackets(home_ / "in", "BAD").size();
    ASSERT_GT(setAside, 0u) << "the home did not fill up\n" << Log();
    const int storedFirst = Total(InArea("echo")) + Total(InNetmailFolder());

    fs::remove(filler);
    for (int run = 0; run < 2; ++run) {
      PutBack();
      Txr2("TOSS");
    }
    EXPECT_TRUE(Files(home_ / "in").empty()) << Log();
    const int twice = ExpectEachStoredAndForwardedOnce(out, kPackets * kEach).first;
    std::printf("%d KB free: %d stored by the first run, %zu subjects set aside, %d stored twice\n", freeKb,
                storedFirst, setAside, twice);
  }
}

// The home fills up with its outbound and held folder inside it, at eight
// levels: a forward may then be neither written nor held. Once there is
// room and the sysop puts back what was set aside, as the manual says,
// each message is stored once and each link has each echomail once (held
// forwards go out with the next toss), and nothing lands in the bad area.
TEST_F(TossHardship, FullHomeWithItsOutboundAtAnyLevelStoresAndForwardsEachMessageOnce) {
  NEED_ROOT(MountSmall(home_, 64 * 1024));
  const fs::path out = home_ / "out";
  constexpr int kPackets = 12, kEach = 100;
  for (const int freeKb : {0, 12, 40, 100, 250, 400, 778, 800, 1600}) {
    SCOPED_TRACE(std::to_string(freeKb) + " KB free");
    for (const std::string& name : Files(home_)) fs::remove_all(home_ / name);
    Configure(out);
    Txr2("TOSS");
    PutMixedPackets(kPackets, kEach);
    FillUpTo(home_ / "filler", freeKb);
    Txr2("TOSS");
    ASSERT_GT(InPackets(home_ / "in", "BAD").size(), 0u) << "the home did not fill up\n" << Log();
    fs::remove(home_ / "filler");
    for (int run = 0; run < 2; ++run) {
      PutBack();
      Txr2("TOSS");
    }
    EXPECT_TRUE(Files(home_ / "in").empty()) << Log();
    const auto [storedTwice, sentTwice] = ExpectEachStoredAndForwardedOnce(out, kPackets * kEach);
    EXPECT_TRUE(InArea("bad").empty());
    std::printf("%d KB free: %d stored twice, %d forwarded twice\n", freeKb, storedTwice, sentTwice);
  }
}

// A full home makes the toss cut the stored messages out of the packet it
// sets aside where the packet lies, in steps. A kill at any step (made exact
// by strace, which kills the run at that call on the packet) leaves nothing
// that is stored twice once the next run has completed the cut,
// room was made and the sysop put the packet back, and no fragment of a
// message goes to the bad area.
TEST_F(TossHardship, AKillInTheCutOfAPacketSetAsideStoresNothingTwice) {
  TAVRIX_REQUIRE_PEER(peer_required::OnPath("strace"), "strace");
  NEED_ROOT(MountSmall(home_, 64 * 1024));
  const fs::path out = root_ / "out";
  struct Case {
    const char* call;
    int when;
  };
  // Before the first step, in the first and a later one before its sync,
  // and before the cut behind the moved messages.
  const std::vector<Case> cases = {{"pwrite64", 1}, {"fsync", 1}, {"pwrite64", 3}, {"fsync", 3}, {"ftruncate", 1}};
  constexpr int kEach = 600;
  const std::string packet = (home_ / "in" / "0000E000.PKT").string();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("killed at ") + c.call + " " + std::to_string(c.when));
    for (const std::string& name : Files(home_)) fs::remove_all(home_ / name);
    fs::remove_all(out);
    Configure(out);
    // The hub alone is linked: no room is kept for forwards, so what the
    // toss gives back to the disk does not spare it the cut where it lies.
    std::string areas = ReadText(home_ / "txrarea.ini");
    const std::string links = "Linkcount=2\nLink=2:240/5\nLink=2:240/6\n";
    areas.replace(areas.find(links), links.size(), "Linkcount=1\nLink=2:240/5\n");
    WriteText(home_ / "txrarea.ini", areas);
    Txr2("TOSS");
    PutMixedPackets(1, kEach);
    FillUpTo(home_ / "filler", 120);
    const pid_t pid = StartStruck(c.call, "signal=SIGKILL:when=" + std::to_string(c.when), packet);
    ASSERT_GT(pid, 0);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the kill did not strike\n" << Log();

    // The next run completes the cut and tosses the rest, still on a full home.
    Txr2("TOSS");
    EXPECT_FALSE(LogMatches("unterbrochenes Kuerzen beendet").empty()) << Log();
    fs::remove(home_ / "filler");
    for (int run = 0; run < 2; ++run) {
      PutBack();
      Txr2("TOSS");
    }
    EXPECT_TRUE(Files(home_ / "in").empty()) << Log();
    const Counts echo = InArea("echo"), netmail = InNetmailFolder();
    for (int n = 0; n < kEach; ++n) {
      const bool isNetmail = n % 2 == 1;
      const std::string s = (isNetmail ? "Netmail " : "Nachricht ") + std::to_string(n);
      const Counts& stored = isNetmail ? netmail : echo;
      EXPECT_EQ(stored.count(s) ? stored.at(s) : 0, 1) << s << " stored";
    }
    EXPECT_TRUE(InArea("bad").empty()) << "a fragment went to the bad area";
  }
}

// TmpOutBound and WorkPath on one file system that fills up: the forwards
// can go neither out nor into the held folder. Once there is room, the
// sysop puts back what was set aside, as the manual says; each message is
// then stored once and each link has it once.
TEST_F(TossHardship, FullSpoolOfForwardsAndHeldThenRoomStoresAndForwardsEachMessageOnce) {
  const fs::path spool = root_ / "spool";
  NEED_ROOT(MountSmall(spool, 48));
  Configure(root_ / "out");
  for (const char* d : {"tmpout", "work"}) fs::create_directories(spool / d);
  std::string ini = ReadText(home_ / "tavrix.ini");
  const std::string work = "WorkPath=" + Dir(home_ / "work") + "\n";
  ini.replace(ini.find(work), work.size(),
              "WorkPath=" + Dir(spool / "work") + "\nTmpOutBound=" + Dir(spool / "tmpout") + "\n");
  WriteText(home_ / "tavrix.ini", ini);
  constexpr int kPackets = 10, kEach = 40;
  PutPackets(kPackets, kEach);
  Txr2("TOSS");
  // The forwards found the outbound full, whether a packet was being
  // written or made.
  ASSERT_FALSE(LogMatches("fehlgeschlagen, Platz im Outbound schaffen").empty() &&
               LogMatches("nicht erstellt, Dos-Error 39").empty())
      << "the spool did not fill up\n" << Log();

  Resize(spool, 64 * 1024);
  for (int run = 0; run < 2; ++run) {
    PutBack();
    Txr2("TOSS");
  }
  EXPECT_TRUE(Files(home_ / "in").empty()) << Log();
  const Counts stored = InArea("echo");
  Counts forwarded = InPackets(spool / "tmpout", "PKT");
  for (const fs::path& held : {spool / "work" / "held", home_ / "held"})
    for (const auto& [subject, n] : InPackets(held, "PKT")) forwarded[subject] += n;
  for (int n = 0; n < kPackets * kEach; ++n) {
    const std::string s = "Nachricht " + std::to_string(n);
    EXPECT_EQ(stored.count(s) ? stored.at(s) : 0, 1) << s << " stored";
    EXPECT_EQ(forwarded.count(s) ? forwarded.at(s) : 0, 1) << s << " forwarded";
  }
}

// A kill in the middle of a toss of 6,000 messages: the duplicate check's
// store is saved with each batch once it is on the disk, and the next run
// finds in the area what the killed run stored since, whose checksums the
// saved store lacks: it stores none of them again.
TEST_F(TossHardship, KillInTheMiddleStoresNothingAgainThatTheSavedStoreLacks) {
  Configure(root_ / "out");
  PutPackets(12, 500);
  const pid_t pid = Start();
  ASSERT_GT(pid, 0);
  // Killed once the first packets are gone (committed), long before the end.
  for (int waited = 0; waited < 600 && Files(home_ / "in").size() > 9; ++waited)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  kill(pid, SIGKILL);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFSIGNALED(status)) << "the toss ended before the kill";
  const size_t left = Files(home_ / "in").size();
  ASSERT_GT(left, 0u);
  const int storedBefore = Total(InArea("echo"));
  const int saved = Total(InStore(12 * 500));
  ASSERT_GT(saved, 0) << "no batch was saved before the kill";
  const int twice = TossTheRestAndCountTwice(12 * 500);
  EXPECT_EQ(twice, 0) << left << " packets were left";
  std::printf("%d stored, %d of them in the saved store, %zu packets left\n", storedBefore, saved, left);
}

// The commit of a batch runs beside the toss of the next: its sync, then
// the batch's checksums made part of the store (the first batch puts the
// store's file in place, later ones append to its journal), then its
// packets erased. A kill at each of these points (made exact by strace,
// which kills the run or fails the sync at that call) and a sync that fails
// lose nothing: the store's file and journal hold only checksums of messages
// already stored. After a kill the next run stores none of them again;
// after a failed sync, whose packets were set aside and are put back, it
// stores again exactly the stored messages whose checksums the store lacks.
TEST_F(TossHardship, KillsAndFailedSyncsInTheCommitLoseNothing) {
  TAVRIX_REQUIRE_PEER(peer_required::OnPath("strace"), "strace");
  const std::string pkt1 = (home_ / "in" / "0000C001.PKT").string();
  const std::string journal = (home_ / "txrdupe.txj").string();
  struct Case {
    const char* what;
    const char* call;    // the system call struck
    const char* strike;  // what strace does at it
    std::string only;    // only where it names this file, when given
    bool killed;
  };
  const std::vector<Case> cases = {
      {"killed in the first sync, the next batch being tossed", "syncfs", "signal=SIGKILL", "", true},
      // The first rename of a toss is the store's first snapshot.
      {"killed as the store's snapshot is put in place", "rename", "signal=SIGKILL", "", true},
      // The first write to the journal is the second batch's checksums.
      {"killed as a batch's checksums go to the store's journal", "pwrite64", "signal=SIGKILL", journal,
       true},
      {"killed between the erasures of a batch", "unlink", "signal=SIGKILL", pkt1, true},
      {"every sync fails", "syncfs", "error=EIO", "", false},
  };
  constexpr int kPackets = 8, kEach = 500;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StartAfresh(kPackets, kEach);
    const pid_t pid = StartStruck(c.call, c.strike, c.only);
    ASSERT_GT(pid, 0);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // strace ends as its tracee did.
    EXPECT_EQ(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL, c.killed) << status << Err() << Log();

    // What the run left: the stored messages and the store's checksums,
    // each of a stored message.
    const Counts first = InArea("echo");
    const Counts saved = InStore(kPackets * kEach);
    for (const auto& [subject, n] : saved) ASSERT_TRUE(first.count(subject)) << subject << " only in the store";
    if (std::string(c.call) == "rename") {
      const std::vector<std::string> left = Files(home_);
      EXPECT_TRUE(std::any_of(left.begin(), left.end(), [](const std::string& n) {
        return n.starts_with("txrdupe.txr.tmp");
      })) << "the snapshot was not left beside the store";
    }
    if (c.only == journal) {
      EXPECT_TRUE(fs::exists(journal)) << "the kill did not strike the journal";
    }
    if (!c.killed) {
      EXPECT_FALSE(LogMatches("Sync fehlgeschlagen").empty()) << Log();
      EXPECT_EQ(Files(home_ / "in").size(), static_cast<size_t>(kPackets)) << "every packet kept";
    }

    // The sysop puts back what was set aside; the next run tosses the rest.
    for (const std::string& name : Files(home_ / "in"))
      if (name.ends_with(".BAD"))
        fs::rename(home_ / "in" / name, home_ / "in" / (name.substr(0, name.size() - 4) + ".PKT"));
    const int twice = TossTheRestAndCountTwice(kPackets * kEach);
    EXPECT_EQ(twice, c.killed ? 0 : Total(first) - Total(saved));
    std::printf("%s: %d stored, %d checksums saved, %d stored twice\n", c.what, Total(first), Total(saved),
                twice);
  }
}

// A journal grown past its size is folded into the store's file at the
// toss's first batch: the new file is written beside the old one and
// synced, put in place, then the journal goes. A kill before it is in
// place or before the journal went loses no checksum, of the history or of
// a stored message, and loading the store then takes none of them twice.
TEST_F(TossHardship, KillsInTheFoldOfTheDupeJournalLoseNoChecksum) {
  TAVRIX_REQUIRE_PEER(peer_required::OnPath("strace"), "strace");
  const std::string store = (home_ / "txrdupe.txr").string();
  const std::string journal = (home_ / "txrdupe.txj").string();
  struct Case {
    const char* what;
    const char* call;  // the system call struck
    std::string only;  // only where it names this file, when given
  };
  const std::vector<Case> cases = {
      // The first sync of a toss covers the folded file, not yet in place.
      {"killed as the folded file is synced", "syncfs", ""},
      {"killed as the folded journal is removed", "unlink", journal},
  };
  constexpr int kPackets = 4, kEach = 500;
  const int32_t area = znstring::STRCRC("HART.ECHO");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StartAfresh(kPackets, kEach);
    std::set<int32_t> history;
    txrcrc::DupeStore filed(zndate::TODAY());
    for (int i = 0; i < 3000; ++i) {
      filed.DupeCheck("HART.ECHO", "", "history " + std::to_string(i));
      history.insert(znstring::STRCRC("history " + std::to_string(i)));
    }
    const std::vector<uint8_t> file = txrcrc::EncodeDupeFile(filed.Areas());
    WriteText(store, std::string(file.begin(), file.end()));
    std::vector<txrcrc::DupeJournalEntry> entries;
    for (int i = 0; i < (1 << 20) / 12 + 1; ++i) {
      entries.push_back({area, znstring::STRCRC("journal " + std::to_string(i)), zndate::TODAY()});
      history.insert(entries.back().Crc);
    }
    ASSERT_EQ(txrcrc::AppendToJournal(journal, entries), 0);

    const pid_t pid = StartStruck(c.call, "signal=SIGKILL", c.only);
    ASSERT_GT(pid, 0);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status << Err() << Log();
    // Where the fold stood: the new file beside the old one, or in place
    // with the journal still there.
    std::string bytes;
    ASSERT_EQ(platform::ReadWholeFile(store, bytes), 0);
    const std::vector<txrcrc::DupeArea> areas =
        txrcrc::DecodeDupeFile(std::vector<uint8_t>(bytes.begin(), bytes.end())).Areas;
    // The echo's checksums, beside which the toss keeps their second keys.
    const auto echo = std::find_if(areas.begin(), areas.end(), [&](const txrcrc::DupeArea& a) { return a.AreaCrc == area; });
    const bool folded = echo != areas.end() && echo->Blocks.size() > file.size() / 68;
    EXPECT_EQ(folded, c.only == journal);
    EXPECT_TRUE(fs::exists(journal));
    if (c.only.empty()) {
      const std::vector<std::string> left = Files(home_);
      EXPECT_TRUE(std::any_of(left.begin(), left.end(), [](const std::string& n) {
        return n.starts_with("txrdupe.txr.tmp");
      })) << "the folded file was not left beside the store";
    }

    const std::vector<int32_t> kept = testfiles::StoredCrcs(store);
    const std::set<int32_t> held(kept.begin(), kept.end());
    int lost = 0;
    for (int32_t crc : history) lost += held.count(crc) == 0 ? 1 : 0;
    EXPECT_EQ(lost, 0);
    txrcrc::CRCINIT(store);
    EXPECT_EQ(txrcrc::GETCRCSTATUS(), 0);
    EXPECT_EQ(txrcrc::CRCMEMCALC(2), static_cast<int32_t>(held.size())) << "each checksum taken once";
    txrcrc::CRCFORGET();

    // The next run stores none of the stored messages again, whether the
    // store holds their checksums or not, and keeps the history.
    const Counts first = InArea("echo");
    Counts saved = InStore(kPackets * kEach);
    saved.erase("");  // the history's
    const int twice = TossTheRestAndCountTwice(kPackets * kEach);
    EXPECT_EQ(twice, 0);
    const std::vector<int32_t> after = testfiles::StoredCrcs(store);
    const std::set<int32_t> still(after.begin(), after.end());
    for (int32_t crc : history) lost += still.count(crc) == 0 ? 1 : 0;
    EXPECT_EQ(lost, 0) << "after the next run";
    std::printf("%s: %d stored, %d saved, %d stored twice\n", c.what, Total(first), Total(saved), twice);
  }
}

// The checksums of each batch go to the end of the store's journal once the
// batch is on the disk, and the sync of the batch after covers them. The
// last batch has none after it: its checksums must be synced all the same
// before the run ends, or a power cut right after it loses them and the
// messages coming again are stored twice. Watched by strace: after the last
// write to the journal comes a sync of it or of its file system.
TEST_F(TossHardship, TheLastAppendToTheDupeJournalIsSyncedBeforeTheRunEnds) {
  TAVRIX_REQUIRE_PEER(peer_required::OnPath("strace"), "strace");
  // The first batch writes the store's file whole, the later ones append.
  StartAfresh(3, 500);
  const fs::path journal = home_ / "txrdupe.txj";
  const fs::path trace = root_ / "syscalls.txt";
  const pid_t pid = Spawn("txr2", "TOSS -NoZip",
                          {"strace", "-f", "-qq", "-y", "-o", trace.string(), "-e",
                           "trace=write,pwrite64,pwritev,fsync,fdatasync,syncfs,sync"});
  ASSERT_GT(pid, 0);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) < 8) << status << Err() << Log();
  ASSERT_TRUE(fs::exists(journal)) << "no batch appended to the journal\n" << Log();
  const std::string journalFd = journal.string() + ">";
  // The call of a line of strace (behind the process id, which strace pads
  // with blanks to five places: low ids on a fresh machine), or "" for the
  // end of a call begun on an earlier line.
  const auto callOf = [](const std::string& line) {
    const size_t from = line.find_first_not_of(' ', line.find(' '));
    if (from == std::string::npos) return std::string();
    const size_t paren = line.find('(', from);
    return line.compare(from, 4, "<...") == 0 || paren == std::string::npos ? std::string()
                                                                            : line.substr(from, paren - from);
  };
  std::istringstream lines(ReadText(trace));
  std::vector<std::string> calls;
  for (std::string line; std::getline(lines, line);) calls.push_back(line);
  size_t lastAppend = calls.size();
  for (size_t i = 0; i < calls.size(); ++i) {
    const std::string call = callOf(calls[i]);
    if ((call == "write" || call == "pwrite64" || call == "pwritev") && Has(calls[i], journalFd)) lastAppend = i;
  }
  ASSERT_LT(lastAppend, calls.size()) << "strace saw no write to the journal";
  // The write ends on a later line when another thread came between.
  if (Has(calls[lastAppend], "<unfinished ...>")) {
    const auto pidOf = [](const std::string& line) { return line.substr(0, line.find(' ')); };
    const std::string pid = pidOf(calls[lastAppend]);
    while (++lastAppend < calls.size() &&
           !(pidOf(calls[lastAppend]) == pid && callOf(calls[lastAppend]).empty())) {
    }
  }
  bool synced = false;
  for (size_t i = lastAppend + 1; i < calls.size() && !synced; ++i) {
    const std::string call = callOf(calls[i]);
    // Everything of the home is on one file system.
    synced = call == "sync" || (call == "syncfs" && Has(calls[i], home_.string())) ||
             ((call == "fsync" || call == "fdatasync") && Has(calls[i], journalFd));
  }
  EXPECT_TRUE(synced) << "the journal's last append is not synced before the run ends";
}

// A fault after the messages of a batch were stored and forwarded: its sync
// fails, or its packets cannot be erased. The packets set aside say so in
// an error line; put back and tossed again, or left and found again by the
// next runs, none of their messages is stored or forwarded a second time,
// netmail included.
TEST_F(TossHardship, AFaultAfterTheBatchWasStoredStoresAndSendsNothingTwice) {
  TAVRIX_REQUIRE_PEER(peer_required::OnPath("strace"), "strace");
  struct Case {
    const char* what;
    const char* call;
    const char* strike;
    bool watchPacket;     // only where the call names the first packet
    const char* errorLine;
  };
  const std::vector<Case> cases = {
      {"the first sync fails", "syncfs", "error=EIO:when=1", false,
       "seine Nachrichten sind gespeichert und weitergeleitet"},
      {"a tossed packet cannot be erased", "unlink", "error=EIO", true, "nicht zu loeschen"},
  };
  constexpr int kPackets = 3, kEach = 40;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(home_);
    fs::remove_all(root_ / "out");
    fs::create_directories(home_);
    Configure(root_ / "out");
    PutMixedPackets(kPackets, kEach);
    const pid_t pid =
        StartStruck(c.call, c.strike, c.watchPacket ? (home_ / "in" / "0000E000.PKT").string() : std::string());
    ASSERT_GT(pid, 0);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_FALSE(LogMatches(c.errorLine).empty()) << Log();

    // Two more runs: the sysop puts back what was set aside before each.
    for (int run = 0; run < 2; ++run) {
      PutBack();
      EXPECT_EQ(Txr2("TOSS -NoZip") & 8, 0) << Err();
    }
    EXPECT_TRUE(Files(home_ / "in").empty()) << Log();
    const Counts echo = InArea("echo"), netmail = InNetmailFolder(), forwarded = InPackets(root_ / "out", "PKT");
    for (int n = 0; n < kPackets * kEach; ++n) {
      const bool isNetmail = n % 2 == 1;
      const std::string s = (isNetmail ? "Netmail " : "Nachricht ") + std::to_string(n);
      const Counts& stored = isNetmail ? netmail : echo;
      EXPECT_EQ(stored.count(s) ? stored.at(s) : 0, 1) << s << " stored";
      if (!isNetmail) {
        EXPECT_EQ(forwarded.count(s) ? forwarded.at(s) : 0, 1) << s << " forwarded";
      }
    }
  }
}

// 150 KB of zeros, and a packet header followed by random bytes: each is set
// aside with one error line, nothing goes to the bad area, no flood of reports.
TEST_F(TossHardship, PacketsOfGarbageAreSetAsideWithOneErrorLine) {
  Configure(root_ / "out");
  WriteText(home_ / "unsec" / "0000D001.PKT", std::string(150 * 1024, '\0'));
  std::string noise;
  std::mt19937 random(4711);
  for (int i = 0; i < 150 * 1024; ++i) noise += static_cast<char>(random() % 255 + 1);
  for (size_t i = 500; i < noise.size(); i += 300) noise[i] = '\0';  // short "messages"
  const std::vector<uint8_t> header = packet_maker::MakePacket(kHub, kUs, "GEHEIM", {});
  WriteText(home_ / "in" / "0000D002.PKT", std::string(header.begin(), header.end() - 2) + noise);
  Txr2("TOSS");
  EXPECT_EQ(Files(home_ / "unsec"), std::vector<std::string>{"0000D001.BAD"});
  EXPECT_EQ(Files(home_ / "in"), std::vector<std::string>{"0000D002.BAD"});
  EXPECT_EQ(fs::file_size(home_ / "unsec" / "0000D001.BAD"), 150u * 1024);
  EXPECT_EQ(LogMatches("0000D001.PKT Typ 0, kein Typ-2-Packet").size(), 1u) << Log();
  EXPECT_EQ(LogMatches("0000D002.PKT: 5 beschaedigte Nachrichten in Folge").size(), 1u) << Log();
  // The zeros give that line alone; the noise the one of its first damaged
  // message, folded with its repeats.
  EXPECT_EQ(LogMatches("0000D001").size(), 1u) << Log();
  EXPECT_LE(LogMatches("0000D002").size(), 3u) << Log();
  EXPECT_TRUE(InArea("bad").empty());
}

// SIGTERM while a 15 MB packet is tossed: the run ends after the message in
// hand, the packet keeps what was not read, and the next run finishes it.
// "Soon" is counted in messages, not seconds: after the signal the run
// stores at most what its batch in hand holds (gathered before the signal,
// plus the message it was reading), so a slow machine cannot fail it.
TEST_F(TossHardship, SigtermWithinABigPacketEndsSoonAndTheNextRunFinishesIt) {
  Configure(root_ / "out", "");
  constexpr int kMessages = 15000;
  PutPackets(1, kMessages, 30);
  ASSERT_GT(fs::file_size(home_ / "in" / "0000C000.PKT"), 14u * 1024 * 1024);
  const pid_t pid = Start();
  ASSERT_GT(pid, 0);
  // Held as soon as the first messages are in the base: an optimised build
  // on an idle machine tosses the whole packet within half a second.
  const fs::path index = home_ / "jam" / "echo.jdx";
  std::error_code ec;
  for (int waited = 0; waited < 30000 && !(fs::exists(index, ec) && fs::file_size(index, ec) > 0); ++waited)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  // Held still while its base is counted, so the count is what was stored
  // when the signal came.
  int status = 0;
  kill(pid, SIGSTOP);
  ASSERT_EQ(waitpid(pid, &status, WUNTRACED), pid);
  ASSERT_TRUE(WIFSTOPPED(status)) << "finished before the signal";
  const int storedAtSignal = Total(InArea("echo"));
  kill(pid, SIGTERM);
  kill(pid, SIGCONT);
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status)) << status;
  ASSERT_EQ(Files(home_ / "in"), std::vector<std::string>{"0000C000.PKT"}) << "finished before the signal";
  const int first = Total(InArea("echo"));
  EXPECT_GT(first, 0);
  // One batch of the toss holds at most 1000 messages; the batch gathered
  // before the signal and the one in hand are all it may still store.
  constexpr int kMostAfterSignal = 2 * 1000;
  EXPECT_LE(first - storedAtSignal, kMostAfterSignal) << storedAtSignal << " stored when signalled";
  EXPECT_EQ(Total(InPackets(home_ / "in", "PKT")), kMessages - first);
  EXPECT_FALSE(LogMatches("unterbrochen, der Rest bleibt fuer den naechsten Lauf").empty()) << Log();

  Txr2("TOSS");
  EXPECT_TRUE(Files(home_ / "in").empty()) << Log();
  const Counts stored = InArea("echo");
  EXPECT_EQ(static_cast<int>(stored.size()), kMessages);
  EXPECT_EQ(Total(stored), kMessages);  // none twice, though no duplicate check is on
  std::printf("stopped after %d messages, %d of them stored after SIGTERM\n", first, first - storedAtSignal);
}

}  // namespace
