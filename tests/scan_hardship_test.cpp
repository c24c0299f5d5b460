// A SCAN killed at a system call (made exact by strace, which kills the run
// at the n-th call of a kind), or run on a full home, and then run again as
// cron runs it sends each local message once: every echomail of *.MSG areas
// and of a JAM area is in each link's packets exactly once, each local
// netmail is in the netmail folder once, every packet ends whole, and every
// message is marked.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

#include "shared/msgbase/mem_msg.h"
#include "shared/msgbase/msgbase_factory.h"
#include "shared/msgbase/pkt_base.h"
#include "support/znlib/znstring.h"
#include "tests/support/peer_required.h"
#include "tests/support/program_home.h"

namespace {

using namespace program_home;

constexpr int kPerArea = 12;
constexpr int kNetmails = 4;
const std::vector<std::string> kLinks = {"2:240/5", "2:240/6"};

// The echo areas in the order they are scanned: the *.MSG areas share a
// batch, the JAM area, marked through its base, ends it, and the last
// area's messages go out in a batch of their own, into the same packets.
struct EchoArea {
  const char* tag;
  char type;
  const char* dir;
};
const std::vector<EchoArea> kEchoAreas = {
    {"MSG.EINS", 'N', "msg1"}, {"MSG.ZWEI", 'N', "msg2"}, {"JAM.DREI", 'J', "jam"}, {"MSG.VIER", 'N', "msg4"}};

class ScanHardship : public ProgramHome {
 protected:
  ScanHardship() : ProgramHome("txrscanhard") {}

  void SetUp() override {
    ProgramHome::SetUp();
    out_ = root_ / "out";
    work_ = root_ / "work";
  }
  void TearDown() override {
    if (outMounted_) umount2(out_.c_str(), MNT_DETACH);
    if (mounted_) umount2(home_.c_str(), MNT_DETACH);
    ProgramHome::TearDown();
  }

  // The home on a tmpfs of `kb` kilobytes, the outbound in it; false (the
  // test skips) without root.
  bool HomeOnSmallDisk(int kb) {
    fs::create_directories(home_);
    if (geteuid() != 0) return false;
    // A tmpfs is world-writable by default, a home the programs refuse.
    const std::string options = "size=" + std::to_string(kb) + "k,mode=0755";
    mounted_ = mount("tmpfs", home_.c_str(), "tmpfs", 0, options.c_str()) == 0;
    out_ = home_ / "out";
    return mounted_;
  }

  // The outbound on a full tmpfs of its own, the home with room; false
  // without root.
  bool FullOutbound() {
    if (geteuid() != 0) return false;
    outMounted_ = mount("tmpfs", out_.c_str(), "tmpfs", 0, "size=64k,mode=0755") == 0;
    if (!outMounted_) return false;
    struct statvfs disk {};
    if (statvfs(out_.c_str(), &disk) != 0) return false;
    WriteText(out_ / "filler", std::string(static_cast<uint64_t>(disk.f_bavail) * disk.f_frsize, '\0'));
    return true;
  }
  // Room made in it, as a sysop would; then let go.
  void RoomInOutbound() { fs::remove(out_ / "filler"); }
  void UnmountOutbound() {
    if (outMounted_) umount2(out_.c_str(), MNT_DETACH);
    outMounted_ = false;
  }

  fs::path out_;
  bool outMounted_ = false;
  // The work path, where copies a full outbound did not take are held.
  fs::path work_;
  bool mounted_ = false;

  std::string Dir(const std::string& name) const { return (root_ / name).string() + "/"; }
  std::string BasePath(const EchoArea& area) const {
    return area.type == 'J' ? Dir(area.dir) + "echo" : Dir(area.dir);
  }

  static std::string Area(const std::string& tag, char type, const std::string& kind, const std::string& path,
                          const std::vector<std::string>& links) {
    std::string s = "[" + tag + "]\nPath=" + path + "\nBasetyp=" + type + "\nGroup=A\nTyp=" + kind +
                    "\nMainaka=2:240/100\nOrigin=Scan-Testsystem\nLinkcount=" + std::to_string(links.size()) + "\n";
    for (const std::string& l : links) s += "Link=" + l + "\n";
    return s + "\n";
  }

