// Runs of the posting program txrpost2 on a home directory of its own: a
// text file as echomail into a packet of the local inbound (which the toss
// then stores and sends on), as netmail into the netmail folder to one
// address, to the links of groups and to the lines of an address list.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "platform/locks.h"
#include "shared/msgbase/mem_msg.h"
#include "shared/msgbase/msgbase_factory.h"
#include "shared/msgbase/pkt_base.h"
#include "support/znlib/znstring.h"
#include "tests/support/program_home.h"

namespace {

using namespace program_home;

// Console and log text is UTF-8, so umlauts in expected output are written as bytes.

struct Stored {
  // One message as the netmail folder gives it back: its header and its whole text, kludge lines
  // included.
  TMsgHeader header;
  std::string text;
};

// Each test gets its own home with configuration files and work folders; Post runs the program
// there and keeps its output, while Packets and Netmails read what it left behind.
class Poster : public ProgramHome {
 protected:
  Poster() : ProgramHome("txrpost") {}

  void SetUp() override {
    ProgramHome::SetUp();
    // The work, netmail and local inbound folders must exist before the first run, because the
    // tests read the inbound and the netmail folder directly.
    for (const fs::path& d : {home_ / "work", home_ / "netmail", home_ / "local",
                              root_ / "jam"})
      fs::create_directories(d);
    WriteText(home_ / "txrzip.ini", "; no packers\n");
    // Five links share one aka; groups A (2:240/5, /6), AC (/7), B (/8) and C (/9) let the group
    // test pick exactly four of them.
    WriteText(home_ / "txrlink.ini",
              "[2:240/5]\nsysop=Hans Muster\nuseaka=2:240/100\nGroup=A\n"
              "[2:240/6]\nsysop=Stille Post\nuseaka=2:240/100\nGroup=A\n"
              "[2:240/7]\nsysop=Erika Beispiel\nuseaka=2:240/100\nGroup=AC\n"
              "[2:240/8]\nsysop=Max Probe\nuseaka=2:240/100\nGroup=B\n"
              "[2:240/9]\nsysop=Otto Normal\nuseaka=2:240/100\nGroup=C\n");
    // The one echo area is in group A, sends as 2:240/100 and names /5 and /6 as links; area names
    // on the command line are matched against it in upper and lower case.
    WriteText(home_ / "txrarea.ini",
              "[JAM.ECHO]\nPath=" + (root_ / "jam/echo").string() +
                  "\nBasetyp=J\nGroup=A\nTyp=E\nMainaka=2:240/100\nOrigin=Post-Testsystem\n"
                  "Linkcount=2\nLink=2:240/5\nLink=2:240/6\n\n");
    // The base setup has no extra sections; a test that needs one calls Ini again before posting.
    Ini("");
    // The first line ends in CRLF and the others in LF, so the tests see both endings turned into
    // a single CR.
    WriteText(root_ / "text.txt", "Erste Zeile\r\nZweite Zeile\nDritte Zeile\n");
  }

  // Writes the main aka, a point aka and a zone 21 aka; netmail to zone 21 is expected to go out
  // from 21:1/100. Every path ends in a slash, and the text in more is appended after the netmail
  // section.
  void Ini(const std::string& more) {
    WriteText(home_ / "tavrix.ini",
              "[TXRAKA]\nMainAka=2:240/100\nAka=2:240/100.1\nAka=21:1/100\n[TXRPATH]\nWorkPath=" +
                  (home_ / "work").string() + "/\nLocalInbound=" + (home_ / "local").string() +
                  "/\n[NETMAILFOLDER]\nBaseTyp=N\nPath=" + (home_ / "netmail").string() + "/\n" +
                  more);
  }

  int Post(const std::string& args) {
    const int rc = Run("txrpost2", args);
    // Standard output and standard error are joined, so a message is found wherever the program
    // printed it.
    out_ = Out() + Err();
    return rc;
  }

  std::vector<fs::path> Packets() {
    std::vector<fs::path> found;
    // Every entry of the inbound is counted, not only packets, so any stray file makes a size or
    // empty check fail.
    for (const auto& e : fs::directory_iterator(home_ / "local")) found.push_back(e.path());
    return found;
  }

  std::vector<Stored> Netmails() {
    std::vector<Stored> found;
    // If the folder cannot be opened as a *.MSG base, an empty list is returned and the emptiness
    // checks pass.
    auto base = OpenMsgBase(MsgBaseType::FidoMsg, (home_ / "netmail").string() + "/", 0);
    if (!base) return found;
    // A buffer of 1 MiB (1 << 20) holds the 85 KB text of the long-text test.
    TMemMsg m(1 << 20);
    // Messages are read from number 1 on in base order; the group test relies on this matching the
    // order of the links.
    for (base->SeekMsg(1); base->Found(); base->SeekNext()) {
      base->ReadMsg(&m);
      found.push_back({m.Header, std::string(m.TextView())});
    }
    CloseMsgBase(base);
    return found;
  }

