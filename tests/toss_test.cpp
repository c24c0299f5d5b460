// The TOSS, TOSSII and BAD tasks of txr2 on a home directory of its own, as
// cron runs them: packets of a link (made here byte by byte and by
// crashmail's crashwrite) into JAM, Squish, Hudson and *.MSG areas and the
// netmail folder, read back with our bases; unknown areas, duplicates,
// packets with a wrong password or destination, short and untrusted packets,
// the two-pass toss and the statistics line.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

#include "shared/msgbase/fido_msg_base.h"
#include "shared/msgbase/hudson_base.h"
#include "shared/msgbase/jam_base.h"
#include "shared/msgbase/mem_msg.h"
#include "shared/msgbase/msgbase_factory.h"
#include "shared/msgbase/pkt_base.h"
#include "shared/msgbase/squish_base.h"
#include "support/znlib/znstring.h"
#include "tests/support/fidonet_jam_peer.h"
#include "tests/support/jamnntpd_peer.h"
#include "tests/support/peer_required.h"
#include "tests/support/packet_maker.h"
#include "tests/support/program_home.h"

namespace {

using namespace program_home;
using packet_maker::Message;

const TNodeAddr kUs{2, 240, 100, 0};
const TNodeAddr kHub{2, 240, 5, 0};       // link with packet password GEHEIM
const TNodeAddr kCreator{2, 240, 6, 0};   // link that may create areas
const TNodeAddr kStranger{2, 999, 1, 0};  // no link

struct Stored {
  TMsgHeader header;
  std::string text;
};

struct AreaDef {
  std::string tag;
  char type;
  std::string path;  // empty for the Hudson board
  uint16_t board;
};

class Toss : public ProgramHome {
 protected:
  Toss() : ProgramHome("txrtoss") {}

  void SetUp() override {
    ProgramHome::SetUp();
    for (const char* d : {"in", "unsec", "local", "work", "out", "netmail", "jam", "sq", "msg", "hmb"})
      fs::create_directories(home_ / d);
    WriteText(home_ / "txrzip.ini", "; no packers\n");
    WriteText(home_ / "txrlink.ini",
              "[2:240/5]\nsysop=Hans Muster\nuseaka=2:240/100\npktpwd=GEHEIM\nCheckPktPWD=1\n"
              "SendErrMsg=1\nlevel=10\ngroup=A\n"
              "[2:240/6]\nsysop=Neu Anleger\nuseaka=2:240/100\npktpwd=ANDERS\nCheckPktPWD=1\n"
              "level=10\ngroup=A\nAutocreate=1\n");
    std::string areas;
    for (const AreaDef& a : EchoAreas()) areas += Area(a, "E", "Linkcount=1\nLink=2:240/5\n");
    areas += Area({"BAD", 'J', Dir("jam") + "bad", 0}, "B", "");
    areas += Area({"DUPES", 'J', Dir("jam") + "dupes", 0}, "D", "");
    WriteText(home_ / "txrarea.ini", areas);
    Configure("");
  }

  std::string Dir(const char* name) const { return (home_ / name).string() + "/"; }

  // The echo areas, one per base format. JAM.ECHO keeps SEEN-BY and PATH.
  std::vector<AreaDef> EchoAreas() const {
    return {{"JAM.ECHO", 'J', Dir("jam") + "echo", 0},
            {"SQ.ECHO", 'S', Dir("sq") + "echo", 0},
            {"HMB.ECHO", 'H', "", 1},
            {"MSG.ECHO", 'N', Dir("msg"), 0}};
  }

  static std::string Area(const AreaDef& a, const std::string& kind, const std::string& links) {
    std::string s = "[" + a.tag + "]\nNr=" + std::to_string(a.board) + "\n";
    if (!a.path.empty()) s += "Path=" + a.path + "\n";
    s += "Basetyp=" + std::string(1, a.type) + "\nGroup=A\nTyp=" + kind + "\nMainaka=2:240/100\n";
    if (a.tag == "JAM.ECHO") s += "ImportSeenBy=1\nImportPath=1\n";
    return s + links + "\n";
  }

  void Configure(const std::string& flags) {
    WriteText(home_ / "tavrix.ini",
              "[TXRAKA]\nMainAka=2:240/100\n[TXRPATH]\nWorkPath=" + Dir("work") + "\nInBound=" +
                  Dir("in") + "\nUnSecInBound=" + Dir("unsec") + "\nLocalInbound=" + Dir("local") +
                  "\nOutBound=" + Dir("out") + "\nHMBPath=" + Dir("hmb") +
                  "\n[TXRLIMITS]\nMinDiskSpace=0\n[TXRFLAGS]\n" + flags +
                  "[NETMAILFOLDER]\nBaseTyp=N\nPath=" + Dir("netmail") + "\n");
  }

  void Put(const char* dir, const std::string& name, const TNodeAddr& from, const std::string& pw,
           const std::vector<Message>& msgs, const TNodeAddr& to = kUs) {
    ASSERT_TRUE(packet_maker::WritePacket((home_ / dir / name).string(),
                                          packet_maker::MakePacket(from, to, pw, msgs)));
  }

  std::vector<Stored> Read(char type, const std::string& path, uint16_t board = 0) {
    std::vector<Stored> all;
    auto base = OpenMsgBase(StoredBaseType::FromLetter(type), path, board);
    if (!base) return all;
    TMemMsg msg(40 << 20);  // room for the biggest message a packet gives whole
    for (base->SeekMsg(1); base->Found(); base->SeekNext()) {
      EXPECT_EQ(base->ReadMsg(&msg), 0) << path;
      all.push_back({msg.Header, std::string(msg.TextView())});
    }
    CloseMsgBase(base);
    return all;
  }
  std::vector<Stored> Read(const AreaDef& a) {
    return Read(a.type, a.type == 'H' ? Dir("hmb") : a.path, a.board);
  }
  std::vector<Stored> Netmails() { return Read('N', Dir("netmail")); }
  std::vector<Stored> BadArea() { return Read('J', Dir("jam") + "bad"); }
  std::vector<Stored> DupeArea() { return Read('J', Dir("jam") + "dupes"); }

  // How often each subject is stored.
  static std::map<std::string, int> Subjects(const std::vector<Stored>& msgs) {
    std::map<std::string, int> count;
    for (const Stored& s : msgs) ++count[s.header.Subject];
    return count;
  }

  // Creates the JAM base and holds its lock as another program would: the
  // open descriptor, closed to let go; -1 when that failed.
  int LockedJamBase(const AreaDef& jam) {
    auto created = OpenOrCreateMsgBase(MsgBaseType::Jam, jam.path, 0);
    if (!created) return -1;
    CloseMsgBase(created);
    const int fd = ::open((jam.path + ".jhr").c_str(), O_RDWR);
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_len = 1;
    if (fd >= 0 && fcntl(fd, F_SETLK, &lock) == 0) return fd;
    if (fd >= 0) ::close(fd);
    return -1;
  }

