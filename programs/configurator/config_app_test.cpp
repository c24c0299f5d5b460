/*
 * Drives TConfigApp on a simulated screen through queued keys and commands, using the
 * ConfigAppTestHome fixture, whose Read and Write helpers work on files in its home directory.
 * Each test queues input ending in Alt-X, runs the application, and checks the recorded frames or
 * the files left behind. The tests cover the menus, the status line hints, route testing, the
 * start-failure box, the logging of reports, saving under a held lock, SaveAll's output, the
 * memory estimate and the quit question.
 */
#include "programs/configurator/config_app.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/locks.h"
#include "programs/configurator/config_app_test_home.h"
#include "programs/configurator/config_commands.h"
#include "programs/configurator/hint_status_line.h"
#include "programs/configurator/memory_estimate.h"
#include "ui/app_for_tests.h"
#include "ui/keys.h"

namespace {

using namespace ui;

using ConfigApp = ConfigAppTestHome;

TEST_F(ConfigApp, MenusShowEveryEntry) {
  const struct {
    char key;
    std::vector<std::string> items;
  } menus[] = {
      {'S',
       {"AKAs", "Gruppen", "Tosser Flags", "Aliasnamen", "Verzeichnisse", "Out/Inbound Dirs", "Packer",
        "Mailer / Mailbox", "Limits", "speichern CFG", "Ende", "Alt-X"}},
      {'L', {"Link Edit", "Speichern Links", "Global Link Edit", "Vorgabe Linkdaten", "Uplink Manager"}},
      {'A',
       {"Area Edit", "Global Area Edit", "Speichern Areas", "AreaMgr Setup", "Routing (Netmails)",
        "Test Routing", "0 Traffic Areas abmelden", "Link 0 Areas l\x94schen", "Reset Area-Statistik",
        "Relink Areas"}},
      {'E',
       {"Auto EXport Setup", "Areas.BBS", "AreaListe/Beschreibung", "User definierte Area List",
        "Bestellt-AreaListe", "Echostatistik", "Linkstatistik", "0 Link Echos", "Traffik 0 Echos",
        "export Areas to Mailbox", "export TimEd AreaCfg", "export GoldEd AreaCfg", "export GoldEd 2.5 Areadef",
        "export Squish.cfg", "export Password Liste", "export Rulefile Liste"}},
      {'I',
       {"AREAS.BBS importieren", "Squish Area Cfg", "Ezycom-Areanummern", "Area-Beschreibungen",
        "Area-Rulefile Liste"}},
      {'F', {"Speicherbelegug", "Infofenster zeigen"}},
  };
  // A fresh app is used for each menu. Alt plus the key opens it, two Escapes close it and Alt-X
  // ends the run. Frame 0 must show the bar and frame 1 the open menu.
  for (const auto& menu : menus) {
    TOnScreen<TConfigApp> t;
    t.events.Key(AltKey(menu.key)).Key(kbEsc).Key(kbEsc).Key(kbAltX);
    t.app.Run();
    ASSERT_GE(t.events.frames.size(), 2u);
    const std::string bar = "   Setup   Linkmanager   Areamanager   Export   Import   Info";
    EXPECT_EQ(t.events.frames[0].substr(0, bar.size()), bar);
    for (const std::string& item : menu.items)
      EXPECT_NE(t.events.frames[1].find(item), std::string::npos) << menu.key << ": " << item << "\n"
                                                                   << t.events.frames[1];
  }
}

// Each case draws the status line on an 80x1 memory screen for one help context and mailbox type.
TEST_F(ConfigApp, StatusLineKeysAndHintsFollowTheHelpContext) {
  const struct {
    uint16_t helpCtx;
    uint16_t mailbox;
    std::string keys;
    std::string hint;
  } cases[] = {
      {0, 0, "F1 Hilfe  F10 Men\x81", ""},
      {CfgHc::LinkEdit, 0, "F1 Hilfe  F10 Men\x81", "bearbeiten der Up- und Downlinks >Nodenr/Passwort/Flags<"},
      {CfgHc::AreaEdit, 0, "F1 Hilfe ", "einrichten der Echomailareas >Name/Einstellungen/Downlinks"},
      {CfgHc::LinkAreaList, 0, "F1 Hilfe  F10 Areamen\x81",
       "[Einf]\x81gen  [Entf]ernen  [Leer]-markieren  [\x11\xD9]-edit"},
      {CfgHc::ClosableWindow, 0, "F1 Hilfe  ALT-F3 close  ESC exit", "TAB n\x84" "chstes Feld"},
      {CfgHc::AkaMemo, 0, "F1 Hilfe ", "eine Nodenummer pro Zeile,  *** 1. Zeile = Main-Aka ***"},
      {CfgHc::ExportToMailbox, 8, "F1 Hilfe ", "gew\x84hlte Mailbox --> Ezycom 1.48"},
      {CfgHc::ExportToMailbox, 3, "F1 Hilfe ", "keine Mailbox gew\x84hlt"},
      {CfgHc::MaxTime, 0, "F1 Hilfe ", "TAB n\x84" "chstes Feld"},
  };
  for (const auto& c : cases) {
    TMemoryScreen screen(80, 1);
    THintStatusLine line(TRect(0, 0, 80, 1), [&] { return c.mailbox; });
    line.Update(c.helpCtx);
    TCanvas canvas(screen, {0, 0}, TRect(0, 0, 80, 1));
    line.Draw(canvas);
    const std::string row = screen.Row(0);
    // The keys are expected from column 1. Of the hint, only its first 20 characters are searched
    // for in the drawn row.
    EXPECT_EQ(row.substr(1, c.keys.size()), c.keys) << c.helpCtx << ": " << row;
    EXPECT_EQ(line.Hint(c.helpCtx), c.hint) << c.helpCtx;
    if (!c.hint.empty()) {
      EXPECT_NE(row.find(c.hint.substr(0, 20)), std::string::npos) << row;
    }
  }
}

// Without a routing file, the answers follow from the links. An address and a point under 2:240/5
// are routed over it, another zone has no rule, and text that is no address gives UNKNOWN.
TEST_F(ConfigApp, RouteTestWithoutRoutingFileAnswersByTheLinks) {
  const struct {
    std::string typed;
    std::string answer;
  } cases[] = {
      {"2:240/5", "Route Netmail fuer 2:240/5"},
      {"2:240/5.7", "ueber  2:240/5"},
      {"3:100/1", "Keine Routing Regel fuer 3:100/1"},
      {"quatsch", "UNKNOWN - Msg wird nicht geroutet"},
  };
  for (const auto& c : cases) {
    TOnScreen<TConfigApp> t;
    // The first Enter confirms the typed address; the second closes the answer box.
    t.events.Add(TEvent::Command(CfgCmd::TestRouting)).Type(c.typed).Key(kbEnter).Key(kbEnter).Key(kbAltX);
    t.app.Run();
    EXPECT_TRUE(t.Shown("Test Netmail Routing")) << t.AllFrames();
    EXPECT_TRUE(t.Shown(c.answer)) << c.typed << "\n" << t.AllFrames();
  }
}

TEST_F(ConfigApp, AStartProblemIsShownOnceAndCleared) {
  // Removing the netmail directory and pointing the folder path at a missing directory makes the
  // start report that no netmail folder exists.
  std::filesystem::remove_all(root_ / "netmail");
  Write("tavrix.ini", "[TXRAKA]\nMainAka=2:240/100\n[NETMAILFOLDER]\nBaseTyp=J\nPath=" + home_ + "no/such/dir/x\n");
  TOnScreen<TConfigApp> t;
  // Enter closes the start box; InitStatus must read Ok afterwards.
  t.events.Key(kbEnter).Key(kbAltX);
  t.app.Run();
  EXPECT_TRUE(t.Shown("kein Netmail Folder")) << t.AllFrames();
  EXPECT_EQ(t.app.Editor().InitStatus, InitState::Ok);
}

// A first start in an empty home: the box says what failed, beneath its
// first line, not only in the log window behind it.
TEST_F(ConfigApp, TheStartFailureBoxNamesItsCause) {
  // Without the main ini file and both store files, the start fails.
  for (const char* file : {"tavrix.ini", "txrlink.ini", "txrarea.ini"}) std::filesystem::remove(root_ / file);
  TOnScreen<TConfigApp> t;
  t.events.Key(kbEnter).Key(kbAltX);
  t.app.Run();
  // The box's text starts in one column; the cause follows the status's
  // (wrapped) words within the next rows.
  const std::string first = "Fehler bei Initialisierung";
  // Rows in a frame are taken to be 81 characters apart, so at + row x 81 is the same column in
  // each following row.
  const size_t rowLength = 81;
  bool named = false;
  for (const std::string& frame : t.events.frames) {
    const size_t at = frame.find(first);
    if (at == std::string::npos) continue;
    // The cause is looked for in the column of the first line, in each of the next three rows.
    for (size_t row = 1; row <= 3; ++row)
      named = named || frame.compare(at + row * rowLength, 11, "txrlink.txr") == 0;
  }
  EXPECT_TRUE(named) << t.AllFrames();
}

// The window shows every report; the log takes the errors among them.
TEST_F(ConfigApp, ReportedErrorsAreAlsoLogged) {
  {
    // The app lives only within this block, so it is gone before TAVRIX.LOG is read.
    TOnScreen<TConfigApp> t;
    // Code -1 is an error and must reach the log; code 0 must not.
    MessageProc(-1, "Testfehler im Editor", 4);
    MessageProc(0, "Testhinweis im Editor", 4);
  }
  const std::string log = Read("TAVRIX.LOG");
  EXPECT_NE(log.find("Testfehler im Editor"), std::string::npos) << log;
  EXPECT_EQ(log.find("Testhinweis im Editor"), std::string::npos) << log;
}

TEST_F(ConfigApp, ACommandHidesTheLogWindowUntilTheNextReport) {
  TOnScreen<TConfigApp> t;
  t.events.Add(TEvent::Command(CfgCmd::ResetAreaStatistics)).Key(kbEsc).Key(AltKey('F')).Key('i').Key(kbAltX);
  t.app.Run();
  EXPECT_TRUE(t.Shown("wirklich alle Z\x84hler auf 0")) << t.AllFrames();
  const auto& frames = t.events.frames;
  ASSERT_GE(frames.size(), 4u);
  EXPECT_NE(frames[0].find(" Meldungen "), std::string::npos);
  EXPECT_EQ(frames[2].find(" Meldungen "), std::string::npos) << frames[2];
  EXPECT_NE(frames.back().find(" Meldungen "), std::string::npos) << frames.back();
}

TEST_F(ConfigApp, SavingUnderAHeldLockIsRefusedAndWritesNothing) {
  Write("tavrix.ini", MainIni("[TXRFLAGS]\nMultiline=1\n"));
  const std::string areas = Read("txrarea.ini");
  const std::string links = Read("txrlink.ini");
  platform::LockFile other;
  // A second LockFile holds tavrix.bsy for the whole test, so every save in the loop finds the
  // lock taken.
  ASSERT_EQ(other.Create(home_ + "tavrix.bsy"), 0);
  const struct {
    uint16_t command;
    std::string file;
  } cases[] = {
      {CfgCmd::SaveAreas, "TXRAREA.INI"},
      {CfgCmd::SaveLinks, "TXRLINK.INI"},
      {CfgCmd::SaveAll, "LINK/AREA.INI"},
  };
  for (const auto& c : cases) {
    const std::string mainIni = Read("tavrix.ini");
    TOnScreen<TConfigApp> t;
    t.events.Add(TEvent::Command(c.command)).Key(kbEnter).Key(kbAltX);
    t.app.Run();
    // The box breaks the text before the file name.
    EXPECT_TRUE(t.Shown("anderer Task verwendet")) << t.AllFrames();
    EXPECT_TRUE(t.Shown(c.file)) << t.AllFrames();
    // A refused save leaves tavrix.ini exactly as it was before that run.
    EXPECT_EQ(Read("tavrix.ini"), mainIni);
  }
  // Neither store file changed across all three commands.
  EXPECT_EQ(Read("txrarea.ini"), areas);
  EXPECT_EQ(Read("txrlink.ini"), links);
}

TEST_F(ConfigApp, SaveAllWritesTheSettingsAndBothStores) {
  // A comment line appended to the area store must survive the rewrite and also remain in the
  // backup.
  Write("txrarea.ini", Read("txrarea.ini") + "; alter Kommentar\n");
  TOnScreen<TConfigApp> t;
  t.events.Add(TEvent::Command(CfgCmd::SaveAll)).Key(kbAltX);
  t.app.Run();
  // Written anew (the old file is the backup), with the sysop's comment kept.
  EXPECT_NE(Read("txrarea.bak").find("alter Kommentar"), std::string::npos);
  EXPECT_NE(Read("txrarea.ini").find("alter Kommentar"), std::string::npos);
  // SaveAll also writes txrzip.ini, and the main aka appears in tavrix.ini.
  EXPECT_TRUE(std::filesystem::exists(root_ / "txrzip.ini"));
  EXPECT_NE(Read("tavrix.ini").find("2:240/100"), std::string::npos);
}

TEST_F(ConfigApp, MemoryEstimateCountsAreasLinksAndTheDupeStore) {
  TOnScreen<TConfigApp> t;
  t.events.Add(TEvent::Command(CfgCmd::MemoryEstimate)).Key(kbEnter).Key(kbAltX);
  t.app.Run();
  EXPECT_TRUE(t.Shown("Absch\x84tzung Speicherbedarf")) << t.AllFrames();
  EXPECT_TRUE(t.Shown("Anzahl Areas                     1")) << t.AllFrames();
  EXPECT_TRUE(t.Shown("Anzahl Links                     1")) << t.AllFrames();

  // Called directly with 2048 KB free and dupe figures {5000, 12, 3}; the first figure is shown as
  // 5 KB.
  const std::vector<std::string> lines = MemoryEstimateLines(t.app.Editor(), 2048, {5000, 12, 3}, true);
  const std::vector<std::string> expected = {
      "nutzbarer freier Speicher     2048  KB",
      "",
      "Anzahl Areas                     1",
      "Speicherbedarf Areadaten         1  KB",
      "",
      "Anzahl Links                     1",
      "Speicherbedarf Linkdaten         1  KB",
      "",
      "f\x81r CRC-Check reserviert         5  KB",
      "    CRC-Msgs gespeichert        12",
      "    CRC-Areas                    3",
  };
  EXPECT_EQ(lines, expected);
  // With the CRC flag false, the reserve line reads 0 KB even with the same store figures.
  EXPECT_EQ(MemoryEstimateLines(t.app.Editor(), -1, {5000, 12, 3}, false)[8],
            "f\x81r CRC-Check reserviert         0  KB");
}

TEST_F(ConfigApp, QuittingWithChangesTheLockKeepsOutAsksFirst) {
  Write("tavrix.ini", MainIni("[TXRFLAGS]\nMultiline=1\n"));
  platform::LockFile other;
  ASSERT_EQ(other.Create(home_ + "tavrix.bsy"), 0);
  TOnScreen<TConfigApp> t;
  // Marking the area list as changed makes quitting ask, since the lock is held.
  t.app.Editor().AreaList->Modified = true;
  // No: the program goes on; the second Alt-X and Yes end it.
  t.events.Key(kbAltX).Key(AltKey('N')).Key(kbAltX).Key(AltKey('J'));
  t.app.Run();
  EXPECT_TRUE(t.Shown("verwerfen und beenden?")) << t.AllFrames();
  // Every queued key was consumed, so the run ended at the final Yes and not before it.
  EXPECT_TRUE(t.events.Empty());
}

}  // namespace
