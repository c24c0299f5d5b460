// The SCAN task of txr2 on a home directory of its own: local messages of
// JAM and *.MSG areas go into the outbound packets of the area's links, a
// local netmail into the netmail folder; each goes out once, and the
// switches limit the scan by base format. crashmail, as the link, tosses
// what we sent.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "shared/msgbase/mem_msg.h"
#include "shared/msgbase/msgbase_factory.h"
#include "shared/msgbase/pkt_base.h"
#include "support/znlib/znstring.h"
#include "tests/support/peer_required.h"
#include "tests/support/program_home.h"

namespace {

using namespace program_home;

struct Received {
  std::string dest;  // the packet's destination
  std::string text;
};

class ScanRun : public ProgramHome {
 protected:
  ScanRun() : ProgramHome("txrscan") {}

  void SetUp() override {
    ProgramHome::SetUp();
    out_ = root_ / "outbound";
    for (const fs::path& d : {out_, home_ / "work", home_ / "netmail", root_ / "msg",
                              root_ / "localnm", root_ / "jam"})
      fs::create_directories(d);
    WriteText(home_ / "txrzip.ini", "; no packers\n");
    WriteText(home_ / "txrlink.ini",
              "[2:240/5]\nsysop=Hans Muster\nuseaka=2:240/100\npktpwd=GEHEIM\nCapability=2+\n"
              "[2:240/6]\nsysop=Stille Post\nuseaka=2:240/100\nCapability=2+\n");
    WriteText(home_ / "txrarea.ini",
              Area("JAM.ECHO", "J", "E", (root_ / "jam/echo").string(), {"2:240/5", "2:240/6"}) +
                  Area("MSG.ECHO", "N", "E", (root_ / "msg").string() + "/", {"2:240/5"}) +
                  Area("LOKAL.NM", "N", "N", (root_ / "localnm").string() + "/", {}) +
                  Area("JAM.LOKAL", "J", "L", (root_ / "jam/lokal").string(), {"2:240/5"}) +
                  Area("HMB.ECHO", "H", "E", "", {"2:240/5"}, 4));
    WriteText(home_ / "tavrix.ini",
              "[TXRAKA]\nMainAka=2:240/100\n[TXRPATH]\nWorkPath=" + (home_ / "work").string() +
                  "/\nOutBound=" + out_.string() + "/\nHMBPath=" + (root_ / "hmb").string() +
                  "/\n[NETMAILFOLDER]\nBaseTyp=N\nPath=" +
                  (home_ / "netmail").string() + "/\n");
  }
  static std::string Area(const std::string& tag, const std::string& type, const std::string& kind,
                          const std::string& path, const std::vector<std::string>& links,
                          int board = 0) {
    std::string s = "[" + tag + "]\nNr=" + std::to_string(board) + "\nPath=" + path + "\nBasetyp=" + type +
                    "\nGroup=A\nTyp=" + kind + "\nMainaka=2:240/100\nOrigin=Scan-Testsystem\n" +
                    "Linkcount=" + std::to_string(links.size()) + "\n";
    for (const std::string& l : links) s += "Link=" + l + "\n";
    return s + "\n";
  }

  // A message as a message editor writes it into a base: local, no control lines.
  void Put(char type, const fs::path& path, const std::string& body, uint8_t kind = MsgType::Echomail,
           TNodeAddr dest = {}, uint16_t board = 0) {
    PutEach(type, path, {body}, kind, dest, board);
  }
  // Put of each body in turn, with the base opened once (an open of a *.MSG
  // folder reads its whole list).
  void PutEach(char type, const fs::path& path, const std::vector<std::string>& bodies,
               uint8_t kind = MsgType::Echomail, TNodeAddr dest = {}, uint16_t board = 0) {
    auto base = OpenOrCreateMsgBase(StoredBaseType::FromLetter(type), path.string(), board);
    ASSERT_NE(base, nullptr) << path;
    TMemMsg m;
    for (const std::string& body : bodies) {
      m.Clear(kind);
      m.SetFrom("Susi Sorglos");
      m.SetTo(kind == MsgType::Netmail ? "Hans Muster" : "Alle");
      m.SetSubject("Gruss");
      m.SetOrig({2, 240, 100, 0});
      m.SetDest(dest);
      m.SetAttr(MsgAttr::Local, true);
      m.PutString(body + "\r");
      ASSERT_EQ(base->WriteMsg(&m), 0);
    }
    CloseMsgBase(base);
  }

