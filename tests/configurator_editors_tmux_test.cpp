// The editors of txrcfg2 on a real terminal, as a sysop uses them, with
// the files they write checked afterwards: an area added and a link
// connected, then a packet for it tossed by txr2 and forwarded; Cancel in
// each editor leaves every file as it was; an idle area dropped with its
// two netmails; an AREAS.BBS and a Squish configuration imported.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <string>
#include <thread>

#include "shared/msgbase/mem_msg.h"
#include "shared/msgbase/msgbase_factory.h"
#include "support/znlib/zndate.h"
#include "tests/support/packet_maker.h"
#include "tests/support/program_home.h"
#include "tests/support/tmux_session.h"

namespace {

using namespace program_home;
using tmux_session::TTmuxSession;

// Our own address, the same as MainAka in tavrix.ini; the test packet is addressed to it.
const TNodeAddr kUs{2, 240, 100, 0};
// The hub is the first link in txrlink.ini, and the test packet carries that link's pktpwd GEHEIM.
const TNodeAddr kHub{2, 240, 5, 0};

// Each test gets a fresh home with two group A links and one idle area, OLD.ECHO. It drives
// txrcfg2 through tmux and then checks the stores it wrote.
class EditorsInTmux : public ProgramHome {
 protected:
  EditorsInTmux() : ProgramHome("txrcfged") {}
  void SetUp() override {
    ProgramHome::SetUp();
    // Every directory that tavrix.ini or the new JAM area points at has to exist before txrcfg2 or
    // txr2 starts.
    for (const char* d : {"in", "work", "out", "netmail", "jam"}) fs::create_directories(home_ / d);
    WriteText(home_ / "txrzip.ini", "; no packers\n");
    WriteText(home_ / "txrgroup.ini", "[Group1]\nTag=A\nDesc=Fido\n\n[Group2]\nTag=B\nDesc=Lokal\n");
    // Both links are in group A at level 10, so an area of group A that connects all links of its
    // group gets both of them. Only 2:240/5 has a packet password.
    WriteText(home_ / "txrlink.ini",
              "[2:240/5]\nsysop=Hans Muster\nuseaka=2:240/100\npktpwd=GEHEIM\nmgrpwd=MGRPW\nSendErrMsg=1\n"
              "level=10\ngroup=A\n"
              "[2:240/6]\nsysop=Erna Empfang\nuseaka=2:240/100\nmgrpwd=ERNA\nSendErrMsg=1\nlevel=10\ngroup=A\n");
    // OLD.ECHO has no flow, a stat date ten days back and one link, 2:240/5. The drop test picks
    // it from the list of areas without mail.
    WriteText(home_ / "txrarea.ini",
              "[OLD.ECHO]\nBasetyp=P\nTyp=E\nGroup=A\nMainaka=2:240/100\nFlow=0\nStatdate=" +
                  zndate::DATETOSTRING(zndate::TODAY() - 10) + "\nLink=2:240/5\n");
    WriteText(home_ / "tavrix.ini",
              "[TXRAKA]\nMainAka=2:240/100\n[TXRPATH]\nWorkPath=" + Dir("work") + "\nInBound=" + Dir("in") +
                  "\nOutBound=" + Dir("out") + "\n[TXRLIMITS]\nMinDiskSpace=0\n[NETMAILFOLDER]\nBaseTyp=N\nPath=" +
                  Dir("netmail") + "\n");
  }
  // Paths end in a slash, as the ini files expect them; Dir("jam") + "newecho" gives
  // home/jam/newecho.
  std::string Dir(const char* name) const { return (home_ / name).string() + "/"; }