  std::string out_;
};

TEST_F(Poster, EchomailGoesAsPacketIntoTheLocalInbound) {
  ASSERT_EQ(Post("text.txt jam.echo -subj:Neue_Regeln -from:Max_Probe -to:Alle_Points"), 0)
      << out_;
  EXPECT_TRUE(Has(out_, "lokales Echomail Packet erstellt")) << out_;
  const std::vector<fs::path> packets = Packets();
  ASSERT_EQ(packets.size(), 1u);
  // Exactly one packet with an upper-case .PKT extension is expected in the local inbound.
  EXPECT_EQ(packets[0].extension(), ".PKT");

  TPktBase pkt;
  pkt.SetPath(packets[0].string());
  ASSERT_EQ(pkt.Open(), 0);
  TNodeAddr orig, dest;
  pkt.GetOrig(orig);
  pkt.GetDest(dest);
  EXPECT_EQ(znstring::ADDRTOADDRSTR(orig), "2:240/100");
  // Sender and receiver are both the main aka, since the packet goes to the own inbound for the
  // toss.
  EXPECT_EQ(znstring::ADDRTOADDRSTR(dest), "2:240/100");
  EXPECT_EQ(pkt.PacketKind(), PktKind::Type2Plus);
  TMemMsg m;
  ASSERT_TRUE(pkt.ReadNextMsg(m));
  EXPECT_EQ(m.GetFrom(), "Max Probe");
  EXPECT_EQ(m.GetTo(), "Alle Points");
  EXPECT_EQ(m.GetSubject(), "Neue Regeln");
  const std::string text(m.TextView());
  // The AREA line must come first, before any kludge.
  EXPECT_TRUE(text.starts_with("AREA:JAM.ECHO\r")) << text;
  EXPECT_TRUE(Has(text, "\x01MSGID: 2:240/100 ")) << text;
  EXPECT_TRUE(Has(text, "\x01PID: TXRPost/2 v")) << text;
  // Both line endings became CR, and a blank line separates the text from the tear line.
  EXPECT_TRUE(Has(text, "Erste Zeile\rZweite Zeile\rDritte Zeile\r\r--- TXRPost/2 v")) << text;
  EXPECT_TRUE(Has(text, "\r * Origin: Post-Testsystem (2:240/100)\r")) << text;
  EXPECT_FALSE(pkt.ReadNextMsg(m));
}

TEST_F(Poster, EchomailOriginOptionSetsThePacketSender) {
  // Without -from and -to the message comes from TXRPost and goes to All.
  ASSERT_EQ(Post("text.txt JAM.ECHO -orig:21:1/100"), 0) << out_;
  const std::vector<fs::path> packets = Packets();
  ASSERT_EQ(packets.size(), 1u);
  TPktBase pkt;
  pkt.SetPath(packets[0].string());
  ASSERT_EQ(pkt.Open(), 0);
  TNodeAddr orig;
  pkt.GetOrig(orig);
  EXPECT_EQ(znstring::ADDRTOADDRSTR(orig), "21:1/100");
  TMemMsg m;
  ASSERT_TRUE(pkt.ReadNextMsg(m));
  EXPECT_EQ(m.GetFrom(), "TXRPost");
  EXPECT_EQ(m.GetTo(), "All");
  // The Origin line names the area's own address, as the area sends it.
  EXPECT_TRUE(Has(std::string(m.TextView()), " * Origin: Post-Testsystem (2:240/100)"));
}

TEST_F(Poster, UnknownAreaPostsNothing) {
  // Exit code 8 marks every failed run in these tests.
  EXPECT_EQ(Post("text.txt GIBTS.NICHT"), 8);
  EXPECT_TRUE(Has(out_, "Ziel-Area <GIBTS.NICHT> im Tavrix-AreaSetup nicht vorhanden")) << out_;
  EXPECT_TRUE(Packets().empty());
}

TEST_F(Poster, MissingTextFilePostsNothing) {
  EXPECT_EQ(Post("fehlt.txt JAM.ECHO"), 8);
  EXPECT_TRUE(Has(out_, "Input-File <fehlt.txt> nicht gefunden")) << out_;
  EXPECT_TRUE(Packets().empty());
}

// A text of 340 lines and 85 KB goes out whole, as echomail and as netmail;
// one larger than any base keeps a text is not posted at all.
TEST_F(Poster, LongTextsArePostedWholeOrNotAtAll) {
  std::string text, expected;
  for (int line = 1; line <= 340; ++line) {
    const std::string l = "Zeile " + std::to_string(line) + " " + std::string(240, 'x');
    text += l + "\r\n";
    // The expected text uses CR alone, as the program stores it.
    expected += l + "\r";
  }
  WriteText(root_ / "lang.txt", text);
  ASSERT_EQ(Post("lang.txt jam.echo -subj:Lang"), 0) << out_;
  const std::vector<fs::path> packets = Packets();
  ASSERT_EQ(packets.size(), 1u);
  TPktBase pkt;
  pkt.SetPath(packets[0].string());
  ASSERT_EQ(pkt.Open(), 0);
  TMemMsg m(1 << 20);
  ASSERT_TRUE(pkt.ReadNextMsg(m));
  std::string echo(m.TextView());
  // The leading CR anchors the text to the end of the line before it, so a match cannot start in
  // the middle of a line.
  EXPECT_TRUE(Has(echo, "\r" + expected + "\r--- TXRPost/2 v")) << echo.size() << " " << out_;
  EXPECT_TRUE(Has(echo, "\r * Origin: Post-Testsystem (2:240/100)\r")) << echo.substr(echo.size() - 200);
  // The packet is closed before the next run, and it is removed further down so the later
  // emptiness check sees only the new run.
  pkt.Close();

  ASSERT_EQ(Post("lang.txt NETMAIL -dest:2:240/5"), 0) << out_;
  const std::vector<Stored> netmails = Netmails();
  ASSERT_EQ(netmails.size(), 1u);
  EXPECT_TRUE(Has(netmails[0].text, "\r" + expected + "\r--- TXRPost/2 v")) << netmails[0].text.size();
  EXPECT_FALSE(Has(Log(), "ERROR")) << Log();

  fs::remove(packets[0]);
  std::string huge;
  while (huge.size() <= (32u << 20)) huge += std::string(1023, 'y') + "\n";
  WriteText(root_ / "riesig.txt", huge);
  EXPECT_EQ(Post("riesig.txt jam.echo"), 8);
  // The match stops before the last letter of the word, so it does not depend on how that letter
  // is encoded.
  EXPECT_TRUE(Has(out_, "Input-File <riesig.txt> zu gro")) << out_;
  EXPECT_TRUE(Packets().empty());
}

TEST_F(Poster, NetmailToOneAddress) {
  ASSERT_EQ(Post("text.txt NETMAIL -dest:21:1/5 -to:All -subj:Hallo"), 0) << out_;
  const std::vector<Stored> mails = Netmails();
  ASSERT_EQ(mails.size(), 1u) << out_;
  const Stored& m = mails[0];
  // A -to of All is expected to arrive as Sysop in netmail.
  EXPECT_EQ(m.header.ToName, "Sysop");
  EXPECT_EQ(m.header.FromName, "TXRPost");
  EXPECT_EQ(m.header.Subject, "Hallo");
  // The own address of the destination's zone.
  EXPECT_EQ(znstring::ADDRTOADDRSTR(m.header.OrigAddr), "21:1/100");
  EXPECT_EQ(znstring::ADDRTOADDRSTR(m.header.DestAddr), "21:1/5");
  EXPECT_TRUE(m.header.Attr & MsgAttr::Local);
  EXPECT_TRUE(m.header.Attr & MsgAttr::Private);
  EXPECT_FALSE(m.header.Attr & MsgAttr::FileAttach);
  EXPECT_TRUE(Has(m.text, "\x01INTL 21:1/5 21:1/100\r")) << m.text;
  EXPECT_TRUE(Has(m.text, "\x01MSGID: 21:1/100 ")) << m.text;
  EXPECT_TRUE(Has(m.text, "Dritte Zeile\r\r--- TXRPost/2 v")) << m.text;
  // Netmail carries a tear line but no Origin line.
  EXPECT_FALSE(Has(m.text, "Origin"));
  EXPECT_TRUE(Has(out_, "post Netmail to 21:1/5")) << out_;
}

TEST_F(Poster, FileAttachNetmail) {
  // -f sets the file-attach bit, and the subject keeps the file path unchanged.
  ASSERT_EQ(Post("text.txt NETMAIL -dest:2:240/5 -subj:/tmp/datei.zip -f -to:Hans_Muster"), 0);
  const std::vector<Stored> mails = Netmails();
  ASSERT_EQ(mails.size(), 1u) << out_;
  EXPECT_EQ(mails[0].header.ToName, "Hans Muster");
  EXPECT_EQ(mails[0].header.Subject, "/tmp/datei.zip");
  EXPECT_TRUE(mails[0].header.Attr & MsgAttr::FileAttach);
  // Direct has no bit of its own in a *.MSG header, so the folder cannot show it.
}

TEST_F(Poster, NetmailToTheLinksOfGroups) {
  // Groups A and B pick /5 and /6 (A), /7 (AC) and /8 (B), while /9 (C only) is left out; -orig
  // sends from the point aka.
  ASSERT_EQ(Post("text.txt NETMAIL,AB -orig:2:240/100.1"), 0) << out_;
  const std::vector<Stored> mails = Netmails();
  ASSERT_EQ(mails.size(), 4u) << out_;
  const char* expected[][2] = {{"Hans Muster", "2:240/5"},
                               {"Stille Post", "2:240/6"},
                               {"Erika Beispiel", "2:240/7"},
                               {"Max Probe", "2:240/8"}};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(mails[i].header.ToName, expected[i][0]);
    EXPECT_EQ(znstring::ADDRTOADDRSTR(mails[i].header.DestAddr), expected[i][1]);
    EXPECT_EQ(znstring::ADDRTOADDRSTR(mails[i].header.OrigAddr), "2:240/100.1");
    // One INTL and one MSGID, made for this link.
    const std::string& t = mails[i].text;
    EXPECT_TRUE(Has(t, std::string("\x01INTL ") + expected[i][1] + " 2:240/100")) << t;
    // The first and last positions are equal only when the kludge occurs once, and the check above
    // makes sure it is there.
    EXPECT_EQ(t.find("\x01INTL"), t.rfind("\x01INTL"));
    EXPECT_EQ(t.find("\x01MSGID:"), t.rfind("\x01MSGID:"));
    EXPECT_TRUE(Has(t, "\x01MSGID: 2:240/100.1 ")) << t;
  }
}