  // Attributes of every message of a base, in order.
  std::vector<TMsgAttr> Attrs(char type, const fs::path& path, uint16_t board = 0) {
    std::vector<TMsgAttr> attrs;
    auto base = OpenMsgBase(StoredBaseType::FromLetter(type), path.string(), board);
    if (!base) return attrs;
    TMemMsg m;
    for (base->SeekMsg(1); base->Found(); base->SeekNext()) {
      base->ReadMsg(&m);
      attrs.push_back(m.Header.Attr);
    }
    CloseMsgBase(base);
    return attrs;
  }

  std::vector<fs::path> Packets() {
    std::vector<fs::path> names;
    for (const auto& e : fs::directory_iterator(out_))
      if (znstring::STUPCASE(e.path().extension().string()) == ".PKT") names.push_back(e.path());
    std::sort(names.begin(), names.end());
    return names;
  }

  // Every message of the outbound packets.
  std::vector<Received> Outbound() {
    std::vector<Received> all;
    for (const fs::path& p : Packets()) {
      TPktBase pkt;
      pkt.SetPath(p.string());
      if (pkt.Open() != 0) continue;
      TNodeAddr dest;
      pkt.GetDest(dest);
      TMemMsg m;
      while (pkt.Found() && pkt.ReadMsgInto(m) == 0)
        all.push_back({znstring::ADDRTOADDRSTR(dest), std::string(m.TextView())});
    }
    return all;
  }

  std::vector<std::string> To(const std::vector<Received>& all, const std::string& dest) {
    std::vector<std::string> texts;
    for (const Received& r : all)
      if (r.dest == dest) texts.push_back(r.text);
    return texts;
  }

  // Runs `txr2 words` under strace with the calls that flush to the disk
  // and the opens traced; the trace. The run must end well, but for the
  // exit bit in `allowed` (8: mail left waiting).
  std::string TracedRun(const std::string& words, int allowed = 0) {
    const fs::path trace = root_ / "trace.txt";
    int status = 0;
    const pid_t pid = Spawn("txr2", words,
                            {"strace", "-f", "-qq", "-y", "-o", trace.string(), "-e",
                             "trace=fsync,fdatasync,syncfs,sync,openat"});
    EXPECT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && (WEXITSTATUS(status) & ~allowed) < 8) << status << " " << Err();
    return ReadText(trace);
  }
  // Whether a line of a trace is a call that flushes to the disk: the
  // process id, blanks, the call (a call another thread interrupts goes on
  // in a line of its own that starts with "<...").
  static bool IsFlush(const std::string& line) {
    static const std::regex flush(R"(^\d+\s+(fsync|fdatasync|syncfs|sync)\()");
    return std::regex_search(line, flush);
  }

  fs::path out_;
};