  // Opens the area's base and holds it as the cleaner's pack does, with the
  // lock of its format (a *.MSG folder: the folder's); null when that
  // failed. Dropping it lets go.
  std::unique_ptr<TMsgBase> HeldAsWhilePacked(const AreaDef& a) {
    auto base = OpenOrCreateMsgBase(StoredBaseType::FromLetter(a.type), a.type == 'H' ? Dir("hmb") : a.path, a.board);
    if (!base) return nullptr;
    bool held = false;
    switch (a.type) {
      case 'J': held = static_cast<TJamBase&>(*base).Lock(); break;
      case 'S': held = static_cast<TSquishBase&>(*base).Lock(); break;
      case 'H': held = static_cast<THudsonBase&>(*base).Lock(); break;
      case 'N': held = static_cast<TFidoMsgBase&>(*base).HoldFolder(1); break;
    }
    return held ? std::move(base) : nullptr;
  }

  // How often each subject went to the link in the packets of the outbound.
  std::map<std::string, int> SentTo(const TNodeAddr& link) {
    std::map<std::string, int> sent;
    for (const auto& entry : fs::recursive_directory_iterator(home_ / "out")) {
      if (!entry.is_regular_file()) continue;
      TPktBase pkt;
      pkt.SetPath(entry.path().string());
      if (pkt.Open() != 0) continue;
      TNodeAddr dest{};
      pkt.GetDest(dest);
      TMemMsg msg;
      while (dest == link && pkt.Found() && pkt.ReadMsgInto(msg) == 0) ++sent[msg.GetSubject()];
    }
    return sent;
  }

  // The section of an area in txrarea.ini; empty when there is none.
  std::string AreaSection(const std::string& tag) const {
    const std::string areas = ReadText(home_ / "txrarea.ini");
    const size_t at = areas.find("[" + tag + "]");
    if (at == std::string::npos) return "";
    return areas.substr(at, areas.find('[', at + 1) - at);
  }

  // The value of a key of an area's section; empty when there is none.
  std::string AreaKey(const std::string& tag, const std::string& key) const {
    const std::string section = AreaSection(tag);
    const size_t at = section.find("\n" + key + "=");
    if (at == std::string::npos) return "";
    const size_t start = at + key.size() + 2;
    return section.substr(start, section.find('\n', start) - start);
  }

  // The sysop changed the text stores: the next run compiles them anew.
  void StoresEdited() {
    fs::remove(home_ / "txrarea.txr");
    fs::remove(home_ / "txrlink.txr");
  }

  // The hub sends three echomails of an area not listed yet (the third
  // without PATH), which the toss puts into the bad area; then the sysop
  // lists the area, linked to the hub and the creator, for a BAD to come.
  void HubEchoesWaitInTheBadAreaForTheirNewArea();