TEST_F(Poster, NetmailWithoutGroupOrDestinationGivesTheHint) {
  EXPECT_EQ(Post("text.txt NETMAIL"), 8);
  EXPECT_TRUE(Has(out_, "keine Gruppe angegeben, verwende   NETMAIL,gruppen")) << out_;
  EXPECT_TRUE(Has(out_, "oder gebe eine Zieladresse z.B. -Dest:49:68/17  an")) << out_;
  EXPECT_TRUE(Netmails().empty());
}

TEST_F(Poster, NetmailToAnAddressList) {
  // The comment line and the empty line are skipped; an address without a zone is rejected; text
  // after a comma becomes the receiver's name, and a trailing comment after ; is dropped.
  WriteText(root_ / "links.lst",
            "; Verteiler\n2:240/5\n240/6, Ohne Zone\n\n2:240/9 , Otto Normal ; Kommentar\n");
  ASSERT_EQ(Post("text.txt NETMAIL,@links.lst"), 0) << out_;
  const std::vector<Stored> mails = Netmails();
  ASSERT_EQ(mails.size(), 2u) << out_;
  // A line without a name gets Sysop.
  EXPECT_EQ(mails[0].header.ToName, "Sysop");
  EXPECT_EQ(znstring::ADDRTOADDRSTR(mails[0].header.DestAddr), "2:240/5");
  EXPECT_EQ(mails[1].header.ToName, "Otto Normal");
  EXPECT_EQ(znstring::ADDRTOADDRSTR(mails[1].header.DestAddr), "2:240/9");
  EXPECT_TRUE(Has(out_, "Empf\xC3\xA4nger-Aka falsch 240/6, Ohne Zone")) << out_;
}