TEST_F(ScanRun, LocalEchomailGoesToEveryLinkOnceWithItsControlLines) {
  Put('J', root_ / "jam/echo", "Hallo aus JAM");
  Put('N', root_ / "msg", "Hallo aus MSG");
  Put('J', root_ / "jam/lokal", "bleibt hier");
  EXPECT_EQ(Txr2("SCAN"), 0);

  const auto all = Outbound();
  const auto to5 = To(all, "2:240/5");
  const auto to6 = To(all, "2:240/6");
  ASSERT_EQ(to5.size(), 2u);
  ASSERT_EQ(to6.size(), 1u);
  const std::string& jam = to6[0];
  EXPECT_EQ(to5[0], jam);
  EXPECT_TRUE(jam.starts_with("AREA:JAM.ECHO\r")) << jam;
  EXPECT_TRUE(Has(jam, "\x01MSGID: 2:240/100 ")) << jam;
  EXPECT_TRUE(Has(jam, "\x01TID: Tavrix ")) << jam;
  EXPECT_TRUE(Has(jam, "Hallo aus JAM\r")) << jam;
  EXPECT_TRUE(Has(jam, " * Origin: Scan-Testsystem (2:240/100)\r")) << jam;
  EXPECT_TRUE(Has(jam, "SEEN-BY: 240/5 6 100\r")) << jam;
  EXPECT_TRUE(Has(jam, "\x01PATH: 240/100\r")) << jam;
  const std::string& msg = to5[1];
  EXPECT_TRUE(msg.starts_with("AREA:MSG.ECHO\r")) << msg;
  EXPECT_TRUE(Has(msg, "SEEN-BY: 240/5 100\r")) << msg;
  EXPECT_TRUE(Has(msg, "\x01TID: Tavrix ")) << msg;

  // Both are marked; the local area's message is not.
  EXPECT_TRUE(Attrs('J', root_ / "jam/echo")[0] & MsgAttr::Scanned);
  EXPECT_TRUE(Attrs('N', root_ / "msg")[0] & MsgAttr::Sent);
  EXPECT_FALSE(Attrs('J', root_ / "jam/lokal")[0] & MsgAttr::Scanned);

  // A second scan finds nothing new.
  for (const fs::path& p : Packets()) fs::remove(p);
  EXPECT_EQ(Txr2("SCAN"), 0);
  EXPECT_TRUE(Outbound().empty());
}

TEST_F(ScanRun, LocalNetmailGoesIntoTheNetmailFolder) {
  Put('N', root_ / "localnm", "Lieber Hans", MsgType::Netmail, {2, 240, 5, 0});
  EXPECT_EQ(Txr2("SCAN") & 1, 1);
  EXPECT_TRUE(Outbound().empty());
  auto folder = OpenMsgBase(MsgBaseType::FidoMsg, (home_ / "netmail").string() + "/", 0);
  ASSERT_NE(folder, nullptr);
  folder->SeekMsg(1);
  ASSERT_TRUE(folder->Found());
  TMemMsg m;
  folder->ReadMsg(&m);
  const std::string t(m.TextView());
  EXPECT_TRUE(Has(t, "\x01INTL 2:240/5 2:240/100\r")) << t;
  EXPECT_TRUE(Has(t, "\x01PID: Tavrix v")) << t;
  EXPECT_TRUE(Has(t, "Lieber Hans\r")) << t;
  EXPECT_EQ(m.GetTo(), "Hans Muster");
  EXPECT_TRUE(m.TestAttr(MsgAttr::Local | MsgAttr::Private));
  CloseMsgBase(folder);
  EXPECT_TRUE(Attrs('N', root_ / "localnm")[0] & MsgAttr::Sent);
  // Scanned once only.
  EXPECT_EQ(Txr2("SCAN") & 1, 0);
  EXPECT_FALSE(fs::exists(home_ / "netmail" / "2.msg"));
}

