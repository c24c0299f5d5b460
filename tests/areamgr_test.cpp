// The area manager, the notify and import tasks and the daily statistics of
// txr2 on a home directory of its own: requests in the netmail folder change
// the links' connections and are answered there; only a configured link with
// its password is heard.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "shared/msgbase/mem_msg.h"
#include "shared/msgbase/msgbase_factory.h"
#include "shared/msgbase/pkt_base.h"
#include "support/znlib/znstring.h"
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
    auto folder = OpenOrCreateMsgBase('N', (home_ / "netmail").string() + "/", 0);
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
    auto folder = OpenMsgBase('N', (home_ / "netmail").string() + "/", 0);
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
  EXPECT_EQ(subjects, (std::vector<std::string>{"Areamgr: Verf\x81gbare Areas", "Areamgr: Bestellte Areas"}));
  ASSERT_EQ(msgs.size(), 3u);
  EXPECT_NE(msgs[1].text.find("> Gruppe A"), std::string::npos) << msgs[1].text;
  EXPECT_NE(msgs[1].text.find("*OTHER"), std::string::npos) << msgs[1].text;
  EXPECT_NE(msgs[1].text.find(" ECHO"), std::string::npos) << msgs[1].text;
  EXPECT_EQ(msgs[1].text.find("SECRET"), std::string::npos) << msgs[1].text;
  EXPECT_NE(msgs[1].text.find("> 3 Areas verfuegbar\r> 2 Areas bestellt"), std::string::npos) << msgs[1].text;
  EXPECT_NE(msgs[2].text.find("> 2 Areas bestellt"), std::string::npos) << msgs[2].text;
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

TEST_F(AreaMgr, WrongPasswordOrUnknownSenderChangesNothingAndNoPasswordLeaks) {
  struct Case {
    std::string from, subject;
  } cases[] = {{"2:240/5", "ANDERS"}, {"2:240/5", "RATEN"}, {"2:240/9", "GEHEIM"}, {"2:240/6", ""}};
  for (const Case& c : cases) {
    fs::remove_all(home_ / "netmail");
    fs::create_directories(home_ / "netmail");
    Request(c.from, c.subject, "+ECHO\r-OTHER\r%PWD NEUESPW\r");
    Txr2("MGR");
    EXPECT_EQ(AreaLinks("ECHO"), std::vector<std::string>{}) << c.from << " " << c.subject;
    EXPECT_EQ(AreaLinks("OTHER"), (std::vector<std::string>{"2:240/5"})) << c.from << " " << c.subject;
    const std::vector<FolderMsg> msgs = Folder();
    ASSERT_EQ(msgs.size(), 2u) << c.from << " " << c.subject;
    EXPECT_EQ(msgs[1].text.find("ECHO"), std::string::npos) << msgs[1].text;
    // Neither a password nor the word the sender offered as one reaches the
    // reply, the screen or the log; the password change was not carried out.
    const std::string seen = msgs[1].text + ReadText(root_ / "out.txt") + ReadText(root_ / "err.txt") +
                             ReadText(home_ / "TAVRIX.LOG");
    for (const char* secret : {"GEHEIM", "ANDERS", "RATEN", "NEUESPW"})
      EXPECT_EQ(seen.find(secret), std::string::npos) << secret << " " << c.from << " " << c.subject;
    EXPECT_EQ(ReadText(home_ / "txrlink.ini").find("NEUESPW"), std::string::npos);
    // The refusal itself is logged, with the sender's address.
    const std::string expected = c.from == "2:240/9" ? "Areamgr: Anfrage von unbekanntem System 2:240/9"
                                                     : "Areamgr: falsches Passwort von " + c.from;
    EXPECT_NE(ReadText(home_ / "TAVRIX.LOG").find(expected), std::string::npos) << c.from << " " << c.subject;
  }
}

// A line feed inside a password would start a line, even a link section, of
// its own in txrlink.ini: such a value is refused and the store stays as it was.
TEST_F(AreaMgr, PasswordWithControlBytesIsRefusedAndTheLinkStoreUnchanged) {
  WriteText(home_ / "txrlink.ini",
            "[2:240/5]\nsysop=Hans Muster\nuseaka=2:240/100\nmgrpwd=GEHEIM\npktpwd=ALT\nlevel=10\n"
            "group=A\nChangePwdOk=1\n");
  Txr2("COMPILE");
  const std::string before = ReadText(home_ / "txrlink.ini");
  for (const char* command : {"%PWD ABC\n[2:5000/9]\r", "%PKTPWD ABC\n[2:5000/9]\r", "%PWD AB\tCD\r"}) {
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
  EXPECT_EQ(msgs[1].subject, "Areamgr: Bestellte Areas");

  Txr2("NOTIFY 2:240/77");
  EXPECT_NE(ReadText(root_ / "err.txt").find("Nodenummer"), std::string::npos);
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

TEST_F(NetmailImport, WithoutANetmailAreaNothingMoves) {
  Request("2:240/5", "Hallo", "Ein Gruss.\r", "Sysop Name");
  Txr2("IMPORT");
  EXPECT_FALSE(Folder()[0].attr & MsgAttr::Sent);
  EXPECT_NE(ReadText(root_ / "err.txt").find("Keine Netmail-Area"), std::string::npos);
}

}  // namespace
