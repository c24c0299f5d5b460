// Ordinary slips of a sysop, each made on a home of its own and met by the
// real programs run as cron runs them (no terminal, working directory "/"):
// a store that fails to read leaves the compiled stores as they were and the
// areas connected after the fix; mistyped command words, addresses and file
// names end with exit code 8 and say why; help needs no configuration;
// COMPILE names what is wrong with file and line; files holding passwords
// stay private; echomail for a link without a packer is reported, kept and
// packed once a packer is set.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "platform/locks.h"
#include "shared/msgbase/mem_msg.h"
#include "shared/msgbase/msgbase_factory.h"
#include "shared/msgbase/pkt_base.h"
#include "support/znlib/zndate.h"
#include "support/znlib/znstring.h"
#include "tests/support/packet_maker.h"
#include "tests/support/peer_required.h"
#include "tests/support/program_home.h"

namespace {

using namespace program_home;
using packet_maker::Message;

const TNodeAddr kUs{2, 240, 100, 0};
const TNodeAddr kHub{2, 240, 5, 0};   // uplink, packer Z
const TNodeAddr kDown{2, 240, 7, 0};  // downlink without a packer

class Slips : public ProgramHome {
 protected:
  Slips() : ProgramHome("txrslip") {}

  void SetUp() override {
    ProgramHome::SetUp();
    MakeHome();
  }

  std::string Dir(const char* name) const { return (home_ / name).string() + "/"; }

  std::string MainIni() const {
    return "[TXRAKA]\nMainAka=2:240/100\n[TXRPATH]\nWorkPath=" + Dir("work") + "\nInBound=" + Dir("in") +
           "\nUnSecInBound=" + Dir("unsec") + "\nLocalInbound=" + Dir("local") + "\nOutBound=" + Dir("out") +
           "\nTmpOutBound=" + Dir("tmpout") + "\n[TXRLIMITS]\nMinDiskSpace=0\n[MAILER]\nMailer=BINKLEY\n" +
           "[NETMAILFOLDER]\nBaseTyp=N\nPath=" + Dir("netmail") + "\n";
  }
  static std::string LinkIni(const std::string& downPacker = " ") {
    return "[2:240/5]\nsysop=Hans Muster\nuseaka=2:240/100\npktpwd=GEHEIM\nCheckPktPWD=1\nSendErrMsg=1\n"
           "level=10\ngroup=A\npacker=Z\n"
           "[2:240/7]\nsysop=Linux Punkt\nuseaka=2:240/100\nlevel=10\ngroup=A\npacker=" +
           downPacker + "\n";
  }
  std::string AreaIni(const std::string& echoPath = "", bool withBad = true) const {
    std::string s = "[FIDO.GER]\nNr=0\nPath=" + (echoPath.empty() ? Dir("jam") + "fidoger" : echoPath) +
                    "\nBasetyp=J\nGroup=A\nTyp=E\nMainaka=2:240/100\nOrigin=Testsystem\n"
                    "Linkcount=2\nLink=2:240/5\nLink=2:240/7\n\n"
                    "[DUPES]\nNr=0\nPath=" + Dir("jam") + "dupes\nBasetyp=J\nGroup=A\nTyp=D\nMainaka=2:240/100\n\n";
    if (withBad)
      s += "[BAD]\nNr=0\nPath=" + Dir("jam") + "bad\nBasetyp=J\nGroup=A\nTyp=B\nMainaka=2:240/100\n\n";
    return s;
  }

  void MakeHome() {
    fs::remove_all(home_);
    for (const char* d : {"in", "unsec", "local", "work", "out", "tmpout", "netmail", "jam"})
      fs::create_directories(home_ / d);
    WriteText(home_ / "tavrix.ini", MainIni());
    WriteText(home_ / "txrlink.ini", LinkIni());
    WriteText(home_ / "txrarea.ini", AreaIni());
  }

  // Written with a time `seconds` ahead, so the next start sees it newer
  // than any store compiled before.
  void Edit(const std::string& name, const std::string& text, int seconds) {
    WriteText(home_ / name, text);
    fs::last_write_time(home_ / name, fs::file_time_type::clock::now() + std::chrono::seconds(seconds));
  }

  std::string Console() const { return Out() + Err(); }

  // The packets addressed to `dest` in the outbound and temporary outbound.
  int PacketsFor(const TNodeAddr& dest) {
    int count = 0;
    for (const char* dir : {"out", "tmpout"})
      for (const std::string& name : Files(home_ / dir)) {
        if (znstring::STUPCASE(name).find(".PKT") == std::string::npos) continue;
        TPktBase pkt;
        pkt.SetPath((home_ / dir / name).string());
        if (pkt.Open() != 0) continue;
        TNodeAddr to{};
        pkt.GetDest(to);
        pkt.Close();
        if (to == dest) ++count;
      }
    return count;
  }

  std::vector<std::string> Texts(char type, const std::string& path) {
    std::vector<std::string> texts;
    auto base = OpenMsgBase(StoredBaseType::FromLetter(type), path, 0);
    if (!base) return texts;
    TMemMsg msg;
    for (base->SeekMsg(1); base->Found(); base->SeekNext()) {
      base->ReadMsg(&msg);
      texts.push_back(msg.GetSubject() + "|" + std::string(msg.TextView()));
    }
    CloseMsgBase(base);
    return texts;
  }

  int LogCount(const std::string& part) const {
    int n = 0;
    std::istringstream in(Log());
    for (std::string line; std::getline(in, line);) n += Has(line, part) ? 1 : 0;
    return n;
  }

  void HubSends(const std::string& name, int n) {
    Message m;
    m.area = "FIDO.GER";
    m.orig = kHub;
    m.dest = kUs;
    m.subject = "Vom Hub " + std::to_string(n);
    m.msgid = "2:240/5 " + std::to_string(30000000 + n);
    m.seenby = {"240/5 100"};
    m.path = {"240/5"};
    ASSERT_TRUE(packet_maker::WritePacket((home_ / "in" / name).string(),
                                          packet_maker::MakePacket(kHub, kUs, "GEHEIM", {m})));
  }

  // From now on the programs run as a user who may not write `path`, nor
  // read it unless `readable`, as when it belongs to another user (the
  // mailer's): for root, whom modes do not stop, the scratch root goes to
  // another user and `path` stays root's. Permit undoes it.
  void Forbid(const fs::path& path, bool readable) {
    constexpr unsigned kOther = 65534;
    const bool dir = fs::is_directory(path);
    forbidden_ = path;
    if (geteuid() == 0) {
      for (const auto& entry : fs::recursive_directory_iterator(root_))
        ASSERT_EQ(lchown(entry.path().c_str(), kOther, kOther), 0);
      ASSERT_EQ(chown(root_.c_str(), kOther, kOther), 0);
      ASSERT_EQ(chown(path.c_str(), 0, 0), 0);
      fs::permissions(path, fs::perms(dir ? (readable ? 0755 : 0700) : (readable ? 0644 : 0600)));
      CronAsUser(kOther);
    } else {
      fs::permissions(path, fs::perms(readable ? (dir ? 0555 : 0444) : 0));
    }
  }
  void Permit() {
    if (forbidden_.empty()) return;
    // A packet the run set aside is there no more under its name.
    if (fs::exists(forbidden_))
      fs::permissions(forbidden_, fs::perms(fs::is_directory(forbidden_) ? 0755 : 0644));
    // Root's runs again: a home of another user would be refused as unsafe.
    if (geteuid() == 0) {
      for (const auto& entry : fs::recursive_directory_iterator(root_))
        ASSERT_EQ(lchown(entry.path().c_str(), 0, 0), 0);
      ASSERT_EQ(chown(root_.c_str(), 0, 0), 0);
    }
    forbidden_.clear();
    CronAsUser(0);
  }
  void TearDown() override {
    Permit();
    ProgramHome::TearDown();
  }
  fs::path forbidden_;