TEST_F(ScanRun, SwitchesLimitTheScanByBaseFormat) {
  struct Case {
    const char* args;
    bool jam;
    bool msg;
    bool hmb;
  } cases[] = {
      {"SCAN /HMB", false, false, true},
      {"SCAN /JAM", true, false, false},
      {"SCAN /Msg", false, true, false},
      {"SCAN /JAM /Squish", true, false, false},
      {"SCAN -ALL", true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    fs::remove_all(root_ / "jam");
    fs::remove_all(root_ / "msg");
    fs::remove_all(root_ / "hmb");
    fs::create_directories(root_ / "hmb");
    for (const fs::path& p : Packets()) fs::remove(p);
    Put('J', root_ / "jam/echo", "JAM-Nachricht");
    Put('N', root_ / "msg", "MSG-Nachricht");
    Put('H', root_ / "hmb", "HMB-Nachricht", MsgType::Echomail, {}, 4);
    EXPECT_EQ(Txr2(c.args), 0);
    const auto to5 = To(Outbound(), "2:240/5");
    const bool sawJam = std::any_of(to5.begin(), to5.end(), [](auto& t) { return Has(t, "JAM-Nachricht"); });
    const bool sawMsg = std::any_of(to5.begin(), to5.end(), [](auto& t) { return Has(t, "MSG-Nachricht"); });
    EXPECT_EQ(sawJam, c.jam);
    EXPECT_EQ(sawMsg, c.msg);
    const auto hmb = std::find_if(to5.begin(), to5.end(), [](auto& t) { return Has(t, "HMB-Nachricht"); });
    EXPECT_EQ(hmb != to5.end(), c.hmb);
    if (hmb != to5.end()) {
      EXPECT_TRUE(hmb->starts_with("AREA:HMB.ECHO\r")) << *hmb;
    }
    EXPECT_EQ(bool(Attrs('J', root_ / "jam/echo")[0] & MsgAttr::Scanned), c.jam);
    EXPECT_EQ(bool(Attrs('H', root_ / "hmb", 4)[0] & MsgAttr::Scanned), c.hmb);
  }
}

TEST_F(ScanRun, WithTheBbsListsOnlyListedMailGoesUnlessAllIsAsked) {
  const std::string ini = ReadText(home_ / "tavrix.ini");
  WriteText(home_ / "tavrix.ini", ini + "[TXRFLAGS]\nUseEchoMailBBS=1\n");
  Put('J', root_ / "jam/echo", "erste");
  Put('J', root_ / "jam/echo", "zweite");
  // No list names anything: nothing goes.
  EXPECT_EQ(Txr2("SCAN"), 0);
  EXPECT_TRUE(Outbound().empty());
  // The tag list names the area.
  std::string withList = ini;
  withList.insert(withList.find("[TXRPATH]\n") + 10,
                  "ECHOTOSSLOG=" + (root_ / "echotoss.log").string() + "\n");
  WriteText(home_ / "tavrix.ini", withList + "[TXRFLAGS]\nUseEchoMailBBS=1\n");
  WriteText(root_ / "echotoss.log", "JAM.ECHO\n");
  EXPECT_EQ(Txr2("SCAN"), 0);
  EXPECT_EQ(To(Outbound(), "2:240/6").size(), 2u);
  EXPECT_FALSE(fs::exists(root_ / "echotoss.log"));
  // /ALL walks every area whatever the lists say.
  for (const fs::path& p : Packets()) fs::remove(p);
  Put('N', root_ / "msg", "ungelistet");
  EXPECT_EQ(Txr2("SCAN /ALL"), 0);
  const auto to5 = To(Outbound(), "2:240/5");
  ASSERT_EQ(to5.size(), 1u);
  EXPECT_TRUE(Has(to5[0], "ungelistet\r"));
}

TEST_F(ScanRun, CrashmailTossesWhatWeExported) {
  TAVRIX_REQUIRE_PEER(peer_required::OnPath("crashmail"), "crashmail");
  Put('J', root_ / "jam/echo", "Gruss an den Peer");
  ASSERT_EQ(Txr2("SCAN"), 0);

  // The throw-away node 2:240/5 takes our packet for it into its inbound.
  const fs::path peer = root_ / "peer";
  for (const char* sub : {"in", "out", "pkt", "tmp", "jam", "netmail"}) fs::create_directories(peer / sub);
  int forPeer = 0;
  for (const fs::path& p : Packets()) {
    TPktBase pkt;
    pkt.SetPath(p.string());
    ASSERT_EQ(pkt.Open(), 0);
    TNodeAddr dest;
    pkt.GetDest(dest);
    pkt.Close();
    if (dest != TNodeAddr{2, 240, 5, 0}) continue;
    fs::copy_file(p, peer / "in" / p.filename());
    ++forPeer;
  }
  ASSERT_EQ(forPeer, 1);
  const std::string prefs =
      "SYSOP \"Hans Muster\"\n"
      "AKA 2:240/5\n"
      "INBOUND \"" + (peer / "in").string() + "\"\n"
      "OUTBOUND \"" + (peer / "out").string() + "\"\n"
      "PACKETDIR \"" + (peer / "pkt").string() + "\"\n"
      "TEMPDIR \"" + (peer / "tmp").string() + "\"\n"
      "LOGFILE \"" + (peer / "crashmail.log").string() + "\"\n"
      "DUPEFILE \"" + (peer / "dupes").string() + "\" 1000\n"
      "DUPEMODE BAD\n"
      "NODE 2:240/100 \"\" \"GEHEIM\"\n"
      "NETMAIL \"NETMAIL\" 2:240/5 MSG \"" + (peer / "netmail").string() + "\"\n"
      "AREA \"JAM.ECHO\" 2:240/5 JAM \"" + (peer / "jam/echo").string() + "\"\n"
      "EXPORT 2:240/100\n";
  WriteText(peer / "prefs", prefs);
  const std::string cmd = "timeout 300 crashmail SETTINGS '" + (peer / "prefs").string() +
                          "' TOSS >'" + (peer / "stdout").string() + "' 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0);

  auto base = OpenMsgBase(MsgBaseType::Jam, (peer / "jam/echo").string(), 0);
  ASSERT_NE(base, nullptr) << "crashmail stored nothing";
  std::vector<std::string> texts;
  TMemMsg m;
  for (base->SeekMsg(base->LowMsgNum()); base->Found(); base->SeekNext()) {
    base->ReadMsg(&m);
    texts.emplace_back(m.TextView());
    EXPECT_EQ(m.GetFrom(), "Susi Sorglos");
    EXPECT_EQ(m.Header.OrigAddr, (TNodeAddr{2, 240, 100, 0}));
  }
  CloseMsgBase(base);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_TRUE(Has(texts[0], "Gruss an den Peer\r")) << texts[0];
  EXPECT_TRUE(Has(texts[0], "\x01MSGID: 2:240/100 ")) << texts[0];
  EXPECT_TRUE(Has(texts[0], "\x01TID: Tavrix ")) << texts[0];
}


// Runs killed at random moments of a scan of many *.MSG messages, every
// other one going on to pack the links' packets while the scan's last
// marks are made: a message marked as sent is in the link's packets,
// whatever moment the kill took; the run after the kills sends the rest
// and marks every one.
TEST_F(ScanRun, KillsNeverLeaveAMessageMarkedThatIsNotOut) {
  constexpr int kMessages = 3000;
  constexpr int kKills = 8;
  {
    auto base = OpenOrCreateMsgBase(MsgBaseType::FidoMsg, (root_ / "msg").string() + "/", 0);
    ASSERT_NE(base, nullptr);
    TMemMsg m;
    for (int n = 0; n < kMessages; ++n) {
      m.Clear(MsgType::Echomail);
      m.SetFrom("Susi Sorglos");
      m.SetTo("Alle");
      m.SetSubject("Gruss");
      m.SetOrig({2, 240, 100, 0});
      m.SetAttr(MsgAttr::Local, true);
      m.PutString("Nachricht " + std::to_string(n) + "\r");
      ASSERT_EQ(base->WriteMsg(&m), 0);
    }
    CloseMsgBase(base);
  }
  // The numbers of the messages marked, and of those in the link's packets.
  auto marked = [&] {
    std::set<int> numbers;
    auto base = OpenMsgBase(MsgBaseType::FidoMsg, (root_ / "msg").string() + "/", 0);
    TMemMsg m;
    for (base->SeekMsg(1); base->Found(); base->SeekNext()) {
      base->ReadMsg(&m);
      if (m.Header.Attr & MsgAttr::Scanned) numbers.insert(std::stoi(std::string(m.TextView()).substr(10)));
    }
    CloseMsgBase(base);
    return numbers;
  };
  auto sent = [&] {
    std::set<int> numbers;
    for (const std::string& text : To(Outbound(), "2:240/5")) {
      const size_t at = text.find("Nachricht ");
      if (at != std::string::npos) numbers.insert(std::stoi(text.substr(at + 10)));
    }
    return numbers;
  };
  auto unsent = [](const std::set<int>& marks, const std::set<int>& out) {
    std::vector<int> missing;
    std::set_difference(marks.begin(), marks.end(), out.begin(), out.end(), std::back_inserter(missing));
    return missing;
  };

  std::mt19937 random(std::random_device{}());
  int kills = 0;
  for (int k = 0; k < kKills; ++k) {
    const pid_t pid = Spawn("txr2", k % 2 == 0 ? "SCAN" : "SCAN ZIP");
    ASSERT_GT(pid, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(std::uniform_int_distribution<int>(20, 600)(random)));
    kill(pid, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    if (WIFSIGNALED(status)) ++kills;
    const std::vector<int> missing = unsent(marked(), sent());
    ASSERT_TRUE(missing.empty()) << missing.size() << " marked but not out after kill " << k << ", the first "
                                 << missing.front();
    // A killed run leaves its lock: the next one removes it and is refused.
    if (fs::exists(home_ / "tavrix.bsy")) waitpid(Spawn("txr2", "SCAN"), &status, 0);
  }
  int status = 0;
  ASSERT_GT(waitpid(Spawn("txr2", "SCAN"), &status, 0), 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) < 8) << status << " " << ReadText(root_ / "err.txt");
  std::printf("%d kills\n", kills);
  const std::set<int> marks = marked();
  EXPECT_EQ(marks.size(), static_cast<size_t>(kMessages));
  EXPECT_TRUE(unsent(marks, sent()).empty());
}

// A SCAN of many small *.MSG areas, traced by strace: their exports go to
// the disk in one batch rather than area by area, so the run flushes the
// disk a few times instead of a few times per area, and each message file
// is opened once, its handle kept from the read to the mark.
TEST_F(ScanRun, ManySmallAreasGoToTheDiskInOneBatchAndEachFileOpensOnce) {
  TAVRIX_REQUIRE_PEER(peer_required::OnPath("strace"), "strace");
  constexpr int kAreas = 50;
  constexpr int kPerArea = 4;
  std::string areas;
  for (int a = 0; a < kAreas; ++a) {
    const fs::path folder = root_ / "areas" / ("a" + std::to_string(a));
    fs::create_directories(folder);
    areas += Area("MSG.AREA" + std::to_string(a), "N", "E", folder.string() + "/", {"2:240/5", "2:240/6"});
    // With a MSGID, as editors write them: the run takes no serials.
    for (int n = 0; n < kPerArea; ++n)
      Put('N', folder, "\x01MSGID: 2:240/100 " + std::to_string(10000000 + a * kPerArea + n) + "\rBereich " +
                           std::to_string(a) + " Nummer " + std::to_string(n));
  }
  WriteText(home_ / "txrarea.ini", areas);
  // The first run of a home compiles its stores: not traced.
  Cron("txr2", "HELP");
  const std::string trace = TracedRun("SCAN");
  ASSERT_EQ(To(Outbound(), "2:240/6").size(), static_cast<size_t>(kAreas * kPerArea)) << Err();

  const std::regex open(R"re(^\d+\s+openat\((?:\d+<([^>]*)>|AT_FDCWD), "([^"]*\.msg)")re");
  int flushes = 0;
  std::map<std::string, int> opens;
  std::istringstream lines(trace);
  std::smatch m;
  for (std::string line; std::getline(lines, line);) {
    if (IsFlush(line)) ++flushes;
    if (!std::regex_search(line, m, open)) continue;
    const fs::path file = m[1].matched ? fs::path(m[1].str()) / m[2].str() : fs::path(m[2].str());
    if (Has(file.string(), (root_ / "areas").string())) ++opens[file.lexically_normal().string()];
  }
  EXPECT_LE(flushes, 10) << "flushes of a scan of " << kAreas << " areas:\n" << trace;
  EXPECT_EQ(opens.size(), static_cast<size_t>(kAreas * kPerArea)) << "message files opened";
  for (const auto& [file, count] : opens) EXPECT_EQ(count, 1) << file << " opened " << count << " times";
  for (int a = 0; a < kAreas; ++a)
    for (TMsgAttr attrs : Attrs('N', root_ / "areas" / ("a" + std::to_string(a))))
      EXPECT_TRUE(attrs & MsgAttr::Scanned) << "area " << a;
}

// A SCAN ZIP of local messages without MSGID, whose links have no packer,
// as on the first run of a day, in one area and spread over many: the MSGID
// serials of the messages are reserved with one flush of their state file
// rather than one per growing block (also where each area holds a few of
// them), and the record of the day's notices on the links without packer
// is not flushed at all (a crash that loses it only repeats a notice). The
// rest: the packet numbers' state file, the two links' packets and their
// folder. The state files are those a node has after its first run, and
// each is written over in place with one flush.
TEST_F(ScanRun, AScanOfMessagesWithoutMsgIdFlushesTheDiskAFewTimes) {
  TAVRIX_REQUIRE_PEER(peer_required::OnPath("strace"), "strace");
  for (const char* store : {"txrmsgid.dat", "txrpktnr.dat"}) WriteText(home_ / store, "1\n");
  struct Case {
    int areaCount;
    int messages;
  };
  // Thousands of messages still go to the disk as one batch.
  for (const Case c : {Case{1, 300}, Case{50, 300}, Case{1, 6000}}) {
    SCOPED_TRACE(std::to_string(c.messages) + " messages in " + std::to_string(c.areaCount) + " areas");
    fs::remove_all(root_ / "msg");
    fs::remove_all(out_);
    fs::create_directories(out_);
    fs::remove(home_ / "nopacker.txr");
    std::string areas;
    for (int a = 0; a < c.areaCount; ++a) {
      const fs::path folder = root_ / "msg" / ("a" + std::to_string(a));
      fs::create_directories(folder);
      areas += Area("MSG.ECHO" + std::to_string(a), "N", "E", folder.string() + "/", {"2:240/5", "2:240/6"});
    }
    WriteText(home_ / "txrarea.ini", areas);
    for (int a = 0; a < c.areaCount; ++a) {
      std::vector<std::string> bodies;
      for (int n = a; n < c.messages; n += c.areaCount) bodies.push_back("Nummer " + std::to_string(n));
      PutEach('N', root_ / "msg" / ("a" + std::to_string(a)), bodies);
    }
    Cron("txr2", "HELP");
    // The packets wait for a packer: the run says so in its exit code.
    constexpr int kLeftWaiting = 8;
    const std::string trace = TracedRun("SCAN ZIP", kLeftWaiting);
    ASSERT_EQ(To(Outbound(), "2:240/5").size(), static_cast<size_t>(c.messages)) << Err();
    ASSERT_TRUE(Has(ReadText(home_ / "nopacker.txr"), "2:240/6 ")) << Err();
    std::istringstream lines(trace);
    int flushes = 0;
    for (std::string line; std::getline(lines, line);) flushes += IsFlush(line) ? 1 : 0;
    EXPECT_LE(flushes, 5) << trace;
  }
}

// SCAN and txrcln2 PACK started together on the same *.MSG areas, as cron
// starts them on a system without Multiline, both under a limit of 64 open
// files: the cleaner renumbers no folder while the scan marks files of it,
// so no message is marked that is not in the links' packets and none goes
// to a link twice; no descriptor is refused; and a scan after them sends
// and marks all that is left.
TEST_F(ScanRun, ScanBesideTheCleanerUnderALowFileLimitMarksOnlyWhatWentOut) {
  constexpr int kRounds = 3;
  constexpr int kNewPerArea = 200;
  const std::vector<std::string> tags{"MSG.EINS", "MSG.ZWEI", "MSG.DREI"};
  std::string areas;
  for (const std::string& tag : tags) {
    fs::create_directories(root_ / tag);
    std::string area = Area(tag, "N", "E", (root_ / tag).string() + "/", {"2:240/5", "2:240/6"});
    // The cleaner keeps 150 of each area: it renumbers them at every run.
    areas += area.insert(area.size() - 1, "Maxmsgs=150\n");
  }
  WriteText(home_ / "txrarea.ini", areas);
  // No Hudson base: the cleaner has nothing but the *.MSG areas to pack.
  WriteText(home_ / "tavrix.ini", "[TXRAKA]\nMainAka=2:240/100\n[TXRPATH]\nWorkPath=" + (home_ / "work").string() +
                                      "/\nOutBound=" + out_.string() + "/\n[NETMAILFOLDER]\nBaseTyp=N\nPath=" +
                                      (home_ / "netmail").string() + "/\n");
  // The number of each message, by the marker in its text.
  auto marker = [](const std::string& text) {
    const size_t at = text.find("Msg ");
    return at == std::string::npos ? std::string() : text.substr(at, text.find(" Ende", at) - at);
  };
  auto markedInAreas = [&] {
    std::vector<std::string> marked;
    for (const std::string& tag : tags) {
      auto base = OpenMsgBase(MsgBaseType::FidoMsg, (root_ / tag).string() + "/", 0);
      TMemMsg m;
      for (base->SeekMsg(1); base->Found(); base->SeekNext()) {
        base->ReadMsg(&m);
        if (m.Header.Attr & MsgAttr::Scanned) marked.push_back(marker(std::string(m.TextView())));
      }
      CloseMsgBase(base);
    }
    return marked;
  };
  // Every marked message is in each link's packets, and none twice there.
  auto checkOut = [&](const std::string& when) {
    const std::vector<Received> all = Outbound();
    for (const char* link : {"2:240/5", "2:240/6"}) {
      std::multiset<std::string> sent;
      for (const std::string& text : To(all, link)) sent.insert(marker(text));
      for (const std::string& m : sent) EXPECT_EQ(sent.count(m), 1u) << m << " twice to " << link << " " << when;
      for (const std::string& m : markedInAreas())
        EXPECT_EQ(sent.count(m), 1u) << m << " marked, not sent to " << link << " " << when;
    }
  };
  const std::vector<std::string> cron{"env", "-i", "TAVRIX=" + home_.string(),
                                      "LD_LIBRARY_PATH=" + std::string(TAVRIX_BINARY_DIR),
                                      "ASAN_OPTIONS=detect_leaks=0", "prlimit", "--nofile=64"};
  for (int round = 0; round < kRounds; ++round) {
    for (const std::string& tag : tags)
      for (int n = 0; n < kNewPerArea; ++n)
        Put('N', root_ / tag, "Msg " + tag + " " + std::to_string(round) + "." + std::to_string(n) + " Ende");
    const pid_t scan = Spawn("txr2", "SCAN", cron);
    const pid_t clean = Spawn("txrcln2", "PACK", cron);
    int scanStatus = 0, cleanStatus = 0;
    ASSERT_EQ(waitpid(scan, &scanStatus, 0), scan);
    ASSERT_EQ(waitpid(clean, &cleanStatus, 0), clean);
    EXPECT_TRUE(WIFEXITED(scanStatus) && WEXITSTATUS(scanStatus) < 8) << scanStatus << " " << Err();
    EXPECT_TRUE(WIFEXITED(cleanStatus) && WEXITSTATUS(cleanStatus) == 0) << cleanStatus << " " << Err();
    checkOut("after round " + std::to_string(round));
  }
  EXPECT_FALSE(Has(Err() + Log(), "zu viele Dateien")) << Err();
  EXPECT_FALSE(Has(Err() + Log(), "Too many open files")) << Err();
  EXPECT_LT(Cron("txr2", "SCAN"), 8) << Err();
  size_t left = 0;
  for (const std::string& tag : tags) left += Attrs('N', root_ / tag).size();
  EXPECT_EQ(markedInAreas().size(), left) << "a scan after them marks every message";
  checkOut("at the end");
}

}  // namespace
