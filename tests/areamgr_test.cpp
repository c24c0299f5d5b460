// The area manager, the notify and import tasks and the daily statistics of
// txr2 on a home directory of its own: requests in the netmail folder change
// the links' connections and are answered there; only a configured link with
// its password is heard.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "shared/config/area.h"
#include "shared/config/area_collection.h"
#include "shared/config/link_collection.h"
#include "shared/config/store_snapshot.h"
#include "shared/fileio/message_proc.h"
#include "shared/msgbase/mem_msg.h"
#include "shared/msgbase/msgbase_factory.h"
#include "shared/msgbase/pkt_base.h"
#include "shared/msgbase/squish_fixture_for_tests.h"
#include "support/znlib/znstring.h"
#include "tests/support/packet_maker.h"
#include "tests/support/program_home.h"

namespace {

using namespace program_home;

TNodeAddr A(const std::string& text) {
  TNodeAddr addr{};
  znstring::ADDRSTRTOADDR(text, addr);
  return addr;
}

// A reply line about one area: the tag padded with dots, then the text.
std::string AreaLine(const std::string& tag, const std::string& text) {
  return tag + " " + std::string(39 - tag.size(), '.') + " " + text + "\r";
}

struct FolderMsg {
  std::string from, to, subject, text;
  TNodeAddr dest{};
  uint32_t attr = 0;
};

class AreaMgr : public ProgramHome {
 protected:
  AreaMgr() : ProgramHome("txrmgr") {}

  void SetUp() override {
    ProgramHome::SetUp();
    WriteText(home_ / "txrzip.ini", "; no packers\n");
    fs::create_directories(home_ / "work");
    fs::create_directories(home_ / "netmail");
    fs::create_directories(home_ / "local");
    fs::create_directories(root_ / "out");
    WriteText(home_ / "txrlink.ini",
              "[2:240/5]\nsysop=Hans Muster\nuseaka=2:240/100\nmgrpwd=GEHEIM\nlevel=10\ngroup=A\nNotify=1\n"
              "[2:240/6]\nsysop=Stille Post\nuseaka=2:240/100\nmgrpwd=ANDERS\nlevel=10\ngroup=A\n");
    WriteText(home_ / "txrarea.ini",
              "[ECHO]\nBasetyp=P\nGroup=A\nTyp=E\nMainaka=2:240/100\n"
              "[OTHER]\nBasetyp=P\nGroup=A\nTyp=E\nMainaka=2:240/100\nLink=2:240/5\n"
              "[MUST]\nBasetyp=P\nGroup=A\nTyp=E\nMainaka=2:240/100\nMandatory=1\nLink=2:240/5\n"
              "[SECRET]\nBasetyp=P\nGroup=B\nTyp=E\nMainaka=2:240/100\n");
    WriteText(home_ / "tavrix.ini",
              "[TXRAKA]\nMainAka=2:240/100\n[TXRPATH]\nWorkPath=" + (home_ / "work").string() +
                  "\nOutBound=" + (root_ / "out").string() + "/\nLocalInbound=" + (home_ / "local").string() +
                  "/\n[NETMAILFOLDER]\nBaseTyp=N\nPath=" + (home_ / "netmail").string() + "/\n");
  }

  void Request(const std::string& fromAddr, const std::string& subject, const std::string& text,
               const std::string& to = "Areafix") {
    auto folder = OpenOrCreateMsgBase(MsgBaseType::FidoMsg, (home_ / "netmail").string() + "/", 0);
    ASSERT_NE(folder, nullptr);
    TMemMsg msg;
    msg.Clear(MsgType::Netmail);
    msg.SetFrom("Hans Muster");
    msg.SetTo(to);
    msg.SetSubject(subject);
    msg.SetOrig(A(fromAddr));
    msg.SetDest(A("2:240/100"));
    msg.SetIntl();
    msg.PutString(text);
    ASSERT_EQ(folder->WriteMsg(&msg), 0);
    CloseMsgBase(folder);
  }

  std::vector<FolderMsg> Folder() {
    std::vector<FolderMsg> msgs;
    auto folder = OpenMsgBase(MsgBaseType::FidoMsg, (home_ / "netmail").string() + "/", 0);
    if (!folder) return msgs;
    TMemMsg msg;
    for (folder->SeekMsg(1); folder->Found(); folder->SeekNext()) {
      folder->ReadMsg(&msg);
      msg.ParseKludges();
      msgs.push_back({msg.GetFrom(), msg.GetTo(), msg.GetSubject(), std::string(msg.TextView()),
                      msg.Header.DestAddr, msg.Header.Attr});
    }
    CloseMsgBase(folder);
    return msgs;
  }

  // A bad area BADMAIL and a duplicate area DUPEMAIL in the text store.
  void AddBadAndDupeAreas() {
    WriteText(home_ / "txrarea.ini",
              ReadText(home_ / "txrarea.ini") + "[BADMAIL]\nBasetyp=P\nGroup=A\nTyp=B\nMainaka=2:240/100\n"
                                                 "[DUPEMAIL]\nBasetyp=P\nGroup=A\nTyp=D\nMainaka=2:240/100\n");
  }

  // Group A keeps the bases of its new areas in JAM under home/msg.
  void GroupAInJamBases() {
    WriteText(home_ / "txrgroup.ini",
              "[Group1]\nTag=A\nDesc=Fido\nAreaBaseTyp=J\nAreaPath=" + (home_ / "msg").string() + "/\n");
    fs::create_directories(home_ / "msg");
  }

  // The home's InBound: home/in.
  void AddInbound() {
    fs::create_directories(home_ / "in");
    std::string ini = ReadText(home_ / "tavrix.ini");
    ini.insert(ini.find("[TXRPATH]\n") + 10, "InBound=" + (home_ / "in").string() + "/\n");
    WriteText(home_ / "tavrix.ini", ini);
  }

  // The uplink 2:240/1 sends the first echomail of NEW.ECHO, and txr2 tosses it.
  void TossFirstNewEcho() {
    packet_maker::Message echo;
    echo.area = "NEW.ECHO";
    echo.orig = A("2:240/1");
    echo.dest = A("2:240/100");
    echo.subject = "Erste Nachricht";
    echo.body = "Hallo\r";
    ASSERT_TRUE(packet_maker::WritePacket((home_ / "in" / "00000001.PKT").string(),
                                          packet_maker::MakePacket(A("2:240/1"), A("2:240/100"), "", {echo})));
    Txr2("TOSS -NoZip");
  }