  std::string Statistics() const {
    const auto lines = LogMatches("STATISTIK > imported");
    return lines.empty() ? "" : lines.back().substr(12);
  }
};

// An echomail of the hub for `tag`, with its own MSGID, SEEN-BY and PATH.
Message Echo(const std::string& tag, int n) {
  Message m;
  m.area = tag;
  m.orig = kHub;
  m.dest = kUs;
  m.from = "Otto Sender";
  m.to = "Alle";
  m.subject = tag + " " + std::to_string(n);
  m.msgid = "2:240/5 " + std::to_string(10000000 + n * 37 + static_cast<int>(tag.size()));
  m.body = "Erste Zeile von " + m.subject + "\rZweite Zeile mit Umlaut \x84\r";
  m.seenby = {"240/5 100"};
  m.path = {"240/5"};
  return m;
}

void Toss::HubEchoesWaitInTheBadAreaForTheirNewArea() {
  std::vector<Message> msgs;
  for (int n = 1; n <= 3; ++n) msgs.push_back(Echo("FREMD.ECHO", n));
  msgs[2].path.clear();
  Put("in", "0000AB01.PKT", kHub, "GEHEIM", msgs);
  EXPECT_EQ(Txr2("TOSS"), 0) << Err();
  ASSERT_EQ(BadArea().size(), 3u) << Log();
  WriteText(home_ / "txrarea.ini", ReadText(home_ / "txrarea.ini") +
                                       Area({"FREMD.ECHO", 'J', Dir("jam") + "fremd", 0}, "E",
                                            "Linkcount=2\nLink=2:240/5\nLink=2:240/6\n"));
  StoresEdited();
}

Message Netmail(int n, const TNodeAddr& from = kHub) {
  Message m;
  m.orig = from;
  m.dest = kUs;
  m.from = "Otto Sender";
  m.to = "Sysop";
  m.subject = "Netmail " + std::to_string(n);
  m.msgid = "2:240/5 " + std::to_string(20000000 + n);
  m.body = "Netmail-Text " + std::to_string(n) + "\r";
  return m;
}

// The text as the packet gave it: MSGID, body, origin.
std::string StoredText(const Message& m) {
  return "\x01MSGID: " + m.msgid + "\r" + m.body + " * Origin: test (2:240/5)\r";
}

TEST_F(Toss, EchomailIntoEveryBaseFormatAndNetmailIntoTheFolder) {
  TAVRIX_REQUIRE_PEER(peer_required::OnPath("crashwrite"), "crashmail");
  std::vector<Message> msgs;
  for (const AreaDef& a : EchoAreas())
    for (int n = 1; n <= 3; ++n) msgs.push_back(Echo(a.tag, n));
  msgs.push_back(Netmail(1));
  msgs.push_back(Netmail(2));
  Put("in", "0000AB01.PKT", kHub, "GEHEIM", msgs);

  // crashmail's packet writer: one packet per message, lower-case name.
  WriteText(root_ / "text.txt", "Zeile eins\nZeile zwei\n");
  std::vector<std::string> areas;
  for (const AreaDef& a : EchoAreas()) areas.push_back(a.tag);
  areas.push_back("");  // netmail
  for (size_t i = 0; i < areas.size(); ++i) {
    const fs::path dir = root_ / ("cw" + std::to_string(i));
    fs::create_directories(dir);
    std::string cmd = "crashwrite DIR '" + dir.string() +
                      "' FROMNAME 'Crash Schreiber' FROMADDR 2:240/5 TONAME Sysop TOADDR 2:240/100"
                      " SUBJECT 'crashwrite " + (areas[i].empty() ? "NETMAIL" : areas[i]) + "' ORIGIN 'Crash Origin' TEXT '" +
                      (root_ / "text.txt").string() + "' PASSWORD GEHEIM";
    if (!areas[i].empty()) cmd += " AREA " + areas[i];
    ASSERT_EQ(Shell(cmd + " >/dev/null"), 0);
    const auto written = Files(dir);
    ASSERT_EQ(written.size(), 1u);
    fs::rename(dir / written[0], home_ / "in" / ("c000000" + std::to_string(i) + ".pkt"));
  }

  const int rc = Txr2("TOSS");
  EXPECT_EQ(rc & 3, 3) << Err();  // netmail and echomail written
  EXPECT_TRUE(Files(home_ / "in").empty());

  for (const AreaDef& a : EchoAreas()) {
    SCOPED_TRACE(a.tag);
    const auto stored = Read(a);
    std::map<std::string, int> want{
        {a.tag + " 1", 1}, {a.tag + " 2", 1}, {a.tag + " 3", 1}, {"crashwrite " + a.tag, 1}};
    EXPECT_EQ(Subjects(stored), want);
    for (const Stored& s : stored) {
      if (s.header.Subject.starts_with("crashwrite")) {
        EXPECT_TRUE(Has(s.text, "\x01MSGID: 2:240/5"));
        EXPECT_TRUE(Has(s.text, "Zeile eins\rZeile zwei\r"));
        EXPECT_TRUE(Has(s.text, " * Origin: Crash Origin (2:240/5"));
        EXPECT_EQ(s.header.FromName, "Crash Schreiber");
        continue;
      }
      const int n = std::stoi(s.header.Subject.substr(a.tag.size() + 1));
      const Message m = Echo(a.tag, n);
      EXPECT_EQ(s.header.FromName, "Otto Sender");
      EXPECT_EQ(s.header.ToName, "Alle");
      EXPECT_TRUE(s.header.Attr & MsgAttr::Scanned) << s.header.Subject;
      EXPECT_FALSE(Has(s.text, "AREA:"));
      EXPECT_TRUE(Has(s.text, StoredText(m))) << s.text;
      // Only the JAM area imports SEEN-BY and PATH.
      EXPECT_EQ(Has(s.text, "SEEN-BY: 240/5 100\r"), a.tag == "JAM.ECHO") << s.text;
      EXPECT_EQ(Has(s.text, "\x01PATH: 240/5"), a.tag == "JAM.ECHO") << s.text;
    }
  }

  const auto netmails = Netmails();
  std::map<std::string, int> want{{"Netmail 1", 1}, {"Netmail 2", 1}, {"crashwrite NETMAIL", 1}};
  EXPECT_EQ(Subjects(netmails), want);
  for (const Stored& s : netmails)
    if (s.header.Subject == "Netmail 2") {
      EXPECT_TRUE(Has(s.text, "Netmail-Text 2\r")) << s.text;
      EXPECT_EQ(s.header.OrigAddr, kHub);
      EXPECT_EQ(s.header.DestAddr, kUs);
    }
  EXPECT_EQ(Statistics(), "imported 19  exported 0  Netmail 3  Dupes 0  Bad 0") << Log();
  EXPECT_TRUE(BadArea().empty());

  // A second run finds nothing and changes nothing.
  EXPECT_EQ(Txr2("TOSS"), 0) << Err();
  EXPECT_EQ(Read(EchoAreas()[0]).size(), 4u);
}

// A text of `bytes` bytes in lines of 64 characters, numbered.
std::string BigBody(size_t bytes) {
  std::string body;
  body.reserve(bytes + 64);
  for (int line = 0; body.size() + 64 <= bytes; ++line) {
    std::string text = "Zeile " + std::to_string(line);
    body += text + std::string(63 - text.size(), '.') + "\r";
  }
  return body;
}

// Echomail far beyond 64 KB is read whole and stored in every base format
// that can hold it; a Hudson board cannot hold 17 MB, and no message is
// read beyond 32 MB: those go to the bad area, each with one ERROR line,
// and the messages behind them in the packet are tossed all the same.
TEST_F(Toss, BigEchomailIsStoredWhereItsBaseHoldsItAndTheMessagesBehindItToo) {
  struct Big {
    std::string tag;
    size_t bytes;
    bool stored;
  };
  const std::vector<Big> bigs = {{"JAM.ECHO", 400 << 10, true},
                                 {"SQ.ECHO", 400 << 10, true},
                                 {"MSG.ECHO", 400 << 10, true},
                                 {"JAM.ECHO", 20 << 20, true},
                                 {"HMB.ECHO", 17 << 20, false},
                                 {"SQ.ECHO", 33 << 20, false}};
  std::vector<Message> msgs;
  std::map<std::string, std::map<std::string, int>> want;  // subjects by area
  std::map<std::string, int> wantBad;
  int n = 0;
  for (const Big& big : bigs) {
    Message m = Echo(big.tag, ++n);
    m.body = BigBody(big.bytes);
    msgs.push_back(m);
    (big.stored ? want[big.tag] : wantBad)[m.subject] = 1;
    msgs.push_back(Echo(big.tag, ++n));  // an ordinary one behind it
    want[big.tag][msgs.back().subject] = 1;
  }
  Put("in", "0000AB02.PKT", kHub, "GEHEIM", msgs);

  EXPECT_EQ(Cron("txr2", "TOSS") & 3, 2) << Err();
  EXPECT_TRUE(Files(home_ / "in").empty()) << Log();
  for (const AreaDef& a : EchoAreas()) {
    SCOPED_TRACE(a.tag);
    const auto stored = Read(a);
    EXPECT_EQ(Subjects(stored), want[a.tag]);
    for (const Stored& s : stored) {
      const int number = std::stoi(s.header.Subject.substr(a.tag.size() + 1));
      if (number % 2 == 0) continue;
      const std::string body = BigBody(bigs[number / 2].bytes);
      EXPECT_EQ(s.text.size() >= body.size() && Has(s.text, body), true)
          << s.header.Subject << ": " << s.text.size() << " bytes stored of " << body.size();
    }
  }
  const auto bad = BadArea();
  EXPECT_EQ(Subjects(bad), wantBad);
  for (const Stored& s : bad) {
    if (s.header.Subject == "SQ.ECHO 11") {
      EXPECT_GE(s.text.size(), size_t{32} << 20);
    }
  }
  EXPECT_EQ(LogMatches("zu gross fuer HMB.ECHO (Basetyp H").size(), 1u) << Log();
  EXPECT_EQ(LogMatches("Nachricht laenger als 32 MB, gekuerzt in PKT").size(), 1u) << Log();
}

TEST_F(Toss, UnknownAreaGoesToBadOrIsCreatedForALinkThatMay) {
  Put("in", "0000AB01.PKT", kHub, "GEHEIM", {Echo("FREMD.ECHO", 1)});
  Put("in", "0000AB02.PKT", kCreator, "ANDERS", {[] {
        Message m = Echo("NEU.ECHO", 1);
        m.orig = kCreator;
        return m;
      }()});
  Put("local", "0000AB03.PKT", kUs, "", {[] {
        Message m = Echo("LOKAL.NEU", 1);
        m.orig = kUs;
        return m;
      }()});
  EXPECT_EQ(Txr2("TOSS"), 0) << Err();
  EXPECT_TRUE(Files(home_ / "in").empty());
  EXPECT_TRUE(Files(home_ / "local").empty());

  // Refused: into the bad area with its tag, for the BAD task.
  const auto bad = BadArea();
  ASSERT_EQ(bad.size(), 1u);
  EXPECT_EQ(bad[0].header.Subject, "FREMD.ECHO 1");
  EXPECT_TRUE(Has(bad[0].text, "\x01ORIGAREA: FREMD.ECHO\r")) << bad[0].text;
  EXPECT_TRUE(Has(bad[0].text, "\x01MSGID: " + Echo("FREMD.ECHO", 1).msgid + "\r")) << bad[0].text;
  EXPECT_TRUE(Has(bad[0].text, Echo("FREMD.ECHO", 1).body + " * Origin: test (2:240/5)\r")) << bad[0].text;
  EXPECT_FALSE(LogMatches("Badmsg: Area unbekannt FREMD.ECHO").empty()) << Log();

  // Created: in the area store, the creating link connected.
  const std::string areas = ReadText(home_ / "txrarea.ini");
  EXPECT_TRUE(Has(areas, "[NEU.ECHO]")) << areas;
  EXPECT_TRUE(Has(areas, "[LOKAL.NEU]")) << areas;
  EXPECT_FALSE(Has(areas, "[FREMD.ECHO]")) << areas;
  const size_t neu = areas.find("[NEU.ECHO]");
  EXPECT_TRUE(Has(areas.substr(neu, areas.find('[', neu + 1) - neu), "Link=2:240/6")) << areas;
  EXPECT_TRUE(Has(Statistics(), "Bad 1")) << Log();

  // Once the sysop adds the area, the BAD task sends the message through the toss.
  WriteText(home_ / "txrarea.ini", ReadText(home_ / "txrarea.ini") +
                                       Area({"FREMD.ECHO", 'J', Dir("jam") + "fremd", 0}, "E",
                                            "Linkcount=1\nLink=2:240/5\n"));
  fs::remove(home_ / "txrarea.txr");
  EXPECT_EQ(Txr2("BAD") & 2, 2) << Err();
  const auto fremd = Read('J', Dir("jam") + "fremd");
  ASSERT_EQ(fremd.size(), 1u) << Log();
  EXPECT_TRUE(Has(fremd[0].text, StoredText(Echo("FREMD.ECHO", 1)))) << fremd[0].text;
  EXPECT_FALSE(Has(fremd[0].text, "ORIGAREA")) << fremd[0].text;
  EXPECT_TRUE(BadArea().empty());
}

// A new sysop's first echomail lands in the bad area before the area
// exists; BAD then tosses it again as the hub's packet would be tossed.
// Without Autocreate for the hub nothing is created and the message stays;
// with Autocreate but no uplink the created passthrough area would only
// send it back to the hub, so it stays too; with the manual's recipe
// (Autocreate, the hub as uplink of a group with a JAM base) the area is
// created with its base and the message is stored there once. Nothing
// goes back to the hub, no area is created for our own address, and what
// stays is counted in the log, however often BAD runs.
TEST_F(Toss, BadRetossPlacesMailAsTheSendersPacketWouldOrKeepsIt) {
  struct Case {
    const char* name;
    const char* hubKeys;  // added to the hub's section of txrlink.ini
    bool uplink;          // the hub is the uplink of group A, whose base is JAM
    bool stored;
  };
  for (const Case& c : {Case{"no Autocreate", "", false, false},
                        Case{"Autocreate, no uplink", "Autocreate=1\n", false, false},
                        Case{"Autocreate recipe", "Autocreate=1\n", true, true}}) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    Put("in", "0000AB01.PKT", kHub, "GEHEIM", {Echo("FREMD.ECHO", 1)});
    EXPECT_EQ(Txr2("TOSS"), 0) << Err();
    ASSERT_EQ(BadArea().size(), 1u) << Log();

    std::string linkIni = ReadText(home_ / "txrlink.ini");
    linkIni.insert(linkIni.find("[2:240/6]"), c.hubKeys);
    WriteText(home_ / "txrlink.ini", linkIni);
    if (c.uplink) {
      WriteText(home_ / "txrgroup.ini",
                "[Group1]\nTag=A\nDesc=Fidonet\nAreaBasetyp=J\nAreaPath=" + Dir("jam") + "\n");
      WriteText(home_ / "txruplnk.ini", "[UpLink1]\nZone=2\nAka=2:240/5\nGroup=A\nMgr=AreaFix\n");
    }
    StoresEdited();
    for (int run = 1; run <= 2; ++run) {
      SCOPED_TRACE("BAD run " + std::to_string(run));
      const int rc = Txr2("BAD");
      EXPECT_EQ(rc & 2, c.stored && run == 1 ? 2 : 0) << Err();
      EXPECT_EQ(rc & ~2, 0) << Err();
      EXPECT_FALSE(Has(ReadText(home_ / "txrarea.ini"), "Link=2:240/100")) << ReadText(home_ / "txrarea.ini");
      EXPECT_TRUE(SentTo(kHub).empty());
      EXPECT_TRUE(Files(home_ / "in").empty());
      if (c.stored) {
        EXPECT_TRUE(BadArea().empty()) << Log();
        EXPECT_EQ(AreaKey("FREMD.ECHO", "Basetyp"), "J") << AreaSection("FREMD.ECHO");
        const auto stored = Read('J', AreaKey("FREMD.ECHO", "Path"));
        EXPECT_EQ(stored.size(), 1u) << Log();
        for (const Stored& s : stored) {
          EXPECT_TRUE(Has(s.text, StoredText(Echo("FREMD.ECHO", 1)))) << s.text;
          EXPECT_FALSE(Has(s.text, "ORIGAREA")) << s.text;
        }
      } else {
        const auto bad = BadArea();
        EXPECT_EQ(bad.size(), 1u) << Log();
        for (const Stored& s : bad) {
          EXPECT_EQ(s.header.Subject, "FREMD.ECHO 1");
          EXPECT_TRUE(Has(s.text, "\x01ORIGAREA: FREMD.ECHO\r")) << s.text;
        }
        EXPECT_EQ(LogMatches("1 Badmails bleiben in der Bad-Area").size(), static_cast<size_t>(run)) << Log();
        EXPECT_EQ(AreaKey("FREMD.ECHO", "Basetyp"), *c.hubKeys ? "P" : "") << AreaSection("FREMD.ECHO");
      }
    }
  }
}