  // Posts a local echomail into FIDO.GER.
  int PostLocal(const std::string& text) {
    WriteText(root_ / "post.txt", text);
    return Cron("txrpost2", "'" + (root_ / "post.txt").string() + "' FIDO.GER -subj:Lokal");
  }
};

// A text store that does not read ends the start before any compiled store
// is written; fixed, the next run finds the areas still connected and sends
// local mail to the uplink.
TEST_F(Slips, AFailedStartLeavesTheStoresAndTheLinks) {
  const std::string longPath = "/" + std::string(90, 'p') + "/fidoger";
  struct Case {
    const char* name;
    std::string file, slipped;
    std::vector<std::string> said;
  };
  const std::vector<Case> cases = {
      {"comment with # in txrlink.ini", "txrlink.ini", "# meine Links\n" + LinkIni(),
       {"txrlink.ini", "Zeile 1: # meine Links"}},
      {"comment with # in txrarea.ini", "txrarea.ini", "\n# Areas\n" + AreaIni(),
       {"txrarea.ini", "Zeile 2: # Areas"}},
      {"area path longer than its field", "txrarea.ini", AreaIni(longPath),
       {"txrarea.ini Zeile 3: Path von Area FIDO.GER ist 99 Zeichen lang, erlaubt sind 79"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MakeHome();
    ASSERT_EQ(Cron("txr2", "toss -NoZip"), 0) << Console();
    const std::string areaTxr = ReadText(home_ / "txrarea.txr");
    const std::string linkTxr = ReadText(home_ / "txrlink.txr");
    ASSERT_FALSE(areaTxr.empty());
    const std::string good = ReadText(home_ / c.file);

    // The sysop edits both text files; one of them has the slip.
    Edit("txrarea.ini", ReadText(home_ / "txrarea.ini"), 10);
    Edit("txrlink.ini", ReadText(home_ / "txrlink.ini"), 10);
    Edit(c.file, c.slipped, 10);
    EXPECT_EQ(Cron("txr2", "toss -NoZip"), 8);
    for (const std::string& part : c.said) {
      EXPECT_TRUE(Has(Console(), part)) << part << "\n" << Console();
      EXPECT_TRUE(Has(Log(), part)) << part;
    }
    EXPECT_EQ(ReadText(home_ / "txrarea.txr"), areaTxr);
    EXPECT_EQ(ReadText(home_ / "txrlink.txr"), linkTxr);
    EXPECT_EQ(ReadText(home_ / c.file), c.slipped);

    Edit(c.file, good, 20);
    ASSERT_EQ(PostLocal("Hallo Welt\n"), 0) << Console();
    EXPECT_EQ(Cron("txr2", "toss -NoZip"), 2) << Console();
    EXPECT_EQ(PacketsFor(kHub), 1);
    EXPECT_EQ(PacketsFor(kDown), 1);
  }
}

// A text store the run cannot read ends the start as one that does not
// parse: no compiled store is written from it, and once it reads again,
// with the same time stamp, the areas and links are all there.
TEST_F(Slips, AnUnreadableStoreEndsTheStartAndIsReadOnceItCanBe) {
  for (const char* file : {"txrlink.ini", "txrarea.ini", "txrgroup.ini", "txruplnk.ini", "txrzip.ini"}) {
    SCOPED_TRACE(file);
    MakeHome();
    if (!fs::exists(home_ / file)) WriteText(home_ / file, "; leer\n");
    ASSERT_EQ(Cron("txr2", "toss -NoZip"), 0) << Console();
    const std::string areaTxr = ReadText(home_ / "txrarea.txr");
    const std::string linkTxr = ReadText(home_ / "txrlink.txr");
    Edit("txrarea.ini", ReadText(home_ / "txrarea.ini"), 10);
    Edit("txrlink.ini", ReadText(home_ / "txrlink.ini"), 10);
    Forbid(home_ / file, false);
    EXPECT_EQ(Cron("txr2", "toss -NoZip"), 8);
    const std::string said = (home_ / file).string() + ": nicht lesbar";
    EXPECT_TRUE(Has(Console(), said)) << Console();
    EXPECT_TRUE(Has(Log(), said)) << Log();
    EXPECT_EQ(ReadText(home_ / "txrarea.txr"), areaTxr);
    EXPECT_EQ(ReadText(home_ / "txrlink.txr"), linkTxr);

    Permit();
    ASSERT_EQ(PostLocal("Hallo Welt\n"), 0) << Console();
    EXPECT_EQ(Cron("txr2", "toss -NoZip"), 2) << Console();
    EXPECT_EQ(PacketsFor(kHub), 1);
    EXPECT_EQ(PacketsFor(kDown), 1);
  }
}

// Echomail that has nowhere to go is never erased: its packet is set aside
// and the log says why and which packet.
TEST_F(Slips, EchomailWithNowhereToGoIsSetAside) {
  struct Case {
    const char* name;
    std::function<void()> slip;
    std::string tag, cause;
  };
  const Case cases[] = {
      {"no bad area", [this] { WriteText(home_ / "txrarea.ini", AreaIni("", false)); }, "GIBTS.NICHT",
       "kein Badarea"},
      {"no area store", [this] { fs::remove(home_ / "txrarea.ini"); }, "FIDO.GER", "keine Areas"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MakeHome();
    c.slip();
    Message m;
    m.area = c.tag;
    m.orig = kHub;
    m.dest = kUs;
    m.subject = "Irgendwohin";
    const std::vector<uint8_t> bytes = packet_maker::MakePacket(kHub, kUs, "GEHEIM", {m});
    const std::string packet(bytes.begin(), bytes.end());
    ASSERT_TRUE(packet_maker::WritePacket((home_ / "in" / "0000AB01.PKT").string(), bytes));
    Cron("txr2", "toss -NoZip");
    EXPECT_EQ(Files(home_ / "in"), std::vector<std::string>{"0000AB01.BAD"}) << Console();
    EXPECT_EQ(ReadText(home_ / "in" / "0000AB01.BAD"), packet);
    EXPECT_EQ(LogCount("ERROR     > " + c.cause), 1) << Log();
    EXPECT_TRUE(Has(Log(), (home_ / "in" / "0000AB01.PKT").string())) << Log();
  }
}

// A word that is no command is a typing error, never a run that did nothing.
TEST_F(Slips, UnknownCommandWordsExit8) {
  WriteText(root_ / "post.txt", "Text\n");
  const std::string post = "'" + (root_ / "post.txt").string() + "'";
  struct Case {
    const char* program;
    std::string args, word;
    bool logged;
  };
  const Case cases[] = {
      {"txr2", "TOSSS", "TOSSS", true},
      {"txr2", "toss scann /ALL", "scann", true},
      // Command words in switch form, and a switch txr2 does not read.
      {"txr2", "-TOSS -SCAN -PACK", "-TOSS", true},
      {"txr2", "/TOSS", "/TOSS", true},
      {"txr2", "scan /Sqush", "/Sqush", true},
      {"txrcln2", "-PACK", "-PACK", true},
      {"txrcln2", "PAKC", "PAKC", true},
      {"txrcln2", "pack lnk /JAM", "lnk", true},
      {"txrpost2", post + " FIDO.GER Betreff", "Betreff", false},
      {"txrcfg2", "COMPIL", "COMPIL", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program + std::string(" ") + c.args);
    fs::remove(home_ / "TAVRIX.LOG");
    EXPECT_EQ(Cron(c.program, c.args), 8);
    EXPECT_TRUE(Has(Err(), "unbekannte")) << Console();
    EXPECT_TRUE(Has(Err(), c.word)) << Console();
    EXPECT_TRUE(Has(Err(), std::string(c.program) + " ?")) << Console();
    if (c.logged) {
      EXPECT_EQ(LogCount("ERROR     > unbekannter Befehl: " + c.word), 1) << Log();
    }
  }
  EXPECT_TRUE(Files(home_ / "local").empty());
  // Switches and the arguments of NOTIFY are no unknown words.
  EXPECT_EQ(Cron("txr2", "scan /ALL -NoZip /jam -Squish /HMB /Ezy /MSG -Debug"), 0) << Console();
  EXPECT_NE(Cron("txr2", "notify 2:240/5 %LIST"), 8) << Console();
  EXPECT_FALSE(Has(Err(), "unbekannt")) << Console();
}

// A run without its configuration says where it looked for it.
TEST_F(Slips, AMissingConfigurationIsNamed) {
  fs::remove(home_ / "tavrix.ini");
  WriteText(root_ / "post.txt", "Text\n");
  const std::string said = (home_ / "tavrix.ini").string() + ": nicht gefunden; gesucht in " +
                           home_.string() + "/ (aus TAVRIX=" + home_.string() + ")";
  for (const auto& [program, args] : std::vector<std::pair<std::string, std::string>>{
           {"txr2", "toss"}, {"txrcln2", "pack"}, {"txrpost2", "'" + (root_ / "post.txt").string() + "' FIDO.GER"}}) {
    SCOPED_TRACE(program);
    EXPECT_EQ(Cron(program, args), 8);
    EXPECT_TRUE(Has(Err(), said)) << Console();
  }
}

// Help needs neither a configuration nor a home; it names the Linux programs.
TEST_F(Slips, HelpWithoutAConfiguration) {
  fs::remove_all(home_);
  struct Case {
    const char* program;
    std::string shown;
  };
  const Case cases[] = {{"txr2", "txr2 toss"},
                        {"txrcln2", "Aufruf: txrcln2"},
                        {"txrpost2", "txrpost2  textfilename"},
                        {"txrcfg2", "txrcfg2  STAT"},
                        {"txrinst2", "Aufruf: txrinst2"}};
  for (const Case& c : cases)
    for (const char* ask : {"-?", "/?", "?", "-h", "--help"}) {
      SCOPED_TRACE(c.program + std::string(" ") + ask);
      EXPECT_EQ(Cron(c.program, std::string("'") + ask + "'"), 0);
      EXPECT_TRUE(Has(Out(), c.shown)) << Console();
      for (const char* os2 : {".EXE", ".exe", "TXRCLEAN", "Init Fehler"})
        EXPECT_FALSE(Has(Console(), os2)) << os2 << "\n" << Console();
    }
  EXPECT_FALSE(fs::exists(home_));
  // Each batch word's help names the file it writes by default.
  EXPECT_EQ(Cron("txrcfg2", "--help"), 0);
  EXPECT_TRUE(Has(Out(), "STAT  -group:AbCD -file:areastat.lst")) << Out();
  EXPECT_TRUE(Has(Out(), "LINKSTAT  -group:aBCde -file:linkstat.lst")) << Out();
}

// Without TAVRIX there is no home: asked for help or for work, the programs
// write nothing beside themselves, and a run says why it did nothing.
TEST_F(Slips, WithoutAHomeNothingIsWrittenBesideThePrograms) {
  WriteText(root_ / "post.txt", "Text\n");
  struct Case {
    const char* program;
    std::string args;
    int exitCode;
    std::string said;
  };
  const Case cases[] = {
      {"txr2", "--help", 0, "txr2 toss"},
      {"txr2", "toss", 8, "TAVRIX ist nicht gesetzt"},
      {"txrcln2", "pack", 8, "TAVRIX ist nicht gesetzt"},
      {"txrpost2", "'" + (root_ / "post.txt").string() + "' FIDO.GER", 8, "TAVRIX ist nicht gesetzt"},
      {"txrcfg2", "COMPIL", 8, "txrcfg2: unbekannter Befehl: COMPIL  (txrcfg2 ? zeigt alle Befehle)"},
      {"txrinst2", "", 1, "Aufruf: txrinst2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program + std::string(" ") + c.args);
    EXPECT_EQ(CronWithoutHome(c.program, c.args), c.exitCode);
    EXPECT_TRUE(Has(Console(), c.said)) << Console();
  }
  std::vector<std::string> shipped{"txrlng.cfg"};
  for (const Case& c : cases) shipped.push_back(c.program);
  std::sort(shipped.begin(), shipped.end());
  shipped.erase(std::unique(shipped.begin(), shipped.end()), shipped.end());
  EXPECT_EQ(Files(bin_), shipped);
}

// txrpost2 refuses what it cannot post as asked, and posts text as text.
TEST_F(Slips, PosterRefusesSlipsAndKeepsTheTextWhole) {
  WriteText(root_ / "post.txt", "Text\n");
  const std::string post = "'" + (root_ / "post.txt").string() + "'";
  struct Case {
    std::string args, said;
  };
  const Case cases[] = {
      {post + " NETMAIL -dest:2:5020", "Adresse -dest:2:5020 ung"},
      {post + " FIDO.GER -orig:2:240", "Adresse -orig:2:240 ung"},
      {post + " FIDO.GER -subject:Verschrieben", "unbekannter Parameter: -subject:Verschrieben"},
      {post + " FIDO.GER -f:x -subj:a.zip -ORIGIN:2:240/1", "unbekannter Parameter: -ORIGIN:2:240/1"},
      {post + " GIBTS.NICHT", "Ziel-Area <GIBTS.NICHT> im Tavrix-AreaSetup nicht vorhanden"},
      {"'" + (root_ / "fehlt.txt").string() + "' FIDO.GER", "nicht gefunden"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    EXPECT_EQ(Cron("txrpost2", c.args), 8);
    EXPECT_TRUE(Has(Err(), c.said)) << Console();
  }
  EXPECT_TRUE(Files(home_ / "local").empty());
  EXPECT_EQ(Texts('N', Dir("netmail")).size(), 0u);

  const std::string text = std::string("vor dem NUL\0nach dem NUL\n", 25) +
                           "\x01MSGID: 9:9/9 gefälscht\nSEEN-BY: 9/9\nletzte Zeile\n";
  ASSERT_EQ(PostLocal(text), 0) << Console();
  EXPECT_TRUE(Has(Out(), "1 NUL-Bytes")) << Console();
  ASSERT_EQ(Cron("txr2", "toss -NoZip"), 2) << Console();
  const auto stored = Texts('J', Dir("jam") + "fidoger");
  ASSERT_EQ(stored.size(), 1u);
  const std::string& msg = stored[0];
  for (const char* part : {"vor dem NULnach dem NUL\r", "@MSGID: 9:9/9 gef", " SEEN-BY: 9/9\r",
                           "letzte Zeile\r", "--- TXRPost/2", " * Origin: Testsystem (2:240/100)"})
    EXPECT_TRUE(Has(msg, part)) << part << "\n" << msg;
  EXPECT_FALSE(Has(msg, "\x01MSGID: 9:9/9")) << msg;
}

// COMPILE checks the configuration: each slip named with file and line.
TEST_F(Slips, CompileNamesEverySlip) {
  const std::string ini = (home_ / "tavrix.ini").string();
  const std::string links = (home_ / "txrlink.ini").string();
  const std::string areas = (home_ / "txrarea.ini").string();
  struct Case {
    const char* name;
    std::function<void()> slip;
    int exitCode;
    std::vector<std::string> said;
  };
  auto replace = [this](const char* file, const std::string& from, const std::string& to) {
    std::string text = ReadText(home_ / file);
    text.replace(text.find(from), from.size(), to);
    Edit(file, text, 10);
  };
  const std::vector<Case> cases = {
      {"a good home", [] {}, 0,
       {"COMPILE: 0 Fehler, 1 Warnungen", "Link 2:240/7 hat keinen Packer, ist aber mit Echoarea FIDO.GER"}},
      {"tavrix.ini missing", [&] { fs::remove(ini); }, 8,
       {ini + ": nicht gefunden; gesucht in " + home_.string() + "/ (aus TAVRIX=" + home_.string()}},
      {"inbound missing", [&] { fs::remove_all(home_ / "in"); }, 8,
       {ini + " Zeile 5: InBound " + Dir("in") + " fehlt"}},
      {"relative path", [&] { replace("tavrix.ini", "LocalInbound=" + Dir("local"), "LocalInbound=local/"); }, 8,
       {ini + " Zeile 7: LocalInbound local/ ist relativ"}},
      {"incomplete main address", [&] { replace("tavrix.ini", "MainAka=2:240/100", "MainAka=2:240"); }, 8,
       {ini + " Zeile 2: MainAka 2:240 ist keine vollst"}},
      {"no bad area", [&] { Edit("txrarea.ini", AreaIni("", false), 10); }, 8,
       {areas + ": keine Area f"}},
      {"link option set to a word that is no switch value",
       [&] { replace("txrlink.ini", "CheckPktPWD=1", "CheckPktPWD=ja"); }, 8,
       {links + " Zeile 5: CheckPktPWD=ja ist kein Schalterwert", "Stores nicht compiliert"}},
      {"area option set to a word that is no switch value",
       [&] { replace("txrarea.ini", "Origin=Testsystem", "Passive=nein"); }, 8,
       {areas + " Zeile 8: Passive=nein ist kein Schalterwert", "Stores nicht compiliert"}},
      {"main switch set to a word that is no switch value",
       [&] { Edit("tavrix.ini", MainIni() + "[TXRFLAGS]\nMultiline=ja\n", 10); }, 8,
       {ini + " Zeile 18: Multiline=ja ist kein Schalterwert"}},
      {"misspelt key", [&] { replace("tavrix.ini", "InBound=", "InBund="); }, 8,
       {ini + " Zeile 5: unbekannter Schluessel InBund in [TXRPATH]"}},
      {"misspelt section", [&] { replace("tavrix.ini", "[TXRPATH]", "[TXRPATHS]"); }, 8,
       {ini + " Zeile 3: unbekannter Abschnitt [TXRPATHS]"}},
      {"misspelt link key", [&] { replace("txrlink.ini", "pktpwd=", "pktpw="); }, 8,
       {links + " Zeile 4: unbekannter Schluessel pktpw in [2:240/5]"}},
      {"misspelt area key", [&] { replace("txrarea.ini", "Origin=", "Orgin="); }, 8,
       {areas + " Zeile 8: unbekannter Schluessel Orgin in [FIDO.GER]"}},
      {"misspelt packer section", [&] { Edit("txrzip.ini", "[ZIPP]\nAdd=zip -j %A %F\n", 10); }, 8,
       {(home_ / "txrzip.ini").string() + " Zeile 1: unbekannter Abschnitt [ZIPP]"}},
      {"duplicate link", [&] { Edit("txrlink.ini", LinkIni() + "[2:240/5]\nsysop=Noch einer\n", 10); }, 8,
       {links + " Zeile 16: Link [2:240/5] steht schon in Zeile 1"}},
      {"duplicate area", [&] { Edit("txrarea.ini", AreaIni() + "[fido.ger]\nPath=" + Dir("jam") + "x\nBasetyp=J\nTyp=E\n", 10); }, 8,
       {areas + " Zeile 29: Area [fido.ger] steht schon in Zeile 1"}},
      {"link of an area that is no link", [&] { replace("txrarea.ini", "Link=2:240/7", "Link=2:240/8"); }, 8,
       {areas + " Zeile 11: Link=2:240/8 von Area FIDO.GER steht nicht in txrlink.ini"}},
      {"route to a word that is no address", [&] { Edit("txrroute.cfg", "; Routing\n2:240/5x 2:*\n", 10); }, 8,
       {(home_ / "txrroute.cfg").string() + " Zeile 2: 2:240/5x ist keine vollstaendige Adresse"}},
      {"route to no link", [&] { Edit("txrroute.cfg", "2:240/9 2:*\n", 10); }, 8,
       {(home_ / "txrroute.cfg").string() + " Zeile 1: Routeto 2:240/9 steht nicht in txrlink.ini"}},
      {"blanks around = and a byte-order mark",
       [&] {
         std::string text = MainIni();
         text.replace(text.find("InBound="), 8, "InBound = ");
         Edit("tavrix.ini", "\xEF\xBB\xBF" + text, 10);
       },
       0, {"COMPILE: 0 Fehler, 1 Warnungen"}},
      {"outbound missing", [&] { fs::remove_all(home_ / "out"); }, 0,
       {"OutBound " + Dir("out") + " fehlte und wurde angelegt"}},
      {"unknown base type", [&] { replace("txrarea.ini", "Basetyp=J", "Basetyp=Q"); }, 8,
       {areas + " Zeile 4: Basetyp=Q ist unbekannt (erlaubt: H J S N E L R K P) in Area FIDO.GER"}},
      {"blank base type", [&] { replace("txrarea.ini", "Basetyp=J", "Basetyp="); }, 8,
       {areas + " Zeile 4: Basetyp fehlt"}},
      {"no base type line", [&] { replace("txrarea.ini", "Basetyp=J\n", ""); }, 8,
       {areas + " Zeile 1: Basetyp fehlt (erlaubt: H J S N E L R K P) in Area FIDO.GER"}},
      {"unknown area kind", [&] { replace("txrarea.ini", "Typ=E", "Typ=X"); }, 8,
       {areas + " Zeile 6: Typ=X ist unbekannt (erlaubt: E N L B D *) in Area FIDO.GER"}},
      {"link file with # comment", [&] { Edit("txrlink.ini", "# Links\n" + LinkIni(), 10); }, 8,
       {"Zeile 1: # Links", "Stores nicht compiliert"}},
      {"area path too long",
       [&] { Edit("txrarea.ini", AreaIni("/" + std::string(90, 'p') + "/fidoger"), 10); }, 8,
       {"Path von Area FIDO.GER ist 99 Zeichen lang", "Stores nicht compiliert"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MakeHome();
    c.slip();
    EXPECT_EQ(Cron("txrcfg2", "COMPILE"), c.exitCode) << Console();
    for (const std::string& part : c.said) EXPECT_TRUE(Has(Console(), part)) << part << "\n" << Console();
  }
  EXPECT_TRUE(fs::is_directory(home_ / "out"));
}

// A remark of the sysop's own, as the manual invites it, in any section of
// any file: COMPILE finds no error in it and a run says nothing about it,
// so cron mails nothing.
TEST_F(Slips, ARemarkIsNoSlip) {
  Edit("tavrix.ini", MainIni() + "Remark=Mailer laeuft als fido\n", 10);
  Edit("txrlink.ini", "[2:240/5]\nremark=mein Hub\n" + LinkIni().substr(10), 10);
  std::string areas = AreaIni();
  areas.insert(areas.find("[DUPES]\n") + 8, "REMARK=nie geleert\n");
  Edit("txrarea.ini", areas, 10);
  Edit("txrzip.ini", "[ZIP]\nRemark=aus Debian\nExtract=/bin/true %A\nAdd=/bin/true %A %F\n", 10);
  EXPECT_EQ(Cron("txrcfg2", "COMPILE"), 0) << Console();
  EXPECT_TRUE(Has(Console(), "COMPILE: 0 Fehler, 1 Warnungen")) << Console();
  EXPECT_FALSE(Has(Console(), "emark")) << Console();
  EXPECT_EQ(Cron("txr2", "scan"), 0) << Console();
  EXPECT_EQ(Err(), "");
}

// Each slip is named by its own cause and file, never by one it resembles.
TEST_F(Slips, EachCauseIsNamed) {
  const std::string ini = (home_ / "tavrix.ini").string();
  const std::string readOnlyHome = "Home-Verzeichnis " + home_.string() + "/ ist nicht beschreibbar";
  auto multiline = [&] { Edit("tavrix.ini", MainIni() + "[TXRFLAGS]\nMultiline=1\n", 0); };
  struct Case {
    const char* name;
    std::function<void()> slip;
    std::string program, args, said, notSaid;
  };
  const std::vector<Case> cases = {
      {"read-only home, a run", [&] { multiline(); Forbid(home_, true); }, "txr2", "toss -NoZip", readOnlyHome,
       "anderen Line"},
      {"read-only home, COMPILE", [&] { multiline(); Forbid(home_, true); }, "txrcfg2", "COMPILE", readOnlyHome,
       "anderer Task"},
      {"unreadable tavrix.ini", [&] { Forbid(home_ / "tavrix.ini", false); }, "txr2", "toss -NoZip",
       ini + ": nicht lesbar", "Netmail"},
      {"quoted path",
       [&] {
         std::string text = MainIni();
         text.replace(text.find("InBound=") + 8, Dir("in").size(), "\"" + Dir("in") + "\"");
         Edit("tavrix.ini", text, 10);
       },
       "txrcfg2", "COMPILE", ini + " Zeile 5: InBound \"" + Dir("in") + "\" steht in Anfuehrungszeichen", "relativ"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Permit();
    MakeHome();
    c.slip();
    EXPECT_EQ(Cron(c.program, c.args), 8) << Console();
    EXPECT_TRUE(Has(Console(), c.said)) << Console();
    EXPECT_FALSE(Has(Console(), c.notSaid)) << Console();
  }
}

// The programs rewrite the sysop's own files as the sysop wrote them: the
// comments, the order and only the keys that were there, with the values
// the run changed.
TEST_F(Slips, RewrittenConfigurationFilesKeepTheSysopsLayout) {
  const std::string links = "; Links von 2:240/100\n" + LinkIni() + "; Ende\n";
  std::string areas = AreaIni();
  areas.replace(areas.find("[FIDO.GER]"), 10, "; Echo vom Hub\n[FIDO.GER]");
  areas = "; Areas, nicht alphabetisch\n" + areas;
  Edit("txrlink.ini", links, 0);
  Edit("txrarea.ini", areas, 0);

  HubSends("0000AB01.PKT", 1);
  ASSERT_EQ(Cron("txr2", "toss -NoZip"), 2) << Console();
  const std::string tossed = ReadText(home_ / "txrlink.ini");
  const std::string lastIn = "LastInDate=" + zndate::DATETOSTRING(zndate::TODAY()) + "\n";
  EXPECT_TRUE(Has(tossed, "; Links von 2:240/100\n[2:240/5]\nsysop=Hans Muster\n")) << tossed;
  EXPECT_TRUE(Has(tossed, "packer=Z\n")) << tossed;
  EXPECT_TRUE(Has(tossed, "packer= \n")) << tossed;
  EXPECT_TRUE(Has(tossed, "; Ende\n")) << tossed;
  EXPECT_LT(tossed.find(lastIn), tossed.find("[2:240/7]")) << tossed;
  EXPECT_FALSE(Has(tossed, "=0\n")) << tossed;

  ASSERT_EQ(Cron("txrcfg2", "RESETSTAT"), 0) << Console();
  const std::string reset = ReadText(home_ / "txrarea.ini");
  for (const char* part : {"; Areas, nicht alphabetisch\n", "; Echo vom Hub\n[FIDO.GER]\n"})
    EXPECT_TRUE(Has(reset, part)) << part << "\n" << reset;
  EXPECT_LT(reset.find("[FIDO.GER]"), reset.find("[DUPES]"));
  EXPECT_LT(reset.find("[DUPES]"), reset.find("[BAD]"));
  for (const char* key : {"Writelevel=", "Readlevel=", "Maxmsgs=", "Minmsgs=", "Daysold=", "Flags=", "Todayflow="})
    EXPECT_FALSE(Has(reset, key)) << key << "\n" << reset;
  EXPECT_TRUE(Has(ReadText(home_ / "txrlink.ini"), "; Links von 2:240/100\n")) << ReadText(home_ / "txrlink.ini");
}

// The mail processor's own path check names a missing inbound, once, and
// the toss that could not look there ends with the failure bit.
TEST_F(Slips, TheRunReportsAMissingInbound) {
  fs::remove_all(home_ / "unsec");
  EXPECT_EQ(Cron("txr2", "toss -NoZip -Debug"), 8) << Console();
  EXPECT_EQ(LogCount("ERROR     > UnSecInBound " + Dir("unsec") + " fehlt"), 1) << Log();
  EXPECT_FALSE(Has(Log(), "Check Path Setup = OK")) << Log();
}

// Mail in an inbound the run may read but not write is left where it is:
// tossed, it could never be erased and would come again with every run.
TEST_F(Slips, AnInboundTheRunCannotWriteIsNotTossed) {
  HubSends("0000AB01.PKT", 1);
  Forbid(home_ / "in", true);
  for (int run = 1; run <= 2; ++run) {
    SCOPED_TRACE(run);
    EXPECT_EQ(Cron("txr2", "toss -NoZip"), 8) << Console();
    EXPECT_EQ(Texts('J', Dir("jam") + "fidoger").size(), 0u);
    EXPECT_EQ(LogCount("ERROR     > InBound " + Dir("in") + " ist nicht beschreibbar"), run) << Log();
  }
  EXPECT_EQ(Files(home_ / "in"), std::vector<std::string>{"0000AB01.PKT"});
}

// An outbound the run cannot write gets nothing packed into it, and every
// run says so instead of passing the link off as online.
TEST_F(Slips, AnOutboundTheRunCannotWriteIsNamedEveryRun) {
  HubSends("0000AB01.PKT", 1);
  Forbid(home_ / "out", true);
  // The first run tosses the echomail, the second finds nothing new.
  for (const int run : {1, 2}) {
    SCOPED_TRACE(run);
    EXPECT_EQ(Cron("txr2", "toss"), (run == 1 ? 2 : 0) | 8) << Console();
    EXPECT_EQ(LogCount("ERROR     > OutBound " + Dir("out") + " ist nicht beschreibbar"), run) << Log();
    EXPECT_FALSE(Has(Console(), "ist online")) << Console();
  }
  // The tossed mail waits for the downlink in the temporary outbound.
  EXPECT_EQ(Texts('J', Dir("jam") + "fidoger").size(), 1u);
  EXPECT_GE(PacketsFor(kDown), 1);
  EXPECT_TRUE(Files(home_ / "out").empty());
}

// Without a temporary outbound, the toss writes the links' packets into
// the outbound itself. One the run may not write (another owner) is no
// lack of room: every run names the folder and the cause and ends with the
// failure bit while the forwards wait; the first run that may write it
// sends them on.
TEST_F(Slips, AnOutboundTheRunMayNotWriteHoldsTheForwardsAndFailsEveryRun) {
  std::string ini = MainIni();
  const std::string tmpOut = "\nTmpOutBound=" + Dir("tmpout");
  ini.erase(ini.find(tmpOut), tmpOut.size());
  WriteText(home_ / "tavrix.ini", ini);
  WriteText(home_ / "txrlink.ini", LinkIni("Z"));
  HubSends("0000AB01.PKT", 1);
  Forbid(home_ / "out", true);
  const std::string named = "ERROR     > OutBound " + Dir("out") + " ist nicht beschreibbar (Eigentuemer und Rechte pruefen)";
  for (const int run : {1, 2}) {
    SCOPED_TRACE(run);
    const int code = Cron("txr2", "toss -NoZip");
    EXPECT_EQ(code & 8, 8) << code << "\n" << Console();
    EXPECT_EQ(LogCount(named), run) << Log();
    EXPECT_EQ(LogCount("bis im Outbound Platz ist"), 0) << Log();
  }
  EXPECT_EQ(LogCount("warten in " + Dir("work") + "held/"), 1) << Log();
  EXPECT_EQ(LogCount("bis " + Dir("out") + " beschreibbar ist"), 1) << Log();
  EXPECT_EQ(Texts('J', Dir("jam") + "fidoger").size(), 1u);
  EXPECT_EQ(PacketsFor(kDown), 0);

  Permit();
  const int code = Cron("txr2", "toss -NoZip");
  EXPECT_EQ(code & 8, 0) << code << "\n" << Console();
  EXPECT_EQ(PacketsFor(kDown), 1);
  EXPECT_EQ(Texts('J', Dir("jam") + "fidoger").size(), 1u);
}

// A slip in tavrix.ini that leaves the inbound unset is named at start, and
// the toss that could not look for mail ends with exit code 8 and says why.
TEST_F(Slips, AMisspeltInboundFailsTheTossWithItsCause) {
  const std::string ini = (home_ / "tavrix.ini").string();
  struct Case {
    const char* name;
    std::string from, to, warned, missingKey;
  };
  // Without the whole section the outbound is missing too, and named first.
  const Case cases[] = {
      {"misspelt key", "InBound=", "InBund=", ini + " Zeile 5: unbekannter Schluessel InBund in [TXRPATH]", "InBound"},
      {"misspelt section", "[TXRPATH]", "[TXRPATHS]", ini + " Zeile 3: unbekannter Abschnitt [TXRPATHS]", "OutBound"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MakeHome();
    std::string text = MainIni();
    text.replace(text.find(c.from), c.from.size(), c.to);
    WriteText(home_ / "tavrix.ini", text);
    HubSends("0000AB01.PKT", 1);
    EXPECT_EQ(Cron("txr2", "toss -NoZip"), 8) << Console();
    // On stderr, which cron mails also when stdout goes to /dev/null.
    EXPECT_TRUE(Has(Err(), "Warnung: " + c.warned)) << Console();
    EXPECT_EQ(LogCount("Warnung: " + c.warned), 1) << Log();
    EXPECT_EQ(LogCount("ERROR     > " + c.missingKey + " ist nicht gesetzt (" + ini + " [TXRPATH])"), 1) << Log();
    EXPECT_EQ(Files(home_ / "in"), std::vector<std::string>{"0000AB01.PKT"});
  }
}

// A slip that leaves the hub's mail waiting ends the run with the failure
// bit, its cause on stderr, whatever else the run did: cron's mail and a
// wrapper that acts on the exit code must not take it for a run that worked.
TEST_F(Slips, ARunThatLeavesMailWaitingEndsWithTheFailureBit) {
  const std::string ini = (home_ / "tavrix.ini").string();
  auto replace = [this](const char* file, const std::string& from, const std::string& to) {
    std::string text = ReadText(home_ / file);
    ASSERT_NE(text.find(from), std::string::npos) << from;
    text.replace(text.find(from), from.size(), to);
    Edit(file, text, 10);
  };
  struct Case {
    const char* name;
    std::function<void()> slip;
    std::string said;
  };
  const std::vector<Case> cases = {
      {"missing inbound", [&] { replace("tavrix.ini", "InBound=" + Dir("in"), "InBound=" + Dir("inn")); },
       "InBound " + Dir("inn") + " fehlt"},
      {"relative inbound", [&] { replace("tavrix.ini", "InBound=" + Dir("in"), "InBound=in/"); },
       "InBound in/ fehlt"},
      {"quoted inbound", [&] { replace("tavrix.ini", "InBound=" + Dir("in"), "InBound=\"" + Dir("in") + "\""); },
       "steht in Anfuehrungszeichen"},
      {"main address that is no node", [&] { replace("tavrix.ini", "MainAka=2:240/100", "MainAka=2:240"); },
       "MainAka=2:240 ist keine Nodenummer"},
      {"typo in the hub's section", [&] { replace("txrlink.ini", "[2:240/5]", "[2:240/50]"); }, "beiseitegelegt"},
      {"typo in the hub's packet password key", [&] { replace("txrlink.ini", "pktpwd=", "pktpw="); },
       "unbekannter Schluessel pktpw"},
      {"missing area store", [&] { fs::remove(home_ / "txrarea.ini"); }, "beiseitegelegt"},
      {"unreadable packet", [&] { Forbid(home_ / "in" / "0000AB01.PKT", false); }, "nicht zu oeffnen"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Permit();
    MakeHome();
    HubSends("0000AB01.PKT", 1);
    c.slip();
    const int code = Cron("txr2", "toss -NoZip");
    EXPECT_EQ(code & 8, 8) << code << "\n" << Console();
    EXPECT_TRUE(Has(Err(), c.said)) << Console();
  }
}

// A bundle whose archiver cannot start (a typo in its command, a misspelt
// key, an archiver not installed) is not damaged: it waits under its name,
// every run ends with the failure bit and says why, and the first run after
// the fix unpacks and tosses it.
TEST_F(Slips, ABundleWhoseArchiverCannotStartWaitsForTheFix) {
  TAVRIX_REQUIRE_PEER(peer_required::OnPath("zip"), "zip");
  TAVRIX_REQUIRE_PEER(peer_required::OnPath("unzip"), "unzip");
  const std::string packers = (home_ / "txrzip.ini").string();
  const std::string good = "[ZIP]\nExtract=unzip -o -j -qq %a -d %p\nAdd=zip -j -q %a %f\n";
  // A search path with zip alone, as on a machine without unzip.
  const fs::path zipOnly = root_ / "zip-only";
  fs::create_directories(zipOnly);
  fs::create_symlink(fs::path(peer_required::FullPathOf("zip")), zipOnly / "zip");
  struct Case {
    const char* name;
    std::string packerFile;  // empty: none
    std::string searchPath;
    std::string why;
  };
  const Case cases[] = {
      {"typo in the command", "[ZIP]\nExtract=unzipp -o -j -qq %a -d %p\nAdd=zip -j -q %a %f\n", "",
       "der Entpacker fuer ZIP startet nicht (Extract= in [ZIP] von " + packers + " und PATH pruefen)"},
      {"misspelt key", "[ZIP]\nExtrct=unzip -o -j -qq %a -d %p\nAdd=zip -j -q %a %f\n", "",
       "kein Entpacker fuer ZIP eingetragen (Extract= in [ZIP] von " + packers +
           " fehlt oder ist falsch geschrieben)"},
      {"unzip not installed", "", zipOnly.string(),
       "kein Entpacker fuer ZIP auf dem PATH und keine " + packers},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MakeHome();
    if (!c.packerFile.empty()) WriteText(home_ / "txrzip.ini", c.packerFile);
    HubSends("0000AB01.PKT", 1);
    ASSERT_EQ(Shell("cd '" + Dir("in") + "' && zip -q 0000AB01.SU0 0000AB01.PKT && rm 0000AB01.PKT"), 0);
    auto run = [&] {
      return c.searchPath.empty() ? Cron("txr2", "toss -NoZip") : CronWithSearchPath("txr2", "toss -NoZip", c.searchPath);
    };
    for (int n = 1; n <= 2; ++n) {
      SCOPED_TRACE(n);
      const int code = run();
      EXPECT_EQ(code & 8, 8) << code << "\n" << Console();
      EXPECT_TRUE(Has(Err(), "Fehler: ARCmail " + Dir("in") + "0000AB01.SU0 nicht entpackt, es wartet: " + c.why))
          << Console();
      EXPECT_EQ(Files(home_ / "in"), std::vector<std::string>{"0000AB01.SU0"});
    }
    EXPECT_TRUE(Texts('J', Dir("jam") + "fidoger").empty());
    // The fix: the archiver as it should be, found where it should be.
    WriteText(home_ / "txrzip.ini", good);
    const int code = Cron("txr2", "toss -NoZip");
    EXPECT_EQ(code & 8, 0) << code << "\n" << Console();
    EXPECT_EQ(code & 2, 2) << code << "\n" << Console();
    EXPECT_TRUE(Files(home_ / "in").empty());
    EXPECT_EQ(Texts('J', Dir("jam") + "fidoger").size(), 1u);
  }
}

// A slip in an area's Basetyp keeps its echomail out of its base: it waits
// in the buffer packet, and every run that leaves it there ends with the
// failure bit and names the area, the count and the cause, not only the
// first; the first run after the fix stores it.
TEST_F(Slips, EchomailKeptOutOfItsBaseByABasetypSlipFailsEveryRun) {
  WriteText(home_ / "txrlink.ini", LinkIni("Z"));
  std::string slipped = AreaIni();
  const std::string good = "Basetyp=J\nGroup=A\nTyp=E";
  slipped.replace(slipped.find(good), good.size(), "Basetyp=X\nGroup=A\nTyp=E");
  Edit("txrarea.ini", slipped, 10);
  HubSends("0000AB01.PKT", 1);
  const std::string named = "beim schreiben in FIDO.GER -> LocalPKT: 1 Nachricht(en) warten in " + Dir("work") +
                            "localpkt.*, Basetyp X ist unbekannt";
  for (int run = 1; run <= 3; ++run) {
    SCOPED_TRACE(run);
    const int code = Cron("txr2", "toss -NoZip");
    EXPECT_EQ(code & 8, 8) << code << "\n" << Console();
    EXPECT_TRUE(Has(Err(), named)) << Console();
    EXPECT_TRUE(Texts('J', Dir("jam") + "fidoger").empty());
  }
  Edit("txrarea.ini", AreaIni(), 20);
  const int code = Cron("txr2", "toss -NoZip");
  EXPECT_EQ(code & 8, 0) << code << "\n" << Console();
  EXPECT_EQ(code & 2, 2) << code;
  EXPECT_EQ(Texts('J', Dir("jam") + "fidoger").size(), 1u);
  for (const std::string& name : Files(home_ / "work")) EXPECT_NE(name.rfind("localpkt.", 0), 0u) << name;
}

// A slip in the routing file keeps a netmail for a system that is no link
// in the netmail folder, rather than sending it straight to a system the
// mailer of a leaf never calls; the run ends with the failure bit.
TEST_F(Slips, ARoutingTypoHoldsTheNetmail) {
  WriteText(home_ / "txrroute.cfg", "2.240/5 *\n");
  auto folder = OpenOrCreateMsgBase(MsgBaseType::FidoMsg, Dir("netmail"), 0);
  ASSERT_NE(folder, nullptr);
  TMemMsg msg;
  msg.Clear(MsgType::Netmail);
  msg.SetFrom("Sysop");
  msg.SetTo("Fremder");
  msg.SetSubject("Hallo");
  msg.SetOrig(kUs);
  msg.SetDest(TNodeAddr{2, 5020, 99, 0});
  msg.SetIntl();
  msg.SetAttr(MsgAttr::Local, true);
  msg.PutString("Hallo\r");
  ASSERT_EQ(folder->WriteMsg(&msg), 0);
  CloseMsgBase(folder);

  // The netmail packets of the outbound, by the node they are for (Binkley
  // style: net and node in hex).
  auto netmailPackets = [this] {
    std::vector<std::string> names;
    for (const std::string& name : Files(home_ / "out"))
      if (znstring::STUPCASE(name).ends_with(".OUT")) names.push_back(znstring::STUPCASE(name));
    return names;
  };
  const int code = Cron("txr2", "pack -NoZip");
  EXPECT_EQ(code & 8, 8) << code << "\n" << Console();
  EXPECT_TRUE(Has(Err(), "Netmail an 2:5020/99 bleibt im Netmailordner")) << Console();
  EXPECT_EQ(netmailPackets(), std::vector<std::string>{});
  EXPECT_EQ(Texts('N', Dir("netmail")).size(), 1u);

  // Mended, the netmail goes to the hub.
  WriteText(home_ / "txrroute.cfg", "2:240/5 *\n");
  EXPECT_EQ(Cron("txr2", "pack -NoZip") & 8, 0) << Console();
  EXPECT_EQ(netmailPackets(), std::vector<std::string>{"00F00005.OUT"}) << Console();
}

// COMPILE counts as errors what keeps mail from moving: an outbound it may
// not write, an archiver command with a typo, an archiver not on PATH.
TEST_F(Slips, CompileCountsWhatKeepsMailFromMoving) {
  const std::string zipIni = (home_ / "txrzip.ini").string();
  struct Case {
    const char* name;
    std::function<void()> slip;
    std::string said;
  };
  const std::vector<Case> cases = {
      {"unwritable outbound", [&] { Forbid(home_ / "out", true); }, "OutBound " + Dir("out") + " ist nicht beschreibbar"},
      {"extractor with a typo",
       [&] { WriteText(home_ / "txrzip.ini", "[ZIP]\nExtract=unzipp -o -j %a -d %p\nAdd=/bin/true %a %f\n"); },
       "ZIP Extract: Programm unzipp nicht gefunden"},
      {"archiver not on PATH",
       [&] { WriteText(home_ / "txrzip.ini", "[ZIP]\nExtract=/bin/true %a\nAdd=tavrixzip -j %a %f\n"); },
       "ZIP Add: Programm tavrixzip nicht gefunden"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Permit();
    MakeHome();
    c.slip();
    EXPECT_EQ(Cron("txrcfg2", "COMPILE"), 8) << Console();
    EXPECT_TRUE(Has(Console(), c.said)) << Console();
    EXPECT_FALSE(Has(Console(), "COMPILE: 0 Fehler")) << Console();
  }
}

// Cron's `env -i` leaves no PATH at all: COMPILE looks the archivers up
// where a run finds and starts them then, and finds what the run unpacks
// with.
TEST_F(Slips, WithoutPathCompileFindsTheArchiversTheRunStarts) {
  TAVRIX_REQUIRE_PEER(peer_required::OnPath("zip"), "zip");
  TAVRIX_REQUIRE_PEER(peer_required::OnPath("unzip"), "unzip");
  WriteText(home_ / "txrlink.ini", LinkIni("Z"));
  WriteText(home_ / "txrzip.ini", "[ZIP]\nExtract=unzip -o -j -qq %A -d %P\nAdd=zip -j -q %A %F\n");
  EXPECT_EQ(CronWithoutPath("txrcfg2", "COMPILE"), 0) << Console();
  EXPECT_FALSE(Has(Console(), "nicht gefunden")) << Console();
  HubSends("0000AB01.PKT", 1);
  ASSERT_EQ(Shell("cd '" + Dir("in") + "' && zip -q 0000AB01.SU0 0000AB01.PKT && rm 0000AB01.PKT"), 0);
  EXPECT_EQ(CronWithoutPath("txr2", "toss -NoZip") & 8, 0) << Console();
  EXPECT_EQ(Texts('J', Dir("jam") + "fidoger").size(), 1u) << Log();
}

// COMPILE says each finding once, though the stores are loaded twice (at
// the start and for the compile).
TEST_F(Slips, CompileSaysEachFindingOnce) {
  std::string links = LinkIni();
  links.replace(links.find("CheckPktPWD=1"), 13, "CheckPktPWD=ja");
  Edit("txrlink.ini", links, 10);
  EXPECT_EQ(Cron("txrcfg2", "COMPILE"), 8) << Console();
  const std::string said = "CheckPktPWD=ja ist kein Schalterwert";
  const std::string console = Console();
  size_t count = 0;
  for (size_t at = console.find(said); at != std::string::npos; at = console.find(said, at + 1)) ++count;
  EXPECT_EQ(count, 1u) << console;
}

// Without TAVRIX the batch words refuse as txr2 does: nothing is written
// beside the programs, and the exit code says it failed.
TEST_F(Slips, BatchWordsWithoutAHomeRefuse) {
  for (const char* word : {"STAT", "COMPILE", "LINKSTAT"}) {
    SCOPED_TRACE(word);
    EXPECT_EQ(CronWithoutHome("txrcfg2", word), 8) << Console();
    EXPECT_TRUE(Has(Err(), "tavrix.ini: nicht gefunden")) << Console();
    EXPECT_EQ(Files(bin_), (std::vector<std::string>{"txrcfg2", "txrlng.cfg"}));
  }
}

// A netmail the folder did not take stays with its packet and is not
// counted in the run's statistics as one that arrived.
TEST_F(Slips, ANetmailThatWasNotSavedIsNotCounted) {
  Message m;
  m.orig = kHub;
  m.dest = kUs;
  m.to = "Sysop";
  m.subject = "Fuer dich";
  ASSERT_TRUE(packet_maker::WritePacket((home_ / "in" / "0000AB02.PKT").string(),
                                        packet_maker::MakePacket(kHub, kUs, "GEHEIM", {m})));
  Forbid(home_ / "netmail", true);
  const int code = Cron("txr2", "toss -NoZip");
  EXPECT_EQ(code & 8, 8) << code << "\n" << Console();
  EXPECT_EQ(LogCount("Netmail 0  Dupes"), 1) << Log();
  EXPECT_EQ(LogCount("Netmail 1  Dupes"), 0) << Log();
}

// Every program tells its version, without a home and without a terminal.
TEST_F(Slips, EveryProgramAnswersVersion) {
  for (const char* program : {"txr2", "txrcln2", "txrpost2", "txrcfg2", "txrinst2"}) {
    SCOPED_TRACE(program);
    EXPECT_EQ(CronWithoutHome(program, "--version"), 0) << Console();
    EXPECT_EQ(Out(), std::string(program) + " (Tavrix) 2.40B01\n");
    EXPECT_EQ(Err(), "");
  }
}

// The switch words a sysop writes mean what they say: "yes" locks the runs
// against each other and checks for duplicates, as "1" does.
TEST_F(Slips, SwitchWordsMeanWhatTheySay) {
  Edit("tavrix.ini", MainIni() + "[TXRFLAGS]\nMultiline=yes\nCRCDupeCheck=Yes\n", 0);
  {
    platform::LockFile held;
    ASSERT_EQ(held.Create((home_ / "tavrix.bsy").string()), 0);
    EXPECT_EQ(Cron("txr2", "toss -NoZip"), 8) << Console();
    EXPECT_TRUE(Has(Console(), "Tavrix auf einer anderen Line aufgerufen")) << Console();
  }
  fs::remove(home_ / "tavrix.bsy");
  HubSends("0000AB01.PKT", 1);
  ASSERT_EQ(Cron("txr2", "toss -NoZip"), 2) << Console();
  HubSends("0000AB02.PKT", 1);
  Cron("txr2", "toss -NoZip");
  EXPECT_EQ(Texts('J', Dir("jam") + "fidoger").size(), 1u);
  EXPECT_EQ(Texts('J', Dir("jam") + "dupes").size(), 1u);
}

unsigned Mode(const fs::path& p) {
  struct stat st {};
  return stat(p.c_str(), &st) == 0 ? (st.st_mode & 0777) : 0;
}

// Files that hold passwords are the owner's alone, backups included.
TEST_F(Slips, PasswordsStayPrivate) {
  fs::permissions(home_ / "txrlink.ini", fs::perms(0644));
  ASSERT_EQ(Cron("txrcfg2", "RESETSTAT"), 0) << Console();
  EXPECT_EQ(Mode(home_ / "txrlink.bak"), 0600u);
  EXPECT_EQ(Mode(home_ / "txrlink.ini"), 0600u);
  EXPECT_EQ(Mode(home_ / "txrlink.txr"), 0600u);

  Message m;
  m.area = "FIDO.GER";
  m.orig = kHub;
  m.dest = kUs;
  ASSERT_TRUE(packet_maker::WritePacket((home_ / "in" / "0000AB01.PKT").string(),
                                        packet_maker::MakePacket(kHub, kUs, "FALSCH", {m})));
  WriteText(home_ / "znsayerr.txr", "");
  fs::permissions(home_ / "znsayerr.txr", fs::perms(0644));
  Cron("txr2", "toss -NoZip");
  EXPECT_TRUE(Has(ReadText(home_ / "znsayerr.txr"), "FALSCH")) << Console();
  EXPECT_EQ(Mode(home_ / "znsayerr.txr"), 0600u);
}

// Echomail for a link without a packer waits, and the sysop hears of it,
// also from the exit code's failure bit of each run it waits through.
TEST_F(Slips, EchomailForALinkWithoutAPackerIsReportedKeptAndPackedLater) {
  TAVRIX_REQUIRE_PEER(peer_required::OnPath("zip"), "zip");
  HubSends("0000AB01.PKT", 1);
  ASSERT_EQ(Cron("txr2", "toss"), 2 | 8) << Console();
  const int waiting = PacketsFor(kDown);
  ASSERT_EQ(waiting, 1);
  const std::string error =
      "ERROR     > Link 2:240/7 ohne Packer: 1 Packets warten in " + (home_ / "tmpout").string();
  EXPECT_EQ(LogCount(error), 1) << Log();
  ASSERT_EQ(Cron("txr2", "zip"), 8) << Console();
  EXPECT_EQ(LogCount(error), 2) << Log();
  EXPECT_EQ(PacketsFor(kDown), waiting);

  int reports = 0;
  for (const std::string& netmail : Texts('N', Dir("netmail")))
    if (Has(netmail, "Sysopinfo") && Has(netmail, "Link 2:240/7 ohne Packer")) ++reports;
  EXPECT_EQ(reports, 1);

  Edit("txrlink.ini", LinkIni("Z"), 10);
  ASSERT_EQ(Cron("txr2", "zip"), 4) << Console();
  EXPECT_EQ(PacketsFor(kDown), 0);
  const std::string flo = ReadText(home_ / "out" / "00F00007.FLO");
  EXPECT_TRUE(Has(flo, Dir("out"))) << flo;
  EXPECT_EQ(LogCount("ohne Packer"), 2) << Log();
}

}  // namespace