  // The messages in the JAM base of NEW.ECHO; -1 when it has none.
  int32_t NewEchoMessages() {
    auto base = OpenMsgBase(MsgBaseType::Jam, (home_ / "msg" / "NEWECHO").string(), 0);
    if (!base) return -1;
    const int32_t n = base->MsgCount();
    CloseMsgBase(base);
    return n;
  }

  // The links of an area in the text store, as its "Link=" lines.
  std::vector<std::string> AreaLinks(const std::string& tag) {
    std::vector<std::string> links;
    std::istringstream in(ReadText(home_ / "txrarea.ini"));
    std::string line;
    bool inside = false;
    while (std::getline(in, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (!line.empty() && line[0] == '[') inside = line == "[" + tag + "]";
      else if (inside && znstring::STUPCASE(line).rfind("LINK=", 0) == 0) links.push_back(line.substr(5));
    }
    return links;
  }

  // The section names of the text store, in file order.
  std::vector<std::string> StoreOrder() {
    std::vector<std::string> tags;
    std::istringstream in(ReadText(home_ / "txrarea.ini"));
    for (std::string line; std::getline(in, line);)
      if (!line.empty() && line[0] == '[') tags.push_back(line.substr(1, line.find(']') - 1));
    return tags;
  }

  // The messages of every packet in the outbound, as their texts.
  std::vector<std::string> OutboundTexts() {
    std::vector<std::string> texts;
    for (const auto& e : fs::recursive_directory_iterator(root_ / "out")) {
      TPktBase pkt;
      pkt.SetPath(e.path().string());
      if (!e.is_regular_file() || pkt.Open() != 0) continue;
      TMemMsg msg;
      while (pkt.Found() && pkt.ReadMsgInto(msg) == 0) texts.emplace_back(msg.TextView());
    }
    return texts;
  }
};

TEST_F(AreaMgr, ALinkWithItsPasswordConnectsAndDisconnectsAndIsAnswered) {
  Request("2:240/5", "geheim", "+ECHO\r-OTHER\r-MUST\rSECRET\rNOSUCH\r---\r+IGNORED\r");
  Txr2("MGR");
  EXPECT_EQ(AreaLinks("ECHO"), (std::vector<std::string>{"2:240/5"})) << ReadText(root_ / "out.txt");
  EXPECT_TRUE(AreaLinks("OTHER").empty());
  EXPECT_EQ(AreaLinks("MUST"), (std::vector<std::string>{"2:240/5"}));
  EXPECT_TRUE(AreaLinks("SECRET").empty());

  const std::vector<FolderMsg> msgs = Folder();
  ASSERT_EQ(msgs.size(), 2u);
  EXPECT_TRUE(msgs[0].attr & MsgAttr::Read);  // the request is done
  const FolderMsg& reply = msgs[1];
  EXPECT_EQ(reply.to, "Hans Muster");
  EXPECT_TRUE(znstring::SAMEADDR(reply.dest, A("2:240/5")));
  EXPECT_EQ(reply.from.rfind("Tavrix v", 0), 0u);
  const std::string& t = reply.text;
  EXPECT_NE(t.find(AreaLine("ECHO", "angeschlossen")), std::string::npos) << t;
  EXPECT_NE(t.find(AreaLine("OTHER", "abgemeldet")), std::string::npos) << t;
  EXPECT_NE(t.find("Area MUST ist eine Pflicht-Area"), std::string::npos) << t;
  EXPECT_NE(t.find("Die Area SECRET geh\x94rt zur Gruppe B"), std::string::npos) << t;
  EXPECT_NE(t.find(AreaLine("NOSUCH", "unbekannte Area")), std::string::npos) << t;
  EXPECT_EQ(t.find("IGNORED"), std::string::npos) << t;
  // The log names what was asked for, also where no area has that name.
  const std::string log = ReadText(home_ / "TAVRIX.LOG");
  EXPECT_NE(log.find("2:240/5 requested Area ECHO"), std::string::npos) << log;
  EXPECT_NE(log.find("2:240/5 requested Area NOSUCH"), std::string::npos) << log;

  // A second run leaves the handled request alone.
  Txr2("MGR");
  EXPECT_EQ(Folder().size(), 2u);
}

TEST_F(AreaMgr, ListAndQueryAnswerAsNetmailsOfTheirOwn) {
  Request("2:240/5", "GEHEIM -L", "%QUERY\r");
  Txr2("MGR");
  const std::vector<FolderMsg> msgs = Folder();
  std::vector<std::string> subjects;
  for (size_t i = 1; i < msgs.size(); ++i) subjects.push_back(msgs[i].subject);
  EXPECT_EQ(subjects, (std::vector<std::string>{"Areamgr: Verf\x81gbare Areas", "Areamgr: Angeschlossene Areas"}));
  ASSERT_EQ(msgs.size(), 3u);
  EXPECT_NE(msgs[1].text.find("> Gruppe A"), std::string::npos) << msgs[1].text;
  EXPECT_NE(msgs[1].text.find("*OTHER"), std::string::npos) << msgs[1].text;
  EXPECT_NE(msgs[1].text.find(" ECHO"), std::string::npos) << msgs[1].text;
  EXPECT_EQ(msgs[1].text.find("SECRET"), std::string::npos) << msgs[1].text;
  EXPECT_NE(msgs[1].text.find("> 3 Areas verfuegbar\r> 2 Areas bestellt"), std::string::npos) << msgs[1].text;
  EXPECT_NE(msgs[2].text.find("> 2 Areas bestellt"), std::string::npos) << msgs[2].text;
}

// The count lines of the lists speak of one Area and of several Areas.
TEST_F(AreaMgr, ListCountsAreGrammatical) {
  std::string areas = ReadText(home_ / "txrarea.ini");
  areas.insert(areas.find("[OTHER]"), "Link=2:240/6\n");  // the last line of [ECHO]
  WriteText(home_ / "txrarea.ini", areas);
  Request("2:240/6", "ANDERS", "%QUERY\r%LIST\r");
  Txr2("MGR");
  const std::vector<FolderMsg> msgs = Folder();
  ASSERT_EQ(msgs.size(), 3u) << Err();
  const std::string query = msgs[1].subject == "Areamgr: Angeschlossene Areas" ? msgs[1].text : msgs[2].text;
  const std::string list = msgs[1].subject == "Areamgr: Angeschlossene Areas" ? msgs[2].text : msgs[1].text;
  EXPECT_NE(query.find("\r> 1 Area bestellt\r"), std::string::npos) << query;
  EXPECT_NE(list.find("\r> 3 Areas verfuegbar\r> 1 Area bestellt\r"), std::string::npos) << list;
}

// A run that changed the stores writes them before its end line: the log's
// last line is the end line, the lines of the store writes come before it.
TEST_F(AreaMgr, StoreWritesAreLoggedBeforeTheEndLine) {
  WriteText(home_ / "tavrix.ini", ReadText(home_ / "tavrix.ini") + "[TXRFLAGS]\nLoglevel=1\n");
  Request("2:240/5", "GEHEIM", "+ECHO\r");
  Txr2("MGR");
  ASSERT_EQ(AreaLinks("ECHO"), (std::vector<std::string>{"2:240/5"})) << Err();
  const std::string log = ReadText(home_ / "TAVRIX.LOG");
  const size_t end = log.rfind("\nENDE");
  ASSERT_NE(end, std::string::npos) << log;
  EXPECT_EQ(log.find('\n', end + 1), log.size() - 1) << "the end line is the last line:\n" << log;
  const size_t areaStore = log.rfind("TXRAREA.INI");
  ASSERT_NE(areaStore, std::string::npos) << log;
  EXPECT_LT(areaStore, end) << log;
}

// The bad and the duplicate area take no links: no list offers them and
// connecting all areas leaves them out.
TEST_F(AreaMgr, ListsOfferNoBadOrDuplicateArea) {
  AddBadAndDupeAreas();
  Request("2:240/5", "GEHEIM", "%LIST\r%UNLINKED\r%+ALL\r");
  Txr2("MGR");
  const std::vector<FolderMsg> msgs = Folder();
  ASSERT_EQ(msgs.size(), 4u) << Err();
  EXPECT_NE(msgs[1].text.find(" ECHO"), std::string::npos) << msgs[1].text;
  EXPECT_NE(msgs[2].text.find("ECHO"), std::string::npos) << msgs[2].text;
  for (size_t i = 1; i < msgs.size(); ++i) {
    EXPECT_EQ(msgs[i].text.find("BADMAIL"), std::string::npos) << msgs[i].text;
    EXPECT_EQ(msgs[i].text.find("DUPEMAIL"), std::string::npos) << msgs[i].text;
  }
  EXPECT_NE(msgs[1].text.find("> 3 Areas verfuegbar"), std::string::npos) << msgs[1].text;
  EXPECT_EQ(AreaLinks("ECHO"), (std::vector<std::string>{"2:240/5"}));
  EXPECT_TRUE(AreaLinks("BADMAIL").empty());
}

// Ordering the bad or the duplicate area by name is answered with why it
// cannot be ordered, not as if there were no such area.
TEST_F(AreaMgr, TheBadAndTheDuplicateAreaAreAnsweredAsNotOrderable) {
  AddBadAndDupeAreas();
  Request("2:240/5", "GEHEIM", "+BADMAIL\rDUPEMAIL\r");
  Txr2("MGR");
  const std::vector<FolderMsg> msgs = Folder();
  ASSERT_EQ(msgs.size(), 2u) << Err();
  const std::string& t = msgs[1].text;
  const std::string why = "Bad- und Dupe-Areas k\x94nnen mit keinem Link verbunden werden";
  EXPECT_NE(t.find(AreaLine("BADMAIL", why)), std::string::npos) << t;
  EXPECT_NE(t.find(AreaLine("DUPEMAIL", why)), std::string::npos) << t;
  EXPECT_EQ(t.find("unbekannte Area"), std::string::npos) << t;
  EXPECT_TRUE(AreaLinks("BADMAIL").empty());
  // A link's request is no fault of this system's configuration.
  EXPECT_EQ(Log().find("ERROR     > Bad- und Dupe-Areas"), std::string::npos) << Log();
}

// %HELP sends the sysop's AREAFIX.HLP of the home directory, else the one
// shipped beside the program.
TEST_F(AreaMgr, HelpIsTheHomesHelpFileElseTheShippedOne) {
  fs::copy_file(fs::path(TAVRIX_SOURCE_DIR) / "programs" / "AREAFIX.HLP", bin_ / "AREAFIX.HLP");
  Request("2:240/5", "GEHEIM", "%HELP\r");
  Txr2("MGR");
  std::vector<FolderMsg> msgs = Folder();
  ASSERT_EQ(msgs.size(), 2u) << Err();
  EXPECT_NE(msgs[1].text.find("%COMPRESS ZIP"), std::string::npos) << msgs[1].text;

  WriteText(home_ / "areafix.hlp", "Nur ECHO bestellen.\n");
  Request("2:240/5", "GEHEIM", "%HELP\r");
  Txr2("MGR");
  msgs = Folder();
  ASSERT_EQ(msgs.size(), 4u) << Err();
  EXPECT_NE(msgs[3].text.find("Nur ECHO bestellen."), std::string::npos) << msgs[3].text;
  EXPECT_EQ(msgs[3].text.find("%COMPRESS"), std::string::npos) << msgs[3].text;
}

// A link with an area-manager password that offers a wrong one gets a
// refusal; a sender that is no link with such a password, whose address may
// be made up, gets no reply at all. Either way the log names the sender.
TEST_F(AreaMgr, WrongPasswordOrUnknownSenderChangesNothingAndNoPasswordLeaks) {
  WriteText(home_ / "txrlink.ini",
            ReadText(home_ / "txrlink.ini") + "[2:240/7]\nsysop=Ohne Passwort\nuseaka=2:240/100\nlevel=10\ngroup=A\n");
  const std::string unanswered = " (kein Link mit Areamgr-Passwort) nicht beantwortet";
  struct Case {
    std::string from, subject, logged;
    bool replied;
  } cases[] = {{"2:240/5", "ANDERS", "Areamgr: falsches Passwort von 2:240/5", true},
               {"2:240/5", "RATEN", "Areamgr: falsches Passwort von 2:240/5", true},
               {"2:240/6", "", "Areamgr: falsches Passwort von 2:240/6", true},
               {"2:240/9", "GEHEIM", "Areamgr: Anfrage von 2:240/9" + unanswered, false},
               {"2:240/7", "", "Areamgr: Anfrage von 2:240/7" + unanswered, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from + " " + c.subject);
    fs::remove_all(home_ / "netmail");
    fs::create_directories(home_ / "netmail");
    fs::remove(home_ / "TAVRIX.LOG");
    Request(c.from, c.subject, "+ECHO\r-OTHER\r%PWD NEUESPW\r");
    Txr2("MGR");
    EXPECT_EQ(AreaLinks("ECHO"), std::vector<std::string>{});
    EXPECT_EQ(AreaLinks("OTHER"), (std::vector<std::string>{"2:240/5"}));
    const std::vector<FolderMsg> msgs = Folder();
    ASSERT_EQ(msgs.size(), c.replied ? 2u : 1u);
    const std::string reply = c.replied ? msgs[1].text : "";
    EXPECT_EQ(reply.find("ECHO"), std::string::npos) << reply;
    // Neither a password nor the word the sender offered as one reaches the
    // reply, the screen or the log; the password change was not carried out.
    const std::string seen = reply + ReadText(root_ / "out.txt") + ReadText(root_ / "err.txt") +
                             ReadText(home_ / "TAVRIX.LOG");
    for (const char* secret : {"GEHEIM", "ANDERS", "RATEN", "NEUESPW"})
      EXPECT_EQ(seen.find(secret), std::string::npos) << secret;
    EXPECT_EQ(ReadText(home_ / "txrlink.ini").find("NEUESPW"), std::string::npos);
    EXPECT_EQ(LogMatches(c.logged).size(), 1u) << Log();
  }
}

// Requests from many made-up senders, as one packet may bring them, get no
// reply at all, and one log line for the run.
TEST_F(AreaMgr, RequestsFromMadeUpSendersAreNotAnswered) {
  constexpr int kSenders = 100;
  for (int i = 1; i <= kSenders; ++i) Request("2:999/" + std::to_string(i), "GEHEIM", "%LIST\r+ECHO\r");
  EXPECT_EQ(Cron("txr2", "MGR") & ~1, 0) << Err();
  const std::vector<FolderMsg> msgs = Folder();
  ASSERT_EQ(msgs.size(), static_cast<size_t>(kSenders)) << "replies were written";
  for (const FolderMsg& m : msgs) EXPECT_TRUE(m.attr & MsgAttr::Read) << "each request is done";
  EXPECT_TRUE(AreaLinks("ECHO").empty());
  EXPECT_EQ(LogMatches("nicht beantwortet").size(), 1u) << Log();
}

// Many requests of one sender in one run are folded into one reply, which
// says the final state of each area, however often it was asked for.
TEST_F(AreaMgr, RequestsOfOneSenderInARunAreFoldedIntoOneReplyWithTheFinalState) {
  constexpr int kRequests = 201;  // odd: the last one connects
  for (int i = 0; i < kRequests; ++i) Request("2:240/5", "GEHEIM", i % 2 == 0 ? "+ECHO\r" : "-ECHO\r");
  Request("2:240/5", "GEHEIM", "-OTHER\r%NEWAREAINFO ON\r");
  Request("2:240/5", "GEHEIM", "+OTHER\r%NEWAREAINFO ON\r");
  Request("2:240/6", "ANDERS", "+ECHO\r");
  EXPECT_EQ(Cron("txr2", "MGR") & ~1, 0) << Err();
  EXPECT_EQ(AreaLinks("ECHO"), (std::vector<std::string>{"2:240/5", "2:240/6"}));
  EXPECT_EQ(AreaLinks("OTHER"), (std::vector<std::string>{"2:240/5"}));
  std::vector<FolderMsg> replies;
  for (const FolderMsg& m : Folder())
    if (m.from != "Hans Muster") replies.push_back(m);
  ASSERT_EQ(replies.size(), 2u);
  std::map<std::string, std::string> byReceiver;
  for (const FolderMsg& m : replies) byReceiver[znstring::ADDRTOADDRSTR(m.dest)] = m.text;
  const std::string& folded = byReceiver["2:240/5"];
  auto count = [&](const std::string& part) {
    size_t n = 0;
    for (size_t at = folded.find(part); at != std::string::npos; at = folded.find(part, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count(AreaLine("ECHO", "angeschlossen")), 1u) << folded;
  EXPECT_EQ(count("ECHO"), 1u) << folded;
  EXPECT_EQ(count(AreaLine("OTHER", "angeschlossen")), 1u) << folded;
  EXPECT_EQ(count("OTHER"), 1u) << folded;
  EXPECT_NE(byReceiver["2:240/6"].find(AreaLine("ECHO", "angeschlossen")), std::string::npos)
      << byReceiver["2:240/6"];
}

// A line feed inside a password would start a line, even a link section, of
// its own in txrlink.ini: such a value is refused and the store stays as it was.
TEST_F(AreaMgr, PasswordWithControlBytesIsRefusedAndTheLinkStoreUnchanged) {
  WriteText(home_ / "txrlink.ini",
            "[2:240/5]\nsysop=Hans Muster\nuseaka=2:240/100\nmgrpwd=GEHEIM\npktpwd=ALT\nlevel=10\n"
            "group=A\nChangePwdOk=1\n");
  Txr2("COMPILE");
  const std::string before = ReadText(home_ / "txrlink.ini");
  for (const char* command :
       {"%PWD ABC\n[2:5000/9]\r", "%PKTPWD ABC\n[2:5000/9]\r", "%PWD AB\tCD\r", "%PWD AB\x7F" "CD\r"}) {
    fs::remove_all(home_ / "netmail");
    fs::create_directories(home_ / "netmail");
    Request("2:240/5", "GEHEIM", command);
    Txr2("MGR");
    EXPECT_EQ(ReadText(home_ / "txrlink.ini"), before) << command;
    const std::vector<FolderMsg> msgs = Folder();
    ASSERT_EQ(msgs.size(), 2u) << command;
    EXPECT_NE(msgs[1].text.find("Passwort mit Steuerzeichen abgelehnt, nicht geaendert"), std::string::npos)
        << msgs[1].text;
  }
  // A plain new password is still taken.
  Request("2:240/5", "GEHEIM", "%PWD NEUES\r");
  Txr2("MGR");
  EXPECT_NE(ReadText(home_ / "txrlink.ini").find("NEUES"), std::string::npos);
  EXPECT_EQ(ReadText(home_ / "txrlink.ini").find("5000"), std::string::npos);
}

// One request does at most MaxMgrCommands commands; one reply line says the
// rest was ignored.
TEST_F(AreaMgr, ARequestAnswersABoundedNumberOfCommands) {
  std::string ini = ReadText(home_ / "tavrix.ini");
  WriteText(home_ / "tavrix.ini", ini + "[TXRLIMITS]\nMaxMgrCommands=2\n");
  Request("2:240/5", "GEHEIM", "; comments do not count\r+ECHO\r%QUERY\r-OTHER\r-MUST\r+ECHO\r");
  Txr2("MGR");
  EXPECT_EQ(AreaLinks("ECHO"), (std::vector<std::string>{"2:240/5"}));
  EXPECT_EQ(AreaLinks("OTHER"), (std::vector<std::string>{"2:240/5"}));  // the third: not done
  std::string replies;
  for (const FolderMsg& m : Folder()) replies += m.text;
  const std::string rest = "Mehr als 2 Befehle in einer Anfrage, der Rest wurde ignoriert";
  const size_t at = replies.find(rest);
  ASSERT_NE(at, std::string::npos) << replies;
  EXPECT_EQ(replies.find(rest, at + 1), std::string::npos) << replies;
  EXPECT_NE(ReadText(home_ / "TAVRIX.LOG").find("Areamgr: 2:240/5: " + rest), std::string::npos);
}

// Many requests in one run, each asking for the same lists again and again,
// get each kind of answer once per sender; one log line per sender tells of
// the rest. Connecting still works in every request. A sender that is no
// link is not answered.
TEST_F(AreaMgr, RepliesToOneSenderAreBoundedPerRun) {
  constexpr int kRequests = 20;
  for (int i = 0; i < kRequests; ++i) {
    Request("2:240/5", "GEHEIM", "%LIST\r%LIST\r%QUERY\r%LIST\r%STATUS\r%QUERY\r");
    Request("2:240/9", "GEHEIM", "%LIST\r");
    Request("2:240/6", "FALSCH", "%LIST\r");
  }
  Request("2:240/5", "GEHEIM", "+ECHO\r%LIST\r");
  EXPECT_EQ(Cron("txr2", "MGR") & ~1, 0) << Err();
  std::map<std::string, int> answers;  // by receiver and subject
  for (const FolderMsg& m : Folder())
    if (m.from != "Hans Muster") ++answers[znstring::ADDRTOADDRSTR(m.dest) + " " + m.subject];
  const std::map<std::string, int> expected = {
      {"2:240/5 Areamgr: Verf\x81gbare Areas", 1}, {"2:240/5 Areamgr: Angeschlossene Areas", 1},
      {"2:240/5 Areamgr: Status", 1},              {"2:240/5 Antwort des Areamanagers", 1},
      {"2:240/6 Antwort des Areamanagers", 1}};
  EXPECT_EQ(answers, expected);
  EXPECT_EQ(AreaLinks("ECHO"), (std::vector<std::string>{"2:240/5"}));
  for (const char* sender : {"2:240/5", "2:240/6"})
    EXPECT_EQ(LogMatches(std::string("Areamgr: ") + sender + " fragt mehrfach dasselbe").size(), 1u)
        << sender << "\n" << Log();
  EXPECT_EQ(LogMatches("Areamgr: Anfrage von 2:240/9 (kein Link mit Areamgr-Passwort)").size(), 1u) << Log();
}

TEST_F(AreaMgr, NotifyToOneLinkAndToEveryLinkWithTheFlag) {
  Txr2("NOTIFY 2:240/6");
  std::vector<FolderMsg> msgs = Folder();
  ASSERT_EQ(msgs.size(), 1u) << ReadText(root_ / "out.txt");
  EXPECT_EQ(msgs[0].to, "Stille Post");
  EXPECT_EQ(msgs[0].subject, "Areamgr: Status");
  EXPECT_NE(ReadText(root_ / "err.txt").find("%Status erg"), std::string::npos);

  fs::remove_all(home_ / "netmail");
  fs::create_directories(home_ / "netmail");
  Txr2("NOTIFY '*' %LIST %QUERY");
  msgs = Folder();
  ASSERT_EQ(msgs.size(), 2u);
  for (const FolderMsg& m : msgs) EXPECT_EQ(m.to, "Hans Muster");
  EXPECT_EQ(msgs[0].subject, "Areamgr: Verf\x81gbare Areas");
  EXPECT_EQ(msgs[1].subject, "Areamgr: Angeschlossene Areas");

  Txr2("NOTIFY 2:240/77");
  EXPECT_NE(ReadText(root_ / "err.txt").find("Nodenummer"), std::string::npos);
}


// The lists are sorted for the reader; the store keeps the order the sysop
// gave it, also when the same request changes a connection.
TEST_F(AreaMgr, ListsAreSortedAndTheStoreKeepsItsOrder) {
  WriteText(home_ / "txrarea.ini",
            "[ZETA]\nBasetyp=P\nGroup=A\nTyp=E\nMainaka=2:240/100\nLink=2:240/5\n"
            "[MITTE]\nBasetyp=P\nGroup=B\nTyp=E\nMainaka=2:240/100\n"
            "[ALPHA]\nBasetyp=P\nGroup=A\nTyp=E\nMainaka=2:240/100\nLink=2:240/5\n"
            "[BETA]\nBasetyp=P\nGroup=A\nTyp=E\nMainaka=2:240/100\n");
  Txr2("COMPILE");
  const std::string before = ReadText(home_ / "txrarea.ini");
  Request("2:240/5", "GEHEIM", "%LIST\r%QUERY\r%UNLINKED\r");
  Txr2("MGR");
  EXPECT_EQ(ReadText(home_ / "txrarea.ini"), before);
  std::string replies;
  for (const FolderMsg& m : Folder()) replies += m.text;
  const size_t alpha = replies.find("*ALPHA"), zeta = replies.find("*ZETA");
  ASSERT_NE(alpha, std::string::npos) << replies;
  EXPECT_LT(alpha, zeta) << replies;
  EXPECT_LT(replies.find(" BETA"), zeta) << replies;

  Request("2:240/5", "GEHEIM", "%LIST\r+BETA\r%UNLINKED\r");
  Txr2("MGR");
  EXPECT_EQ(AreaLinks("BETA"), (std::vector<std::string>{"2:240/5"}));
  EXPECT_EQ(StoreOrder(), (std::vector<std::string>{"ZETA", "MITTE", "ALPHA", "BETA"}));
}

// A link asks for an area we do not carry: it is ordered from the uplink whose
// echo list has it, and the uplink's first echomail makes it a real area that
// the requester receives.
TEST_F(AreaMgr, AnUnknownAreaIsOrderedFromTheUplinkAndActivatedByItsFirstEchomail) {
  WriteText(home_ / "txrlink.ini",
            "[2:240/5]\nsysop=Hans Muster\nuseaka=2:240/100\nmgrpwd=GEHEIM\nlevel=10\ngroup=A\n"
            "ForwardMgr=1\n"
            "[2:240/1]\nsysop=Ober Knoten\nuseaka=2:240/100\nmgrpwd=OBEN\nlevel=10\ngroup=A\n");
  WriteText(home_ / "backbone.na", "OTHER.ECHO   Anderes\nNEW.ECHO     Neues Echo ; Kommentar\n");
  WriteText(home_ / "txruplnk.ini",
            "[UpLink1]\nZONE=1\nAKA=1:100/1\nGROUP=A\nMGR=Falsch\n"
            "[UpLink2]\nZONE=2\nAKA=2:240/1\nGROUP=A\nMGR=AreaFix\nECHOLISTFILE=" +
                (home_ / "backbone.na").string() + "\nREADLEVEL=0\nWRITELEVEL=0\n");
  GroupAInJamBases();
  AddInbound();
  Request("2:240/5", "GEHEIM", "+NEW.ECHO\r");
  Txr2("MGR");

  EXPECT_EQ(AreaLinks("NEW.ECHO"), (std::vector<std::string>{"2:240/1", "2:240/5"}))
      << ReadText(root_ / "err.txt");
  const std::string store = ReadText(home_ / "txrarea.ini");
  const std::string section = store.substr(store.find("[NEW.ECHO]"));
  EXPECT_TRUE(Has(section, "Typ=*")) << section;
  EXPECT_TRUE(Has(section, "Neues Echo")) << section;
  const std::vector<FolderMsg> msgs = Folder();
  bool ordered = false;
  for (const FolderMsg& m : msgs)
    if (m.to == "AreaFix") {
      ordered = true;
      EXPECT_TRUE(znstring::SAMEADDR(m.dest, A("2:240/1")));
      EXPECT_EQ(m.subject, "OBEN");
      EXPECT_EQ(m.text.substr(m.text.find("NEW.ECHO")), "NEW.ECHO\r\r---\r");
    }
  EXPECT_TRUE(ordered);

  TossFirstNewEcho();
  const std::string active = ReadText(home_ / "txrarea.ini");
  const std::string now = active.substr(active.find("[NEW.ECHO]"));
  EXPECT_TRUE(Has(now, "Typ=E")) << now;
  EXPECT_FALSE(Has(now, "Passive=1")) << now;
  EXPECT_EQ(NewEchoMessages(), 1) << ReadText(root_ / "err.txt");
  bool forwarded = false;
  for (const std::string& text : OutboundTexts()) forwarded |= Has(text, "AREA:NEW.ECHO") && Has(text, "Hallo");
  EXPECT_TRUE(forwarded);
}

// Every writer of the text stores keeps the lines it does not know: a remark
// and a '#' line of the sysop in a link section, a misspelt area key (whose
// warning stays with it), a comment; the area manager, a toss of a new area
// and the configuration program's batch save each rewrite the files.
TEST_F(AreaMgr, EveryRewriteKeepsTheLinesTheSysopWrote) {
  WriteText(home_ / "txrlink.ini",
            "[2:240/5]\nsysop=Hans Muster\nRemark=my hub\n# the hub\nuseaka=2:240/100\nmgrpwd=GEHEIM\n"
            "level=10\ngroup=A\nNotify=1\n"
            "[2:240/6]\nsysop=Stille Post\nuseaka=2:240/100\nmgrpwd=ANDERS\nlevel=10\ngroup=A\n");
  std::string areas = ReadText(home_ / "txrarea.ini");
  areas.insert(areas.find("[OTHER]\n") + 8, "; mein Echo\nBasetype=J\n");
  WriteText(home_ / "txrarea.ini", areas);
  const std::vector<std::string> sysopLines = {"Remark=my hub\n# the hub\n", "; mein Echo\nBasetype=J\n"};
  auto kept = [&](const char* after) {
    const std::string text = ReadText(home_ / "txrlink.ini") + ReadText(home_ / "txrarea.ini");
    for (const std::string& line : sysopLines) EXPECT_TRUE(Has(text, line)) << after << ": " << line << "\n" << text;
  };
  Txr2("NOTIFY 2:240/5 %PAUSE");
  EXPECT_TRUE(Has(ReadText(home_ / "txrlink.ini"), "Passive=1")) << ReadText(home_ / "txrlink.ini");
  kept("NOTIFY %PAUSE");
  Request("2:240/6", "ANDERS", "+ECHO\r");
  Txr2("MGR");
  EXPECT_EQ(AreaLinks("ECHO"), (std::vector<std::string>{"2:240/6"}));
  kept("area manager");
  ASSERT_EQ(Cron("txrcfg2", "RESETSTAT"), 0) << ReadText(root_ / "err.txt");
  kept("RESETSTAT");
  // The misspelt key still warns on the next start.
  Txr2("MGR");
  EXPECT_TRUE(Has(ReadText(root_ / "err.txt") + Log(), "unbekannter Schluessel Basetype in [OTHER]"))
      << ReadText(root_ / "err.txt");
}

// While the configuration program has the lists open, txr2 creates an area
// the area manager ordered and connects a link to another: the
// configuration program's save keeps both beside its own change, says so,
// and the next run of txr2 knows the new area.
TEST_F(AreaMgr, TheConfigurationProgramsSaveKeepsWhatTxr2WroteMeanwhile) {
  WriteText(home_ / "txrlink.ini",
            "[2:240/5]\nsysop=Hans Muster\nuseaka=2:240/100\nmgrpwd=GEHEIM\nlevel=10\ngroup=A\n"
            "ForwardMgr=1\n"
            "[2:240/6]\nsysop=Stille Post\nuseaka=2:240/100\nmgrpwd=ANDERS\nlevel=10\ngroup=A\n"
            "[2:240/1]\nsysop=Ober Knoten\nuseaka=2:240/100\nmgrpwd=OBEN\nlevel=10\ngroup=A\n");
  WriteText(home_ / "backbone.na", "NEW.ECHO     Neues Echo\n");
  WriteText(home_ / "txruplnk.ini", "[UpLink1]\nZONE=2\nAKA=2:240/1\nGROUP=A\nMGR=AreaFix\nECHOLISTFILE=" +
                                        (home_ / "backbone.na").string() + "\n");
  GroupAInJamBases();
  ASSERT_EQ(Cron("txr2", "MGR"), 0) << ReadText(root_ / "err.txt");

  // The configuration program starts and holds the lists, read from the
  // text stores, which it compares with the files when it saves; the sysop
  // changes a description.
  TLinkCollection openLinks;
  ASSERT_TRUE(openLinks.LoadIni((home_ / "txrlink.ini").string()));
  TAreaCollection openAreas;
  ASSERT_TRUE(openAreas.LoadIni((home_ / "txrarea.ini").string(), &openLinks));
  openAreas.Known = TStoreSnapshot::OfFile((home_ / "txrarea.ini").string());
  ASSERT_NE(openAreas.Find("SECRET"), nullptr);
  openAreas.Find("SECRET")->Rec.Desc = "Geheim";
  openAreas.Find("SECRET")->Modified = true;

  Request("2:240/5", "GEHEIM", "+NEW.ECHO\r");
  Request("2:240/6", "ANDERS", "+OTHER\r");
  ASSERT_EQ(Cron("txr2", "MGR") & 8, 0) << ReadText(root_ / "err.txt");
  ASSERT_EQ(AreaLinks("NEW.ECHO"), (std::vector<std::string>{"2:240/1", "2:240/5"}));

  std::vector<std::string> said;
  TMessageProc saved = MessageProc;
  MessageProc = [&](int, const std::string& text, int) { said.push_back(text); };
  const TOthersChanges taken = openAreas.SaveIni((home_ / "txrarea.ini").string());
  MessageProc = saved;

  EXPECT_EQ(taken.addedSections, std::vector<std::string>{"NEW.ECHO"});
  EXPECT_EQ(AreaLinks("NEW.ECHO"), (std::vector<std::string>{"2:240/1", "2:240/5"}));
  EXPECT_EQ(AreaLinks("OTHER"), (std::vector<std::string>{"2:240/5", "2:240/6"}));
  EXPECT_TRUE(Has(ReadText(home_ / "txrarea.ini"), "Desc=Geheim"));
  EXPECT_TRUE(std::any_of(said.begin(), said.end(), [](const std::string& text) {
    return Has(text, "von einem anderen Programm ge") && Has(text, "NEW.ECHO");
  }));

  // txr2 runs with the area: its first echomail is tossed, not bad.
  AddInbound();
  TossFirstNewEcho();
  EXPECT_EQ(NewEchoMessages(), 1) << ReadText(root_ / "err.txt");
}

// Relink requests name the sysop as their sender.
TEST_F(AreaMgr, RelinkRequestsComeFromTheSysop) {
  std::string ini = ReadText(home_ / "tavrix.ini");
  ini.insert(ini.find("MainAka="), "SysopName=Karl Sysop\n");
  WriteText(home_ / "tavrix.ini", ini);
  Txr2("RELINK");
  const std::vector<FolderMsg> msgs = Folder();
  ASSERT_EQ(msgs.size(), 1u) << ReadText(root_ / "err.txt");
  EXPECT_EQ(msgs[0].from, "Karl Sysop");
  EXPECT_EQ(msgs[0].to, "AREAMGR");
  EXPECT_TRUE(znstring::SAMEADDR(msgs[0].dest, A("2:240/5")));
  EXPECT_TRUE(Has(msgs[0].text, "+OTHER\r+MUST\r---")) << msgs[0].text;
}

// What a newly connected link is sent again, and the area's rules, leave
// through this system: our address is in their PATH.
// A rescan of a Squish base another program wrote, whose control lines are
// counted by the control length without a closing 0 byte, sends each first
// text line as a text line.
TEST_F(AreaMgr, RescanOfASquishBaseWithoutAZeroAfterItsControlLinesKeepsTheText) {
  const std::string base = (home_ / "sqecho").string();
  WriteText(home_ / "txrarea.ini", "[SQECHO]\nBasetyp=S\nPath=" + base + "\nGroup=A\nTyp=E\nMainaka=2:240/100\n");
  ASSERT_TRUE(squish_fixture::WriteBase(
      base, {{"\x01MSGID: 2:240/6 00000001\x01PID: Fremd 1.0", "Erste Zeile\rZweite Zeile\r", "Alt"}}));
  Request("2:240/5", "GEHEIM", "+SQECHO,R\r");
  Txr2("MGR");
  const std::vector<std::string> texts = OutboundTexts();
  ASSERT_EQ(texts.size(), 1u) << Err();
  EXPECT_TRUE(Has(texts[0], "\x01PID: Fremd 1.0\r")) << texts[0];
  EXPECT_TRUE(Has(texts[0], "\rErste Zeile\rZweite Zeile\r")) << texts[0];
}

TEST_F(AreaMgr, RescannedAndRuleMessagesCarryOurAddressInThePath) {
  const std::string base = (home_ / "jamecho").string();
  WriteText(home_ / "rules.txt", "Seid nett.\n");
  WriteText(home_ / "txrarea.ini",
            "[JAMECHO]\nBasetyp=J\nPath=" + base + "\nGroup=A\nTyp=E\nMainaka=2:240/100\nRuleFile=" +
                (home_ / "rules.txt").string() + "\n");
  WriteText(home_ / "tavrix.ini", ReadText(home_ / "tavrix.ini") + "[AREAMGR]\nSendStartMsg=1\n");
  {
    auto jam = OpenOrCreateMsgBase(MsgBaseType::Jam, base, 0);
    ASSERT_NE(jam, nullptr);
    TMemMsg msg;
    msg.Clear(MsgType::Echomail);
    msg.SetFrom("Eva");
    msg.SetTo("Alle");
    msg.SetSubject("Alt");
    msg.PutString("Schon da\r");
    ASSERT_EQ(jam->WriteMsg(&msg), 0);
    CloseMsgBase(jam);
  }
  Request("2:240/5", "GEHEIM", "+JAMECHO,R\r");
  Txr2("MGR");
  const std::vector<std::string> texts = OutboundTexts();
  ASSERT_EQ(texts.size(), 2u) << ReadText(root_ / "err.txt");
  for (const std::string& text : texts) EXPECT_TRUE(Has(text, "\x01PATH: 240/100\r")) << text;
}
}  // namespace

namespace {

class NetmailImport : public AreaMgr {
 protected:
  void NetmailAreas() {
    std::string areas = ReadText(home_ / "txrarea.ini");
    areas += "[NM.NODE]\nBasetyp=N\nTyp=N\nMainaka=2:240/100\nPath=" + (home_ / "nm_node").string() + "/\n";
    areas += "[NM.NET]\nBasetyp=N\nTyp=N\nMainaka=2:240/0\nPath=" + (home_ / "nm_net").string() + "/\n";
    WriteText(home_ / "txrarea.ini", areas);
    fs::create_directories(home_ / "nm_node");
    fs::create_directories(home_ / "nm_net");
  }
  size_t Files(const std::string& dir) {
    size_t n = 0;
    for (const auto& e : fs::directory_iterator(home_ / dir)) n += e.path().extension() == ".msg";
    return n;
  }
};

TEST_F(NetmailImport, NetmailToThisSystemMovesIntoTheBestNetmailArea) {
  NetmailAreas();
  Request("2:240/5", "Hallo", "Ein Gruss.\r", "Sysop Name");            // imported
  Request("2:240/5", "GEHEIM", "%QUERY\r", "Areafix");                  // left for the area manager
  Txr2("IMPORT");
  EXPECT_EQ(Files("nm_node"), 1u) << ReadText(root_ / "err.txt");
  EXPECT_EQ(Files("nm_net"), 0u);
  const std::vector<FolderMsg> msgs = Folder();
  ASSERT_EQ(msgs.size(), 2u);
  EXPECT_TRUE(msgs[0].attr & MsgAttr::Sent);
  EXPECT_FALSE(msgs[1].attr & MsgAttr::Sent);
  // Imported once only.
  Txr2("IMPORT");
  EXPECT_EQ(Files("nm_node"), 1u);
}

// A netmail area whose base does not exist yet gets one from the import.
TEST_F(NetmailImport, ANewJamNetmailAreaGetsItsBase) {
  const std::string path = (home_ / "jam" / "netmail").string();
  fs::create_directories(home_ / "jam");
  WriteText(home_ / "txrarea.ini", ReadText(home_ / "txrarea.ini") +
                                       "[NM.JAM]\nBasetyp=J\nTyp=N\nMainaka=2:240/100\nPath=" + path + "\n");
  Request("2:240/5", "Hallo", "Ein Gruss.\r", "Sysop Name");
  Txr2("IMPORT");
  auto base = OpenMsgBase(MsgBaseType::Jam, path, 0);
  ASSERT_NE(base, nullptr) << ReadText(root_ / "err.txt");
  EXPECT_EQ(base->MsgCount(), 1);
  CloseMsgBase(base);
  EXPECT_TRUE(Folder()[0].attr & MsgAttr::Sent);
}

// A netmail area that is the netmail folder under another spelling takes
// no copies: the import stops with its error.
TEST_F(NetmailImport, TheFolderUnderAnotherSpellingIsNoNetmailArea) {
  const std::string home = home_.string();
  for (const std::string& path : {home + "/netmail", home + "//netmail/", home + "/./netmail/", home + "/x/../netmail"}) {
    SCOPED_TRACE(path);
    fs::remove_all(home_ / "netmail");
    fs::create_directories(home_ / "netmail");
    fs::remove(home_ / "txrarea.txr");
    fs::remove(root_ / "err.txt");
    WriteText(home_ / "txrarea.ini", "[NM.SELF]\nBasetyp=N\nTyp=N\nMainaka=2:240/100\nPath=" + path + "\n");
    Request("2:240/5", "Hallo", "Ein Gruss.\r", "Sysop Name");
    Txr2("IMPORT");
    const std::vector<FolderMsg> msgs = Folder();
    ASSERT_EQ(msgs.size(), 1u);
    EXPECT_FALSE(msgs[0].attr & MsgAttr::Sent);
    EXPECT_NE(ReadText(root_ / "err.txt").find("im selben Verzeichnis"), std::string::npos)
        << ReadText(root_ / "err.txt");
  }
}

TEST_F(NetmailImport, WithoutANetmailAreaNothingMoves) {
  Request("2:240/5", "Hallo", "Ein Gruss.\r", "Sysop Name");
  Txr2("IMPORT");
  EXPECT_FALSE(Folder()[0].attr & MsgAttr::Sent);
  EXPECT_NE(ReadText(root_ / "err.txt").find("Keine Netmail-Area"), std::string::npos);
}

}  // namespace