  // The home and the areas as they are before a scan: made once, with the
  // stores compiled, and put back before each run to be killed.
  const std::vector<std::string> kDirs = {"work", "localnm", "msg1", "msg2", "jam", "msg4", "home"};
  void MakeHome() {
    for (const std::string& d : kDirs) fs::create_directories(root_ / d);
    fs::create_directories(out_);
    fs::create_directories(work_);
    fs::create_directories(home_ / "netmail");
    WriteText(home_ / "txrzip.ini", "; no packers\n");
    WriteText(home_ / "txrlink.ini",
              "[2:240/5]\nsysop=Hans Muster\nuseaka=2:240/100\nCapability=2+\n"
              "[2:240/6]\nsysop=Stille Post\nuseaka=2:240/100\nCapability=2+\n");
    std::string areas;
    for (const EchoArea& a : kEchoAreas) areas += Area(a.tag, a.type, "E", BasePath(a), kLinks);
    areas += Area("LOKAL.NM", 'N', "N", Dir("localnm"), {});
    WriteText(home_ / "txrarea.ini", areas);
    WriteText(home_ / "tavrix.ini", "[TXRAKA]\nMainAka=2:240/100\n[TXRPATH]\nWorkPath=" + work_.string() + "/" +
                                        "\nOutBound=" + out_.string() + "/\n[TXRFLAGS]\nMultiline=1\n" +
                                        "[NETMAILFOLDER]\nBaseTyp=N\nPath=" + (home_ / "netmail").string() +
                                        "/\n");
    for (const EchoArea& a : kEchoAreas)
      for (int n = 0; n < kPerArea; ++n)
        Put(a.type, BasePath(a), std::string(a.tag) + " " + std::to_string(n), MsgType::Echomail, {});
    // Netmail as an editor writes it, without a MSGID: the scan gives the
    // copy one of its own.
    for (int n = 0; n < kNetmails; ++n)
      Put('N', Dir("localnm"), "Netmail " + std::to_string(n), MsgType::Netmail, {2, 240, 5, 0});
    Cron("txr2", "HELP");
    fs::create_directories(root_ / "before");
    for (const std::string& d : kDirs) fs::copy(root_ / d, root_ / "before" / d, fs::copy_options::recursive);
  }
  // The folders emptied (the home may be a mount) and filled as they were.
  void PutHomeBack() {
    for (const std::string& d : kDirs) {
      for (const auto& entry : fs::directory_iterator(root_ / d)) fs::remove_all(entry.path());
      fs::copy(root_ / "before" / d, root_ / d, fs::copy_options::recursive);
    }
    for (const fs::path& held : {work_ / "held", home_ / "held"}) fs::remove_all(held);
    if (out_.parent_path() != home_) {
      fs::remove_all(out_);
      fs::create_directories(out_);
    }
  }

  void Put(char type, const std::string& path, const std::string& subject, uint8_t kind, TNodeAddr dest) {
    auto base = OpenOrCreateMsgBase(StoredBaseType::FromLetter(type), path, 0);
    ASSERT_NE(base, nullptr) << path;
    TMemMsg m;
    m.Clear(kind);
    m.SetFrom("Susi Sorglos");
    m.SetTo(kind == MsgType::Netmail ? "Hans Muster" : "Alle");
    m.SetSubject(subject);
    m.SetOrig({2, 240, 100, 0});
    m.SetDest(dest);
    m.SetAttr(MsgAttr::Local, true);
    m.PutString("Text von " + subject + "\r");
    ASSERT_EQ(base->WriteMsg(&m), 0);
    CloseMsgBase(base);
  }

  // The subjects in each link's packets, counted; a packet that does not
  // end whole fails the test.
  std::map<std::string, std::map<std::string, int>> SentToLinks() {
    std::map<std::string, std::map<std::string, int>> sent;
    for (const auto& entry : fs::directory_iterator(out_)) {
      if (znstring::STUPCASE(entry.path().extension().string()) != ".PKT") continue;
      TPktBase pkt;
      pkt.SetPath(entry.path().string());
      if (pkt.Open() != 0) {
        ADD_FAILURE() << entry.path() << " does not open as a packet";
        continue;
      }
      TNodeAddr dest;
      pkt.GetDest(dest);
      TMemMsg m;
      while (pkt.Found() && pkt.ReadMsgInto(m) == 0) ++sent[znstring::ADDRTOADDRSTR(dest)][m.Header.Subject];
      EXPECT_FALSE(pkt.IsCutShort()) << entry.path() << " ends inside a message";
    }
    return sent;
  }