// Once the sysop lists the area by hand, BAD stores each bad message once
// and forwards it once to every other link, as the toss of the hub's packet
// does: not back to the hub, which sent it and stands in its SEEN-BY and
// PATH; the forward carries our address in SEEN-BY and PATH. A message
// without PATH came from the system of its origin, here the hub as well.
TEST_F(Toss, BadRetossForwardsToTheOtherLinksButNotBackToTheSender) {
  HubEchoesWaitInTheBadAreaForTheirNewArea();
  if (HasFatalFailure()) return;
  EXPECT_EQ(Txr2("BAD") & 2, 2) << Err();
  EXPECT_EQ(Txr2("BAD") & 2, 0) << Err();
  const std::map<std::string, int> once{{"FREMD.ECHO 1", 1}, {"FREMD.ECHO 2", 1}, {"FREMD.ECHO 3", 1}};
  EXPECT_EQ(Subjects(Read('J', Dir("jam") + "fremd")), once) << Log();
  EXPECT_TRUE(BadArea().empty());
  EXPECT_EQ(SentTo(kCreator), once) << Log();
  EXPECT_TRUE(SentTo(kHub).empty()) << Log();
  for (const auto& entry : fs::recursive_directory_iterator(home_ / "out")) {
    TPktBase pkt;
    pkt.SetPath(entry.path().string());
    if (!entry.is_regular_file() || pkt.Open() != 0) continue;
    TMemMsg msg;
    while (pkt.Found() && pkt.ReadMsgInto(msg) == 0) {
      const std::string text(msg.TextView());
      const bool hadPath = msg.GetSubject() != "FREMD.ECHO 3";
      EXPECT_TRUE(Has(text, "SEEN-BY: 240/5 6 100\r")) << text;
      EXPECT_TRUE(Has(text, hadPath ? "\x01PATH: 240/5 100\r" : "\x01PATH: 240/100\r")) << text;
    }
  }
}