  // txrcfg2 in its window mode, waiting for the menu bar.
  bool StartConfig(TTmuxSession& tmux) {
    const fs::path program = bin_ / "txrcfg2";
    // The binary is copied only if it is not there yet, so a second start reuses the copy.
    if (!fs::exists(program)) fs::copy_file(fs::path(TAVRIX_BINARY_DIR) / "txrcfg2", program);
    // The shell moves to the root and exec replaces it with the program, so the command ends when
    // txrcfg2 ends. Leak detection is off here, unlike in the batch tests.
    const std::string command = "cd " + root_.string() + " && TAVRIX=" + home_.string() +
                                " LD_LIBRARY_PATH=" + TAVRIX_BINARY_DIR +
                                " ASAN_OPTIONS=detect_leaks=0:verify_asan_link_order=0 exec " + program.string();
    // The menu bar text Areamanager is the sign that the window mode takes keys.
    return tmux.Start(command) && tmux.WaitFor("Areamanager");
  }
  // Escape n times, apart, so the terminal never reads ESC ESC as one key.
  static void Esc(TTmuxSession& tmux, int n) {
    for (int i = 0; i < n; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      tmux.Keys("Escape");
    }
    // A last pause keeps the next key from joining the final Escape.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
  }
  // Alt-X and the end of the program.
  void Quit(TTmuxSession& tmux) {
    // A lone Escape just before would make ESC ESC x of the two keys.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    tmux.Keys("M-x");
    EXPECT_TRUE(tmux.WaitForEnd()) << tmux.Screen();
  }
  // A snapshot of the five stores by name. The cancel test compares it whole with operator==, so a
  // byte changed in any store fails that test.
  std::map<std::string, std::string> Stores() {
    std::map<std::string, std::string> files;
    for (const char* name : {"txrarea.ini", "txrlink.ini", "txrgroup.ini", "txruplnk.ini", "tavrix.ini"})
      files[name] = ReadText(home_ / name);
    return files;
  }
  int Count(char type, const std::string& path) {
    // A base that cannot be opened gives -1, so a missing base never passes as an empty one.
    auto base = OpenMsgBase(StoredBaseType::FromLetter(type), path, 0);
    if (!base) return -1;
    const int n = base->MsgCount();
    CloseMsgBase(base);
    return n;
  }
};

TEST_F(EditorsInTmux, AnAreaAddedWithItsLinksIsTossedAndForwarded) {
  TAVRIX_REQUIRE_PEER(peer_required::OnPath("tmux"), "tmux");
  TTmuxSession tmux("txrcfged");
  ASSERT_TRUE(StartConfig(tmux)) << tmux.Screen();
  tmux.Keys("M-a");
  ASSERT_TRUE(tmux.WaitFor("Area Edit")) << tmux.Screen();
  tmux.Keys("a");
  ASSERT_TRUE(tmux.WaitFor("Area-Editor (1")) << tmux.Screen();
  // IC is tmux's name for Insert, which starts a new area in the list.
  tmux.Keys("IC");
  ASSERT_TRUE(tmux.WaitFor("AreaName")) << tmux.Screen();
  tmux.Type("new.echo");
  tmux.Keys("Tab");
  tmux.Type("Neues Echo");
  tmux.Keys("Tab");
  tmux.Type(Dir("jam") + "newecho");
  // Two Tabs step past one field and leave it as it is, before the base type J is typed.
  tmux.Keys("Tab Tab");
  tmux.Type("J");
  tmux.Keys("Tab");
  tmux.Type("E");
  tmux.Keys("Tab");
  tmux.Type("A");
  tmux.Keys("Enter");
  // Enter on this prompt creates the message base, which the newecho.jhr check below proves.
  ASSERT_TRUE(tmux.WaitFor("jetzt erstellen")) << tmux.Screen();
  tmux.Keys("Enter");
  // Enter here connects all links of group A, which is why both Link lines are expected.
  ASSERT_TRUE(tmux.WaitFor("alle Links der Gruppe")) << tmux.Screen();
  tmux.Keys("Enter");
  // The name was typed in lower case and is listed and stored in upper case.
  ASSERT_TRUE(tmux.WaitFor("NEW.ECHO")) << tmux.Screen();
  tmux.Keys("Escape");
  Quit(tmux);

  const std::string areas = ReadText(home_ / "txrarea.ini");
  ASSERT_TRUE(Has(areas, "[NEW.ECHO]")) << areas;
  EXPECT_TRUE(Has(areas, "Link=2:240/5")) << areas;
  EXPECT_TRUE(Has(areas, "Link=2:240/6")) << areas;
  EXPECT_TRUE(fs::exists(home_ / "jam" / "newecho.jhr"));

  packet_maker::Message m;
  m.area = "NEW.ECHO";
  m.orig = kHub;
  m.dest = kUs;
  m.subject = "Erste Nachricht";
  m.msgid = "2:240/5 12345678";
  m.seenby = {"240/5 100"};
  m.path = {"240/5"};
  // The message comes from the hub with its password, seen-bys and path, so txr2 tosses it as
  // echomail of NEW.ECHO.
  ASSERT_TRUE(packet_maker::WritePacket((home_ / "in" / "00000001.pkt").string(),
                                        packet_maker::MakePacket(kHub, kUs, "GEHEIM", {m})));
  // Only bit 2 of txr2's exit code is checked; the run's output is shown on failure.
  EXPECT_EQ(Txr2("TOSS") & 2, 2) << ReadText(root_ / "out.txt");
  EXPECT_EQ(Count('J', Dir("jam") + "newecho"), 1);
  // Any regular file anywhere under out counts, since 2:240/6 is the only other link. Its name and
  // contents are not checked.
  bool forwarded = false;
  for (const auto& e : fs::recursive_directory_iterator(home_ / "out"))
    forwarded |= e.is_regular_file();
  EXPECT_TRUE(forwarded) << "no packet for 2:240/6 in the outbound";
}

TEST_F(EditorsInTmux, CancelInEachEditorLeavesEveryFileAsItWas) {
  TAVRIX_REQUIRE_PEER(peer_required::OnPath("tmux"), "tmux");
  // An uplink entry, so the uplink editor has a line to open with Enter.
  WriteText(home_ / "txruplnk.ini", "[UpLink1]\nZONE=2\nAKA=2:240/5\nGROUP=A\nMGR=AreaFix\n");
  // The snapshot is taken before the program starts, so anything written while it runs or on
  // quitting shows as a difference.
  const auto before = Stores();
  TTmuxSession tmux("txrcfged");
  ASSERT_TRUE(StartConfig(tmux)) << tmux.Screen();
  // The area editor on OLD.ECHO.
  tmux.Keys("M-a a");
  ASSERT_TRUE(tmux.WaitFor("Area-Editor (1")) << tmux.Screen();
  tmux.Keys("Enter");
  ASSERT_TRUE(tmux.WaitFor("AreaName")) << tmux.Screen();
  // One letter changes the name field, so only the cancel keeps that change out of txrarea.ini.
  tmux.Type("x");
  Esc(tmux, 2);
  // The link editor on the first link.
  tmux.Keys("M-l l");
  ASSERT_TRUE(tmux.WaitFor("Link Setup (2")) << tmux.Screen();
  tmux.Keys("Enter");
  ASSERT_TRUE(tmux.WaitFor("SysopName")) << tmux.Screen();
  tmux.Type("Anders");
  Esc(tmux, 2);
  // A new group in the group setup.
  tmux.Keys("M-s g");
  ASSERT_TRUE(tmux.WaitFor("Message-Gruppen Setup")) << tmux.Screen();
  tmux.Keys("IC");
  ASSERT_TRUE(tmux.WaitFor("Beschreibung")) << tmux.Screen();
  tmux.Type("C");
  // The new group C is confirmed into the list; one Escape then leaves the setup, and the final
  // check shows it was not saved.
  tmux.Keys("Enter");
  ASSERT_TRUE(tmux.WaitFor(" C ")) << tmux.Screen();
  Esc(tmux, 1);
  // The uplink editor.
  tmux.Keys("M-l u");
  ASSERT_TRUE(tmux.WaitFor("Tosser Uplink-Setup")) << tmux.Screen();
  tmux.Keys("Enter");
  ASSERT_TRUE(tmux.WaitFor("Uplink-Editor")) << tmux.Screen();
  Esc(tmux, 2);
  Quit(tmux);
  EXPECT_EQ(Stores(), before);
}

TEST_F(EditorsInTmux, DroppingAnIdleAreaSendsTheRequestAndTheNotice) {
  TAVRIX_REQUIRE_PEER(peer_required::OnPath("tmux"), "tmux");
  TTmuxSession tmux("txrcfged");
  ASSERT_TRUE(StartConfig(tmux)) << tmux.Screen();
  // Hot key 0 in the area menu opens the list of areas without mail.
  tmux.Keys("M-a 0");
  ASSERT_TRUE(tmux.WaitFor("ohne Mailaufkommen")) << tmux.Screen();
  tmux.Keys("Enter");
  ASSERT_TRUE(tmux.WaitFor("OLD.ECHO")) << tmux.Screen();
  tmux.Keys("Enter");
  Quit(tmux);
  EXPECT_FALSE(Has(ReadText(home_ / "txrarea.ini"), "OLD.ECHO"));
  EXPECT_EQ(Count('N', Dir("netmail")), 1);  // the request to the area manager
  // The second netmail is written by this txr2 run and not by the configurator, which left only
  // one.
  Txr2("SAYERR");
  EXPECT_EQ(Count('N', Dir("netmail")), 2);  // and the notice that the area is down
}

TEST_F(EditorsInTmux, AnAreasBbsAndASquishConfigurationAreImported) {
  TAVRIX_REQUIRE_PEER(peer_required::OnPath("tmux"), "tmux");
  // The first line holds the system name and the sysop, split by "!". The second line starts with
  // "!" before the path and then gives the tag and the links.
  WriteText(root_ / "AREAS.BBS", "Tavrix Testsystem ! Hans Muster\n!" + Dir("jam") + "bbsecho BBS.ECHO 2:240/5 6\n");
  WriteText(root_ / "squish.cfg", "EchoArea SQ.ECHO " + Dir("jam") + "sqecho -$ 2:240/6\n");
  TTmuxSession tmux("txrcfged");
  ASSERT_TRUE(StartConfig(tmux)) << tmux.Screen();
  tmux.Keys("M-i a");
  ASSERT_TRUE(tmux.WaitFor("Areas.bbs einlesen")) << tmux.Screen();
  tmux.Type((root_ / "AREAS.BBS").string());
  tmux.Keys("Enter");
  ASSERT_TRUE(tmux.WaitFor("Bestehende Config")) << tmux.Screen();
  // The question about the existing configuration is answered with Alt-K.
  tmux.Keys("M-k");
  ASSERT_TRUE(tmux.WaitFor("Import AREAS.BBS complete")) << tmux.Screen();
  tmux.Keys("M-i s");
  ASSERT_TRUE(tmux.WaitFor("Squish Area Cfg importieren")) << tmux.Screen();
  tmux.Type((root_ / "squish.cfg").string());
  tmux.Keys("Enter");
  ASSERT_TRUE(tmux.WaitFor("Configuration wirklich")) << tmux.Screen();
  tmux.Keys("Enter");
  Quit(tmux);
  const std::string areas = ReadText(home_ / "txrarea.ini");
  EXPECT_TRUE(Has(areas, "[BBS.ECHO]")) << areas;
  EXPECT_TRUE(Has(areas, "[SQ.ECHO]")) << areas;
  // The header line of AREAS.BBS must not turn into an area of its own.
  EXPECT_FALSE(Has(areas, "[TAVRIX")) << areas;
  // The Squish line names 2:240/6 after its -$ switch.
  EXPECT_TRUE(Has(areas, "Link=2:240/6")) << areas;
}

}  // namespace