  // The subjects of a base, counted, and how many are not marked sent.
  std::map<std::string, int> Subjects(char type, const std::string& path, int& unmarked) {
    std::map<std::string, int> subjects;
    auto base = OpenMsgBase(StoredBaseType::FromLetter(type), path, 0);
    if (!base) return subjects;
    TMemMsg m;
    for (base->SeekMsg(1); base->Found(); base->SeekNext()) {
      EXPECT_EQ(base->ReadMsg(&m), 0) << path << " " << base->CurrentMsgNum();
      ++subjects[m.Header.Subject];
      if (!(m.Header.Attr & MsgAttr::Sent)) ++unmarked;
    }
    CloseMsgBase(base);
    return subjects;
  }

  // Runs SCAN as cron does until one is not refused for the stale lock of
  // the killed run.
  void ScanAgain() {
    for (int run = 0; run < 2; ++run) {
      const int rc = Cron("txr2", "SCAN");
      if (rc < 8) return;
    }
    ADD_FAILURE() << "SCAN after the kill failed: " << Err() << Log();
  }

  // Each message is sent once, each echomail at least once where
  // echomailOnce is false; every packet is whole, every message marked, the
  // record gone.
  void ExpectEverythingSent(bool echomailOnce = true) {
    const auto sent = SentToLinks();
    for (const std::string& link : kLinks)
      for (const EchoArea& a : kEchoAreas)
        for (int n = 0; n < kPerArea; ++n) {
          const std::string subject = std::string(a.tag) + " " + std::to_string(n);
          const auto to = sent.find(link);
          const int times = to == sent.end() || !to->second.count(subject) ? 0 : to->second.at(subject);
          if (echomailOnce) EXPECT_EQ(times, 1) << subject << " in the packets for " << link << " in " << out_;
          else EXPECT_GE(times, 1) << subject << " in the packets for " << link << " in " << out_;
        }
    int unmarked = 0;
    const auto folder = Subjects('N', (home_ / "netmail").string() + "/", unmarked);
    for (int n = 0; n < kNetmails; ++n) {
      const std::string subject = "Netmail " + std::to_string(n);
      const int times = folder.count(subject) ? folder.at(subject) : 0;
      EXPECT_EQ(times, 1) << subject << " in " << home_ / "netmail";
    }
    unmarked = 0;
    for (const EchoArea& a : kEchoAreas) Subjects(a.type, BasePath(a), unmarked);
    Subjects('N', Dir("localnm"), unmarked);
    EXPECT_EQ(unmarked, 0) << "messages left unmarked";
    EXPECT_FALSE(fs::exists(home_ / "txrscan.0") || fs::exists(home_ / "txrscan.1")) << "the scan's record stayed";
  }