// BAD killed at each step of handing its packet to the toss (made exact by
// strace, which kills the run at that call) leaves each message in the bad
// area or in the packet, never in both: after the runs that follow, each
// is stored once and sent once to the other link, and the bad area and the
// inbound are empty.
TEST_F(Toss, BadRetossKilledAnywhereStoresAndForwardsEachMessageOnce) {
  TAVRIX_REQUIRE_PEER(peer_required::OnPath("strace"), "strace");
  struct Case {
    const char* what;
    const char* calls;  // the system calls struck
    const char* when;   // which of them
    std::string file;   // where they name this file of the home
  };
  // The packet gets the next serial of txrmsgid.dat as its name.
  const std::string name = "F0000000.PKT";
  const std::string staged = "in/bad.tmp/" + name;
  const std::vector<Case> cases = {
      {"killed as the packet is written", "write", "3", staged},
      {"killed as the packet is put on the disk, before its record", "fsync,fdatasync", "1", staged},
      {"killed as the packet goes into the inbound", "rename", "1", staged},
      {"killed as the first message leaves the bad area", "pwrite64", "1", "jam/bad.jhr"},
      {"killed as the packet's record goes", "unlink,unlinkat", "1", staged + ".lst"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    HubEchoesWaitInTheBadAreaForTheirNewArea();
    if (HasFatalFailure()) return;
    WriteText(home_ / "txrmsgid.dat", std::to_string(0xEFFFFFFFu) + "\n");

    const std::vector<std::string> wrapper = {
        "strace", "-f", "-qq", "-o", "/dev/null", "-e", std::string("trace=") + c.calls, "-e",
        std::string("inject=") + c.calls + ":signal=SIGKILL:when=" + c.when, "-P", (home_ / c.file).string()};
    int status = 0;
    ASSERT_GT(waitpid(Spawn("txr2", "BAD", wrapper), &status, 0), 0);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the kill did not strike: " << status << Err();
    // The first run after is refused for the stale lock; the next ones do
    // the work, as cron starts them.
    for (const char* task : {"BAD", "BAD", "TOSS"}) Txr2(task);

    const std::map<std::string, int> once{{"FREMD.ECHO 1", 1}, {"FREMD.ECHO 2", 1}, {"FREMD.ECHO 3", 1}};
    EXPECT_EQ(Subjects(Read('J', Dir("jam") + "fremd")), once) << Log();
    EXPECT_EQ(SentTo(kCreator), once) << Log();
    EXPECT_TRUE(BadArea().empty()) << Log();
    EXPECT_TRUE(DupeArea().empty()) << Log();
    EXPECT_TRUE(fs::is_empty(home_ / "in")) << Log();
  }
}

TEST_F(Toss, AnAreaCreatedByAnUplinkTakesItsGroupsBase) {
  WriteText(home_ / "txrgroup.ini", "[Group1]\nTag=A\nDesc=Gruppe A\nAreaBasetyp=J\nAreaPath=" +
                                        Dir("jam") + "\n");
  WriteText(home_ / "txruplnk.ini", "[Uplink1]\nZone=2\nAka=2:240/6\nGroup=A\n");
  Put("in", "0000AB04.PKT", kCreator, "ANDERS", {[] {
        Message m = Echo("GRUPPE.NEU", 1);
        m.orig = kCreator;
        return m;
      }()});
  EXPECT_EQ(Txr2("TOSS") & 2, 2) << Err();
  const std::string areas = ReadText(home_ / "txrarea.ini");
  const size_t at = areas.find("[GRUPPE.NEU]");
  ASSERT_NE(at, std::string::npos) << areas;
  const std::string section = areas.substr(at, areas.find('[', at + 1) - at);
  EXPECT_TRUE(Has(section, "Basetyp=J")) << section;
  EXPECT_TRUE(Has(section, "Path=" + Dir("jam"))) << section;
}

TEST_F(Toss, DuplicatesByPathAndByChecksumGoToTheDupeArea) {
  struct Case {
    const char* flags;
    bool ownPath;  // our address in the PATH
  };
  for (const Case& c : {Case{"PathDupeCheck=1\n", true}, Case{"CRCDupeCheck=1\n", false}}) {
    SCOPED_TRACE(c.flags);
    TearDown();
    SetUp();
    Configure(c.flags);
    Message m = Echo("JAM.ECHO", 1);
    if (c.ownPath) m.path = {"240/5 100"};
    Message fresh = Echo("JAM.ECHO", 2);
    // By checksum the first copy is new and the second a duplicate; by
    // PATH every copy is one.
    Put("in", "0000AB01.PKT", kHub, "GEHEIM", {m, fresh, m});
    EXPECT_EQ(Txr2("TOSS") & 2, 2) << Err();
    const int dupes = c.ownPath ? 2 : 1;
    const auto area = Read(EchoAreas()[0]);
    std::map<std::string, int> want{{"JAM.ECHO 2", 1}};
    if (!c.ownPath) want["JAM.ECHO 1"] = 1;
    EXPECT_EQ(Subjects(area), want);
    const auto filed = DupeArea();
    ASSERT_EQ(filed.size(), static_cast<size_t>(dupes));
    EXPECT_TRUE(Has(filed[0].text, "\x01ORIGAREA: JAM.ECHO\r")) << filed[0].text;
    EXPECT_TRUE(Has(filed[0].text, "Erste Zeile von JAM.ECHO 1\r")) << filed[0].text;
    EXPECT_EQ(Statistics(), "imported 3  exported 0  Netmail 0  Dupes " + std::to_string(dupes) + "  Bad 0");
    const auto duper = LogMatches("DUPER");
    ASSERT_EQ(duper.size(), 1u) << Log();
    EXPECT_EQ(duper[0].substr(12), "2:240/5      " + std::to_string(dupes) + " Msgs");

    // The checksums outlive the run: the same message comes again.
    Put("in", "0000AB02.PKT", kHub, "GEHEIM", {m});
    Txr2("TOSS");
    EXPECT_EQ(DupeArea().size(), static_cast<size_t>(dupes + 1));
    EXPECT_EQ(Read(EchoAreas()[0]).size(), want.size() == 2 ? 2u : 1u);
  }
}

TEST_F(Toss, PacketsThatFailTheirChecksAreSetAsideOrLeft) {
  const auto full = packet_maker::MakePacket(kHub, kUs, "GEHEIM", {Echo("JAM.ECHO", 3)});
  WriteText(home_ / "in" / "0000AB03.PKT", std::string(full.begin(), full.begin() + 57));
  auto type3 = full;
  type3[18] = 3;  // the packet type word
  WriteText(home_ / "in" / "0000AB04.PKT", std::string(type3.begin(), type3.end()));
  // Damaged packets from outside are set aside; no slip of ours keeps mail
  // waiting, so the run has no failure bit.
  EXPECT_EQ(Txr2("TOSS"), 0) << Err();
  // A wrong packet password or another system's address may be a slip in
  // our own configuration (pktpwd=, an address): that mail waits for the
  // sysop, and the run says so.
  Put("in", "0000AB01.PKT", kHub, "FALSCH", {Echo("JAM.ECHO", 1)});
  Put("in", "0000AB02.PKT", kHub, "GEHEIM", {Echo("JAM.ECHO", 2)}, TNodeAddr{2, 240, 77, 0});
  EXPECT_EQ(Txr2("TOSS"), 8) << Err();
  EXPECT_EQ(Files(home_ / "in"), (std::vector<std::string>{"0000AB01.PWD", "0000AB02.DST",
                                                           "0000AB03.BAD", "0000AB04.BAD"}));
  EXPECT_EQ(fs::file_size(home_ / "in" / "0000AB03.BAD"), 57u);
  EXPECT_TRUE(Read(EchoAreas()[0]).empty());
  EXPECT_EQ(LogMatches("0000AB03.PKT kuerzer als ein Packet-Header, als .BAD beiseitegelegt").size(), 1u)
      << Log() << Out() << Err();
  EXPECT_EQ(LogMatches("0000AB04.PKT Typ 3, kein Typ-2-Packet, als .BAD beiseitegelegt").size(), 1u)
      << Log();
  // Set aside once: the next run does not report them again.
  EXPECT_EQ(Txr2("TOSS"), 0) << Err();
  EXPECT_EQ(LogMatches("beiseitegelegt").size(), 2u) << Log();
  EXPECT_FALSE(LogMatches("PKTPWDERROR>Packet-Passwort-Fehler von 2:240/5").empty()) << Log();
  EXPECT_FALSE(LogMatches("PKTDESTERR> Pkt nicht an eigene Aka, von: 2:240/5-> an: 2:240/77").empty())
      << Log();
  // The error notes for the link wait in the notification file.
  const std::string sayErr = ReadText(home_ / "znsayerr.txr");
  EXPECT_TRUE(Has(sayErr, "PKTPWDERR 2:240/5")) << sayErr;
  EXPECT_TRUE(Has(sayErr, "PKTDESTAKA 2:240/5")) << sayErr;
}

TEST_F(Toss, UntrustedPacketGivesAtMost26NetmailsAndNoEchomail) {
  std::vector<Message> msgs;
  for (int n = 1; n <= 30; ++n) msgs.push_back(Netmail(n, kStranger));
  msgs.push_back(Echo("JAM.ECHO", 1));
  Put("unsec", "0000AB01.PKT", kStranger, "", msgs);
  // An untrusted packet that begins with echomail stops at once.
  Put("unsec", "0000AB02.PKT", kStranger, "", {Echo("JAM.ECHO", 2), Netmail(40, kStranger)});
  Txr2("TOSS");
  EXPECT_EQ(Files(home_ / "unsec"), (std::vector<std::string>{"0000AB01.XXX", "0000AB02.XXX"}));
  // The sysop's report on the packets follows them into the folder.
  std::map<std::string, int> tossed;
  for (const auto& [subject, count] : Subjects(Netmails()))
    if (subject.starts_with("Netmail ")) tossed[subject] = count;
  std::map<std::string, int> want;
  for (int n = 1; n <= 26; ++n) want["Netmail " + std::to_string(n)] = 1;
  EXPECT_EQ(tossed, want);
  EXPECT_TRUE(Read(EchoAreas()[0]).empty());
  EXPECT_TRUE(BadArea().empty());
}

// A file attach of a link that may send files names them in the inbound
// its packet came to, whatever paths its subject gave; the exit code tells
// of the netmail and the echomail written.
TEST_F(Toss, FileAttachNamesPointIntoTheInboundOnly) {
  std::string links = ReadText(home_ / "txrlink.ini");
  links.insert(links.find("level=10\n"), "FAttachOk=1\n");
  WriteText(home_ / "txrlink.ini", links);
  Message attach = Netmail(1);
  attach.attr = 0x10;  // file attach
  attach.subject = "/etc/passwd ..\\..\\x C:\\FILES\\A.ZIP";
  Put("in", "0000AD01.PKT", kHub, "GEHEIM", {attach, Echo("JAM.ECHO", 1)});
  EXPECT_EQ(Txr2("TOSS") & 3, 3) << Err();
  // Names too long for one subject go into a netmail each.
  std::string names;
  for (const Stored& s : Netmails()) {
    if (s.header.FromName != attach.from) continue;
    names += (names.empty() ? "" : " ") + s.header.Subject;
    EXPECT_TRUE(s.header.Attr & MsgAttr::FileAttach) << s.header.Subject;
  }
  EXPECT_EQ(names, Dir("in") + "A.ZIP " + Dir("in") + "passwd") << Err();
}

TEST_F(Toss, TwoPassTossBuffersEchomailForTossII) {
  Configure("TwoPassToss=1\n");
  std::vector<Message> msgs;
  for (const AreaDef& a : EchoAreas()) msgs.push_back(Echo(a.tag, 1));
  msgs.push_back(Netmail(1));
  Put("in", "0000AB01.PKT", kHub, "GEHEIM", msgs);
  Txr2("TOSS");
  EXPECT_TRUE(Files(home_ / "in").empty());
  for (const AreaDef& a : EchoAreas()) EXPECT_TRUE(Read(a).empty()) << a.tag;
  EXPECT_EQ(Netmails().size(), 1u);  // netmail is not buffered
  EXPECT_EQ(Files(home_ / "work"), (std::vector<std::string>{"localpkt.000"}));
  EXPECT_FALSE(fs::exists(home_ / "import.log"));

  Txr2("TOSSII");
  EXPECT_TRUE(Files(home_ / "work").empty());
  for (const AreaDef& a : EchoAreas()) {
    const auto stored = Read(a);
    ASSERT_EQ(stored.size(), 1u) << a.tag;
    EXPECT_TRUE(Has(stored[0].text, StoredText(Echo(a.tag, 1)))) << stored[0].text;
  }
  EXPECT_EQ(ReadText(home_ / "import.log"), "JAM.ECHO\nSQ.ECHO\nHMB.ECHO\nMSG.ECHO\n");
  EXPECT_EQ(Netmails().size(), 1u);
}

// A JAM base another program holds locked (the cleaner packing it) cannot
// take the echomail: it waits in the buffer packet with its area, and TOSSII
// stores it there once the lock is gone; nothing of it becomes a netmail.
TEST_F(Toss, EchomailForALockedBaseWaitsInTheBufferForTossII) {
  const AreaDef jam = EchoAreas()[0];
  const int fd = LockedJamBase(jam);
  ASSERT_GE(fd, 0);
  Put("in", "0000AC01.PKT", kHub, "GEHEIM", {Echo(jam.tag, 1)});
  Txr2("TOSS");
  EXPECT_TRUE(Files(home_ / "in").empty());
  EXPECT_TRUE(Read(jam).empty());
  // The TOSSII of the toss run found the base still locked: the message
  // waits in a buffer packet of its own, and that is reported with the cause.
  const std::vector<std::string> buffers = Files(home_ / "work");
  ASSERT_EQ(buffers.size(), 1u);
  EXPECT_EQ(buffers[0].rfind("localpkt.", 0), 0u) << buffers[0];
  // The log says why, as a note rather than an error: the area is being
  // packed (a lock held that long is the cleaner's) and its mail waits.
  const auto said = LogMatches("Area JAM.ECHO wird gerade gepackt: ihre Mail wartet und wird danach gespeichert (1 Nachricht(en) warten");
  ASSERT_FALSE(said.empty()) << Log();
  for (const std::string& line : said) EXPECT_EQ(line.find("ERROR"), std::string::npos) << line;
  EXPECT_TRUE(LogMatches("write to area").empty()) << Log();
  EXPECT_TRUE(LogMatches("-> LocalPKT").empty()) << Log();
  EXPECT_TRUE(LogMatches("nicht geleert").empty()) << Log();
  ::close(fd);

  Txr2("TOSSII");
  const auto stored = Read(jam);
  ASSERT_EQ(stored.size(), 1u) << Err();
  EXPECT_TRUE(Has(stored[0].text, StoredText(Echo(jam.tag, 1)))) << stored[0].text;
  EXPECT_TRUE(Netmails().empty());
  EXPECT_TRUE(BadArea().empty());
  EXPECT_TRUE(Files(home_ / "work").empty());
}

// Echomail that waits in a buffer packet because its base was locked is
// stored by the next toss run once the lock is gone, as the cron lines of
// the manual run it: no TOSSII needed on the command line.
TEST_F(Toss, ATossRunStoresWhatWaitsInTheBufferOnceTheBaseCanBeWritten) {
  const AreaDef jam = EchoAreas()[0];
  const int fd = LockedJamBase(jam);
  ASSERT_GE(fd, 0);
  Put("in", "0000AC02.PKT", kHub, "GEHEIM", {Echo(jam.tag, 1), Echo(jam.tag, 2)});
  EXPECT_EQ(Cron("txr2", "TOSS SCAN PACK MGR") & 8, 8) << Err();
  EXPECT_TRUE(Read(jam).empty());
  EXPECT_EQ(Files(home_ / "work").size(), 1u);
  EXPECT_FALSE(LogMatches("Area JAM.ECHO wird gerade gepackt: ihre Mail wartet und wird danach gespeichert (2 Nachricht(en) warten").empty()) << Log();
  ::close(fd);

  EXPECT_EQ(Cron("txr2", "TOSS SCAN PACK MGR"), 2) << Err();
  EXPECT_EQ(Subjects(Read(jam)), (std::map<std::string, int>{{"JAM.ECHO 1", 1}, {"JAM.ECHO 2", 1}})) << Log();
  EXPECT_TRUE(Files(home_ / "work").empty());
  EXPECT_TRUE(BadArea().empty());
  EXPECT_TRUE(Netmails().empty());
}

// A toss beside the cleaner's pack, in each format: a JAM, Squish or Hudson
// base whose lock the pack holds (a Squish base is refused already on
// opening) keeps the mail waiting with a note that the area is being
// packed, no error; the next toss stores it. A *.MSG folder takes new
// files beside a pack, under numbers above all it renumbers.
TEST_F(Toss, MailForABaseBeingPackedWaitsWithANoteInEveryFormat) {
  int packet = 0;
  for (const AreaDef& area : EchoAreas()) {
    SCOPED_TRACE(area.tag);
    fs::remove(home_ / "TAVRIX.LOG");
    const bool waits = area.type != 'N';
    std::unique_ptr<TMsgBase> held = HeldAsWhilePacked(area);
    ASSERT_TRUE(held);
    Put("in", "0000AD0" + std::to_string(++packet) + ".PKT", kHub, "GEHEIM", {Echo(area.tag, 1)});
    EXPECT_EQ(Cron("txr2", "TOSS"), waits ? 8 : 2) << Log();
    EXPECT_EQ(Read(area).size(), waits ? 0u : 1u);
    EXPECT_TRUE(LogMatches("ERROR").empty()) << Log();
    EXPECT_TRUE(LogMatches("Error").empty()) << Log();
    EXPECT_EQ(LogMatches("Area " + area.tag + " wird gerade gepackt: ihre Mail wartet und wird danach gespeichert (1 Nachricht(en) warten").size(),
              waits ? 1u : 0u) << Log();
    CloseMsgBase(held);

    EXPECT_EQ(Cron("txr2", "TOSS"), waits ? 2 : 0) << Log();
    EXPECT_EQ(Subjects(Read(area)), (std::map<std::string, int>{{area.tag + " 1", 1}})) << Log();
    EXPECT_TRUE(Files(home_ / "work").empty());
    EXPECT_TRUE(BadArea().empty());
    EXPECT_TRUE(Netmails().empty());
  }
}

// The JAM base writes the echomail of a packet as one batch. A batch that
// cannot be written is handed back to its messages: each waits in the buffer
// packet as a message whose own write failed does, and TOSSII stores it.
TEST_F(Toss, EchomailOfALostBatchWaitsInTheBufferForTossII) {
  const AreaDef jam = EchoAreas()[0];
  auto created = OpenOrCreateMsgBase(MsgBaseType::Jam, jam.path, 0);
  ASSERT_NE(created, nullptr);
  CloseMsgBase(created);
  // A text file that refuses every write: the lock and the header are fine.
  fs::remove(jam.path + ".jdt");
  fs::create_symlink("/dev/full", jam.path + ".jdt");
  Put("in", "0000AC01.PKT", kHub, "GEHEIM", {Echo(jam.tag, 1), Echo(jam.tag, 2), Echo(jam.tag, 3)});
  Txr2("TOSS");
  EXPECT_TRUE(Files(home_ / "in").empty()) << Log();
  EXPECT_EQ(Files(home_ / "work").size(), 1u);
  EXPECT_FALSE(LogMatches("JAM.ECHO -> LocalPKT").empty()) << Log();
  fs::remove(jam.path + ".jdt");
  WriteText(fs::path(jam.path + ".jdt"), "");
  EXPECT_TRUE(Read(jam).empty());

  Txr2("TOSSII");
  EXPECT_EQ(Subjects(Read(jam)), (std::map<std::string, int>{{"JAM.ECHO 1", 1}, {"JAM.ECHO 2", 1}, {"JAM.ECHO 3", 1}}))
      << Log();
  EXPECT_TRUE(Netmails().empty());
  EXPECT_TRUE(Files(home_ / "work").empty());
}

// A full Hudson base (its text file holds every block the format can
// number) takes no more: what the hub sends for it waits in the buffer
// packet. Each run says so once for the area, with the count and the cause,
// not once or twice a message, and ends with the failure bit; once the
// base has room again, the next run stores it all.
TEST_F(Toss, EchomailForAFullHudsonBaseWaitsAndEachRunNamesTheAreaOnce) {
  const AreaDef hudson = EchoAreas()[2];
  auto created = OpenOrCreateMsgBase(MsgBaseType::Hudson, Dir("hmb"), hudson.board);
  ASSERT_NE(created, nullptr);
  CloseMsgBase(created);
  fs::path text;
  for (const std::string& name : Files(home_ / "hmb"))
    if (znstring::STUPCASE(name) == "MSGTXT.BBS") text = home_ / "hmb" / name;
  ASSERT_FALSE(text.empty());
  fs::resize_file(text, (65280 + 2) * 256);
  std::vector<Message> msgs;
  for (int n = 1; n <= 30; ++n) msgs.push_back(Echo(hudson.tag, n));
  msgs.push_back(Echo("JAM.ECHO", 1));
  Put("in", "0000AF01.PKT", kHub, "GEHEIM", msgs);

  const std::string named = "ERROR     > Error: beim schreiben in HMB.ECHO -> LocalPKT: 30 Nachricht(en) warten in " +
                            Dir("work") + "localpkt.*, Base " + Dir("hmb") + " nimmt die Nachricht nicht an";
  for (size_t run = 1; run <= 3; ++run) {
    SCOPED_TRACE(run);
    const int code = Cron("txr2", "TOSS SCAN PACK");
    EXPECT_EQ(code & 8, 8) << code << "\n" << Err();
    EXPECT_EQ(LogMatches(named).size(), run) << Log();
    EXPECT_EQ(LogMatches("ERROR").size(), run) << Log();
    EXPECT_TRUE(Read(hudson).empty());
  }
  EXPECT_EQ(Read(EchoAreas()[0]).size(), 1u);

  // Packed by the sysop, the base has room again.
  fs::resize_file(text, 0);
  const int code = Cron("txr2", "TOSS SCAN PACK");
  EXPECT_EQ(code & 8, 0) << code << "\n" << Err();
  EXPECT_EQ(code & 2, 2) << code;
  EXPECT_EQ(Read(hudson).size(), 30u);
  EXPECT_TRUE(Files(home_ / "work").empty());
}

// Forty echomails for JAM.ECHO with names, subjects and texts of their own,
// for independent JAM readers to find again in the tossed area.
std::vector<Message> PeerSamples() {
  std::vector<Message> msgs;
  for (int n = 1; n <= 40; ++n) {
    Message m = Echo("JAM.ECHO", n);
    m.from = "Sender " + std::to_string(n);
    m.to = "Receiver " + std::to_string(n % 7);
    for (int line = 0; line < n % 4; ++line)
      m.body += "Line " + std::to_string(line) + " of " + std::to_string(n) + "\r";
    msgs.push_back(m);
  }
  return msgs;
}

// The stored text of a tossed sample: its body and the origin line.
std::vector<std::string> StoredLines(const Message& m) {
  std::vector<std::string> body;
  std::istringstream lines(m.body + " * Origin: test (2:240/5)\r");
  for (std::string line; std::getline(lines, line, '\r');) body.push_back(line);
  return body;
}

// jamnntpd serves the tossed area: every message comes out with its names,
// subject and text as the packet gave them.
void ExpectJamnntpdReadsTheSamples(const std::string& work, const std::string& stem,
                                   const std::vector<Message>& msgs) {
  std::string raw;
  ASSERT_EQ(jamnntpd_peer::FetchGroup(work, "JAM.ECHO", "2:240/100", stem, raw), 0);
  ASSERT_TRUE(raw.find("211 40 1 40 JAM.ECHO") != std::string::npos) << raw.substr(0, 300);
  const auto articles = jamnntpd_peer::ParseArticles(raw);
  ASSERT_EQ(articles.size(), msgs.size());
  for (size_t i = 0; i < msgs.size(); ++i) {
    SCOPED_TRACE(i);
    const Message& m = msgs[i];
    const jamnntpd_peer::Article& a = articles[i];
    EXPECT_EQ(a.Header("X-JAM-From"), m.from + " <2:240/5>");
    // The tossed header keeps the packet's destination, our aka.
    EXPECT_EQ(a.Header("X-JAM-To"), m.to + " <2:240/100>");
    EXPECT_EQ(a.Header("Subject"), m.subject);
    EXPECT_EQ(a.Header("X-JAM-MSGID"), m.msgid);
    EXPECT_EQ(a.body, StoredLines(m));
  }
}

// fidonet-jam reads the tossed area's files: headers, subfields and texts,
// numbered from 1 in tossing order.
void ExpectFidonetJamReadsTheSamples(const std::string& stem, const std::vector<Message>& msgs) {
  fidonet_jam_peer::Base base;
  std::string errors;
  ASSERT_EQ(fidonet_jam_peer::ReadBase(stem, base, errors), 0) << errors;
  EXPECT_EQ(base.active, msgs.size());
  ASSERT_EQ(base.messages.size(), msgs.size());
  for (size_t i = 0; i < msgs.size(); ++i) {
    SCOPED_TRACE(i);
    const Message& m = msgs[i];
    const fidonet_jam_peer::Message& stored = base.messages[i];
    EXPECT_EQ(stored.number, i + 1);
    EXPECT_EQ(stored.Field("SENDERNAME"), m.from);
    EXPECT_EQ(stored.Field("RECEIVERNAME"), m.to);
    EXPECT_EQ(stored.Field("SUBJECT"), m.subject);
    EXPECT_EQ(stored.Field("MSGID"), m.msgid);
    EXPECT_EQ(stored.Field("OADDRESS"), "2:240/5");
    EXPECT_EQ(stored.Field("DADDRESS"), "2:240/100");
    EXPECT_EQ(stored.TextLines(), StoredLines(m));
  }
}

// Independent JAM readers read every tossed echomail: fidonet-jam wherever
// Node.js runs, the i386 jamnntpd too where the kernel runs 32-bit programs.
TEST_F(Toss, IndependentReadersReadEveryTossedEchomail) {
  TAVRIX_REQUIRE_PEER(fidonet_jam_peer::Available(), "fidonet-jam (scripts/fetch-jam-reader fetches it)");
  const std::vector<Message> msgs = PeerSamples();
  Put("in", "0000AB01.PKT", kHub, "GEHEIM", msgs);
  ASSERT_EQ(Txr2("TOSS") & 2, 2) << Err();

  const std::string stem = Dir("jam") + "echo";
  ExpectFidonetJamReadsTheSamples(stem, msgs);
  if (jamnntpd_peer::Available())
    ExpectJamnntpdReadsTheSamples(root_.string(), stem, msgs);
  else
    std::printf("jamnntpd does not run here (no 32-bit programs): fidonet-jam alone read the area\n");
}

}  // namespace