TEST_F(Poster, MissingAddressList) {
  EXPECT_EQ(Post("text.txt NETMAIL,@fehlt.lst"), 8);
  EXPECT_TRUE(Has(out_, "Fehler: Adressliste nicht vorhanden")) << out_;
  EXPECT_TRUE(Netmails().empty());
}

TEST_F(Poster, UsageWithoutEnoughParameters) {
  // Fewer than two parameters only print the usage note, with exit code 0.
  EXPECT_EQ(Post("text.txt"), 0);
  EXPECT_TRUE(Has(out_, "TXRPost ben\xC3\xB6tigt mindestens 2 Parameter")) << out_;
}

TEST_F(Poster, FailedStartPostsNothingAndExits8) {
  Ini("[TXRFLAGS]\nMultiline=1\n");
  platform::LockFile held;
  // The busy file stays locked until the test ends, so both runs below see it held.
  ASSERT_EQ(held.Create((home_ / "tavrix.bsy").string()), 0);
  // With Multiline set and the busy file held, startup fails, and neither echomail nor netmail is
  // written.
  EXPECT_EQ(Post("text.txt JAM.ECHO"), 8);
  EXPECT_TRUE(Has(out_, "Tavrix Initialisierungsfehler")) << out_;
  EXPECT_TRUE(Packets().empty());
  EXPECT_EQ(Post("text.txt NETMAIL -dest:2:240/5"), 8);
  EXPECT_TRUE(Netmails().empty());
}

}  // namespace