  // A home that fills up at a scan, at every level from none free to more
  // than the scan needs (no room for a packet's header, for the record, for
  // the netmail copies, for a link's packet but not the other's), then made
  // room in and scanned again as cron does: the next scan sends what the
  // full one did not, and no packet the full one began stays behind broken.
  // echomailOnce: each echomail reaches each link once, else at least once.
  void FillScanAndScanAgain(bool echomailOnce) {
    if (!HomeOnSmallDisk(4 * 1024)) GTEST_SKIP() << "needs root for a small tmpfs (CI runs as root)";
    MakeHome();
    if (HasFatalFailure()) return;
    const fs::path filler = home_ / "filler";
    for (int freeKb = 0; freeKb <= 48; freeKb += 4) {
      SCOPED_TRACE(std::to_string(freeKb) + " KB free");
      PutHomeBack();
      struct statvfs disk {};
      ASSERT_EQ(statvfs(home_.c_str(), &disk), 0);
      const uint64_t free = static_cast<uint64_t>(disk.f_bavail) * disk.f_frsize;
      const uint64_t keep = static_cast<uint64_t>(freeKb) * 1024;
      WriteText(filler, std::string(free > keep ? free - keep : 0, '\0'));
      Cron("txr2", "SCAN");
      fs::remove(filler);
      ScanAgain();
      ExpectEverythingSent(echomailOnce);
    }
  }
};

TEST_F(ScanHardship, AKillAtAnyCallLeavesEachMessageSentOnce) {
  TAVRIX_REQUIRE_PEER(peer_required::OnPath("strace"), "strace");
  struct Kill {
    const char* what;
    const char* calls;  // the system calls struck
    int when;           // which of them
    std::string file;   // where they name this file; "": wherever
  };
  const std::string first = (home_ / "txrscan.0").string(), second = (home_ / "txrscan.1").string();
  // The first batch takes the *.MSG areas and the JAM area, the second the
  // last area and the netmail. strace counts the calls of each thread by
  // themselves: a batch's sync and its marks in the messages' files run on
  // a thread of their own, each batch on a new one.
  const std::vector<Kill> kills = {
      {"as the first batch's packets are on the disk and the outbound goes there", "fsync", 1,
       (root_ / "out").string()},
      {"among the marks in the messages' files", "pwrite64", 12, ""},
      {"among the marks in the JAM base", "pwrite64", 3, Dir("jam") + "echo.jhr"},
      {"as the first batch's record goes", "unlink", 1, first},
      {"as the second netmail copy takes its name", "linkat", 2, ""},
      {"as the second batch's packets are on the disk and the netmail goes there", "syncfs", 1,
       (home_ / "netmail").string()},
      {"among the marks of the second batch", "pwrite64", 1, Dir("msg4") + "5.msg"},
  };
  int struck = 0;
  MakeHome();
  if (HasFatalFailure()) return;
  for (const Kill& k : kills) {
    SCOPED_TRACE(std::string("killed ") + k.what);
    PutHomeBack();
    std::vector<std::string> wrapper = {"strace", "-f", "-qq", "-o", "/dev/null", "-e", std::string("trace=") + k.calls,
                                        "-e", std::string("inject=") + k.calls + ":signal=SIGKILL:when=" +
                                                  std::to_string(k.when)};
    if (!k.file.empty()) wrapper.insert(wrapper.end(), {"-P", k.file});
    int status = 0;
    ASSERT_GT(waitpid(Spawn("txr2", "SCAN", wrapper), &status, 0), 0);
    EXPECT_TRUE(WIFSIGNALED(status)) << "the kill did not strike: " << status;
    if (WIFSIGNALED(status)) ++struck;
    ScanAgain();
    ExpectEverythingSent();
  }
  EXPECT_EQ(struck, static_cast<int>(kills.size())) << "a kill did not strike";
}

// A scan on a full outbound holds every link's copies in the work path and
// is killed: before its marks are recorded (the held packets go again with
// the batch) or after (they stay, the marks are made). Once there is room,
// each message reaches each link once.
TEST_F(ScanHardship, AKillAfterCopiesWereHeldLeavesEachMessageSentOnce) {
  TAVRIX_REQUIRE_PEER(peer_required::OnPath("strace"), "strace");
  if (geteuid() != 0) GTEST_SKIP() << "needs root for a small tmpfs (CI runs as root)";
  struct Kill {
    const char* what;
    const char* calls;
    std::string file;
  };
  const std::vector<Kill> kills = {
      {"as the held packets go to the disk with the batch", "syncfs", ""},
      {"as the first batch's record goes", "unlink", (home_ / "txrscan.0").string()},
  };
  MakeHome();
  if (HasFatalFailure()) return;
  for (const Kill& k : kills) {
    SCOPED_TRACE(std::string("killed ") + k.what);
    PutHomeBack();
    ASSERT_TRUE(FullOutbound()) << "no tmpfs on " << out_;
    std::vector<std::string> wrapper = {"strace", "-f", "-qq", "-o", "/dev/null", "-e", std::string("trace=") + k.calls,
                                        "-e", std::string("inject=") + k.calls + ":signal=SIGKILL:when=1"};
    if (!k.file.empty()) wrapper.insert(wrapper.end(), {"-P", k.file});
    int status = 0;
    ASSERT_GT(waitpid(Spawn("txr2", "SCAN", wrapper), &status, 0), 0);
    EXPECT_TRUE(WIFSIGNALED(status)) << "the kill did not strike: " << status;
    int held = 0;
    for (const auto& entry : fs::directory_iterator(work_ / "held")) held += entry.path().extension() == ".PKT";
    EXPECT_EQ(held, static_cast<int>(kLinks.size())) << "held packets in " << work_ / "held" << " at the kill";
    RoomInOutbound();
    ScanAgain();
    ExpectEverythingSent();
    UnmountOutbound();
  }
}

// A link whose packet the full outbound did not take has its copies held in
// the work path, which has room, and only those go out to it once there is
// room in the outbound: each message reaches each link once.
TEST_F(ScanHardship, AFullHomeThenRoomSendsEveryMessageOnceAndLeavesNoBrokenPacket) {
  FillScanAndScanAgain(true);
}

// With the work path on the full disk as well, nothing can be held: a
// message a link did not get goes out again to every link, never lost, and
// what went out whole (a netmail copy in the folder) is not made twice.
TEST_F(ScanHardship, AFullHomeAndWorkPathThenRoomLosesNothingAndCopiesNetmailOnce) {
  work_ = home_ / "work";
  FillScanAndScanAgain(false);
}

}  // namespace
