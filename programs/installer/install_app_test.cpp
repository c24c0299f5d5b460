/*
 * Drives the installer through scripted keys and commands on a memory screen, then checks the
 * drawn frames, the steps that ran with their input, and the log window. TRecordingInstallApp
 * records each command that reaches DoCommand before passing it on, so the base class still opens
 * its input box. It also swaps several steps for entries in calls, so a test sees which step ran
 * with which text without touching disk. The Installer fixture clears the import variables after
 * each test. Two tests use the real TInstallApp: one for where reports go, and one for what gets
 * saved when the app is destroyed.
 */
#include "programs/installer/install_app.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/environment.h"
#include "platform/scratch_dir_for_tests.h"
#include "programs/installer/fixture_record_for_tests.h"
#include "programs/installer/frontdoor_importer.h"
#include "programs/installer/imported_system_for_tests.h"
#include "programs/installer/install_commands.h"
#include "programs/installer/run_installer.h"
#include "shared/config/program_base.h"
#include "shared/config/scratch_home_for_tests.h"
#include "shared/fileio/base_globals.h"
#include "ui/app_for_tests.h"
#include "ui/keys.h"

namespace {

using namespace ui;

// The installer with its steps replaced by a record of their calls.
class TRecordingInstallApp : public TInstallApp {
 public:
  using TInstallApp::TInstallApp;
  // Recording first and then delegating shows exactly which commands got past HandleEvent's range
  // filter, while keeping the base behaviour of opening the input box.
  void DoCommand(uint16_t command) override {
    commands.push_back(command);
    TInstallApp::DoCommand(command);
  }
  // The comma operator records the call and then returns true, so the success path that shows the
  // closing hint still follows.
  bool Install(const std::string& dir) override { return Record("Install " + dir), true; }
  void ImportRemoteAccess200(const std::string& dir) override { Record("RA200 " + dir); }
  void ImportImail(const std::string& dir) override { Record("Imail " + dir); }
  void ImportFMail100(const std::string& dir) override { Record("FMail100 " + dir); }
  void ImportFMail122(const std::string& dir) override { Record("FMail122 " + dir); }
  void ImportFastEcho141(const std::string& dir) override { Record("FE141 " + dir); }
  void ImportFastEcho146(const std::string& dir) override { Record("FE146 " + dir); }
  void ImportGEcho(const std::string& dir) override { Record("GEcho " + dir); }
  void ImportBinkley(const std::string& fileName) override { Record("Binkley " + fileName); }
  void ImportTMail(const std::string& fileName) override { Record("TMail " + fileName); }

  std::vector<uint16_t> commands;
  std::vector<std::string> calls;

 private:
  void Record(const std::string& call) { calls.push_back(call); }
};

template <class App>
using InstallerOnScreen = TOnScreen<App>;

// Expected on screen after a step has run, even a failed one, and never after the input box is
// cancelled.
const char kClosingHint[] = "bitte txrcfg2 aufrufen";

class Installer : public ScratchHomeTest {
 protected:
  // Tests set these variables in the process environment, which would otherwise carry over into
  // the next test's defaults.
  void TearDown() override {
    for (const char* variable : {"RA", "GECHO", "IMAIL", "FMAIL", "FE", "BINKLEY", "T-MAIL", "FD"})
      platform::UnsetEnvironmentVariable(variable);
    ScratchHomeTest::TearDown();
  }
};

TEST_F(Installer, MenusShowTheirItems) {
  const struct {
    char key;
    std::vector<std::string> items;
  } menus[] = {
      {'I', {"Create Verzeichnis & Copy", "Ende", "ALT-X"}},
      {'B',
       {"RA 2.0x importieren", "RA 2.50 importieren", "Ezycom 1.10 importieren", "Ezycom 1.20 importieren",
        "Ezycom 1.48 importieren", "Proboard 2.12-2.16importieren"}},
      {'T',
       {"Fmail 1.00 importieren", "Fmail 1.22 importieren", "FastEcho 1.41 importieren",
        "FastEcho 1.45 importieren", "FastEcho 1.46 importieren", "Imail 1.60 importieren",
        "GEcho 1.10 importieren"}},
      {'M', {"Frontdoor impotieren", "Binkley importieren", "Tmail importieren", "Xenia importieren"}},
  };
  for (const auto& menu : menus) {
    InstallerOnScreen<TInstallApp> t;
    // Alt+key opens the menu, the two Escs close it again, and Alt-X ends Run. frames[0] is the
    // closed bar, whose first 77 columns hold the four menu titles, and frames[1] shows the opened
    // menu.
    t.events.Key(AltKey(menu.key)).Key(kbEsc).Key(kbEsc).Key(kbAltX);
    t.app.Run();
    ASSERT_GE(t.events.frames.size(), 2u);
    const std::string& closed = t.events.frames[0];
    EXPECT_EQ(closed.substr(0, 77),
              "   Install   Mailbox-Daten-Import   Tosser-Daten-Import   Mailer-Daten-Import")
        << closed;
    const std::string& open = t.events.frames[1];
    for (const std::string& item : menu.items)
      EXPECT_NE(open.find(item), std::string::npos) << menu.key << ": " << item << "\n" << open;
  }
}

TEST_F(Installer, MenuItemRunsItsCommand) {
  InstallerOnScreen<TRecordingInstallApp> t;
  // Typing 'b' in the open Mailer menu picks the Binkley item. Esc then cancels its input box, so
  // only the command is recorded and no step runs.
  t.events.Key(AltKey('M')).Key('b').Key(kbEsc).Key(kbAltX);
  t.app.Run();
  EXPECT_EQ(t.app.commands, std::vector<uint16_t>{InstallCommand::Binkley});
}

TEST_F(Installer, CommandOffersTheDefaultAndRunsItsStepWithTheInput) {
  const struct {
    uint16_t command;
    const char* variable;
    std::string value;
    std::string typed;  // replaces the offered text when not empty
    std::string title;
    std::string shown;  // offered in the input box
    std::string call;
  } cases[] = {
      {InstallCommand::Binkley, "BINKLEY", "/etc/bink", "", "Binkley Import", "/etc/bink/binkley.cfg",
       "Binkley /etc/bink/binkley.cfg"},
      {InstallCommand::Binkley, "BINKLEY", "", "", "Binkley Import", "./binkley.cfg", "Binkley ./binkley.cfg"},
      {InstallCommand::TMail, "T-MAIL", "/opt/tm", "", "T-Mail Import", "/opt/tm/T-MAIL.CTL",
       "TMail /opt/tm/T-MAIL.CTL"},
      {InstallCommand::RemoteAccess200, "RA", "/bbs/ra", "", "Import", "/bbs/ra", "RA200 /bbs/ra/"},
      {InstallCommand::RemoteAccess200, "RA", "", "/bbs/other", "Import", "Verzeichnis", "RA200 /bbs/other/"},
      {InstallCommand::GEcho, "GECHO", "", "", "GEcho 1.10 Import", "Gecho-Verzeichnis", "GEcho ./"},
      {InstallCommand::Imail, "IMAIL", "/im", "", "Imail 1.60 Import", "/im", "Imail /im/"},
      {InstallCommand::FMail100, "FMAIL", "/fm", "", "FMail 1.00 Import", "/fm", "FMail100 /fm/"},
      {InstallCommand::FMail122, "FMAIL", "", "", "FMail 1.22 Import", "FMail-Verzeichnis", "FMail122 ./"},
      {InstallCommand::FastEcho141, "FE", "/fe", "", "Fastecho 1.41 Import", "/fe", "FE141 /fe/"},
      {InstallCommand::FastEcho146, "FE", "", "/x", "Fastecho 1.46 Import", "FE Verzeichnis", "FE146 /x/"},
  };
  // Directory rows get '/' appended before their step runs: "/bbs/ra" runs as "RA200 /bbs/ra/",
  // and an empty input runs as "./". File rows run with the file path as it is. When there is no
  // default, shown only checks the box's label.
  for (const auto& c : cases) {
    platform::SetEnvironmentVariable(c.variable, c.value);
    InstallerOnScreen<TRecordingInstallApp> t;
    t.events.Add(TEvent::Command(c.command));
    if (!c.typed.empty()) t.events.Type(c.typed);
    t.events.Key(kbEnter).Key(kbEnter).Key(kbAltX);
    t.app.Run();
    EXPECT_TRUE(t.Shown(c.title)) << c.call << t.AllFrames();
    EXPECT_TRUE(t.Shown(c.shown)) << c.call << t.AllFrames();
    EXPECT_EQ(t.app.calls, std::vector<std::string>{c.call});
    EXPECT_TRUE(t.Shown(kClosingHint)) << c.call;
  }
}

// The expected input is the fixture's root_ plus '/', not kDefaultInstallDir.
TEST_F(Installer, InstallOffersTheHomeDirectory) {
  InstallerOnScreen<TRecordingInstallApp> t;
  t.events.Add(TEvent::Command(InstallCommand::Install)).Key(kbEnter).Key(kbEnter).Key(kbAltX);
  t.app.Run();
  EXPECT_TRUE(t.Shown("Tosser-Verzeichnis")) << t.AllFrames();
  EXPECT_EQ(t.app.calls, std::vector<std::string>{"Install " + root_.string() + "/"});
  EXPECT_TRUE(t.Shown(kClosingHint));
}

// Esc in the input box cancels it: no step is called and the closing hint never appears.
TEST_F(Installer, CancelledInputRunsNothingAndShowsNoHint) {
  InstallerOnScreen<TRecordingInstallApp> t;
  t.events.Add(TEvent::Command(InstallCommand::Binkley)).Key(kbEsc).Key(kbAltX);
  t.app.Run();
  EXPECT_TRUE(t.Shown("Bink Configfile"));
  EXPECT_TRUE(t.app.calls.empty());
  EXPECT_FALSE(t.Shown(kClosingHint));
}

TEST_F(Installer, OnlyTheInstallerRangeReachesDoCommand) {
  InstallerOnScreen<TRecordingInstallApp> t;
  // 10000 and 10046 lie just outside First..Last (10001..10045), so they never reach DoCommand.
  // The final Esc cancels the Install box opened by 10001.
  for (uint16_t command : {10000, 10046, 10045, 10001}) t.events.Add(TEvent::Command(command));
  t.events.Key(kbEsc).Key(kbAltX);
  t.app.Run();
  // 10045 is the installer's but has no step; 10001 opens its input box.
  EXPECT_EQ(t.app.commands, (std::vector<uint16_t>{10045, 10001}));
  EXPECT_TRUE(t.Shown("Tosser-Verzeichnis"));
  EXPECT_TRUE(t.app.calls.empty());
}

TEST_F(Installer, WithoutConfigurationCommandsDoNothing) {
  InstallerOnScreen<TRecordingInstallApp> t;
  // This mimics a configuration object that could not be built: the command opens no input box at
  // all.
  t.app.Config.reset();
  t.events.Add(TEvent::Command(InstallCommand::Binkley)).Key(kbEnter).Key(kbEnter).Key(kbAltX);
  t.app.Run();
  EXPECT_FALSE(t.Shown("Bink Configfile"));
  EXPECT_FALSE(t.Shown(kClosingHint));
  EXPECT_TRUE(t.app.calls.empty());
}

// Each line is cut after its last non-space character; a line of only spaces gives npos + 1 = 0
// and becomes empty.
std::vector<std::string> LogTexts(const TInstallApp& app) {
  std::vector<std::string> texts;
  for (std::string line : app.LogWindow->terminal->Lines()) {
    line.erase(line.find_last_not_of(' ') + 1);
    texts.push_back(line);
  }
  return texts;
}

bool Contains(const std::vector<std::string>& lines, const std::string& text) {
  return std::find(lines.begin(), lines.end(), text) != lines.end();
}

TEST_F(Installer, ReportsOfTheStepsAppearInTheLogWindow) {
  platform::ScratchDirForTests fd;
  platform::SetEnvironmentVariable("FD", fd.Path());
  {
    InstallerOnScreen<TInstallApp> t;
    // These are called while the app exists, so they go to its log window and not to the fixture's
    // reports.
    MessageProc(-1, "ein Fehler", 255);
    ConsoleLine("eine Zeile");
    t.events.Add(TEvent::Command(InstallCommand::Frontdoor)).Key(kbEnter).Key(kbEnter).Key(kbAltX);
    t.app.Run();
    const std::vector<std::string> log = LogTexts(t.app);
    EXPECT_TRUE(Contains(log, "ein Fehler"));
    EXPECT_TRUE(Contains(log, "eine Zeile"));
    // With FD pointing at an empty directory, the import fails and reports the missing setup file
    // in the log.
    EXPECT_TRUE(Contains(log, "Frondoor Setup " + fd.Path() + "/SETUP.FD nicht gefunden"));
    EXPECT_TRUE(t.Shown(kClosingHint)) << "also after a failed import";
    // The log window spans desktop rows 10 to 22: its title on screen row 11.
    EXPECT_EQ(t.screen.Find("Meldungen").y, 11) << t.screen.Dump();
    EXPECT_NE(t.screen.Find("ein Fehler").y, -1) << t.screen.Dump();
  }
  // After the app is destroyed, only this new report is checked, which proves the saved
  // MessageProc was put back.
  reports_.clear();
  MessageProc(0, "danach", 4);
  EXPECT_TRUE(Reported("danach")) << "the previous MessageProc is back";
}

// The steps fill the installer's configuration object: what a step adds
// without writing it itself is saved when the installer ends.
TEST_F(Installer, LinksOfAFrontdoorImportAreSavedWhenTheInstallerEnds) {
  platform::ScratchDirForTests fd;
  // The setup record carries its version, the outbound "/fido/out", which is expected back with
  // '/' added, and an address. These are enough for the import to accept the file.
  ASSERT_EQ(platform::WriteWholeFile(fd / "SETUP.FD", FixtureRecord(kFrontdoorSetupSize)
                                                          .U16(5, kFrontdoorSetupVersion)
                                                          .Text(9406, fd.Path(), 70)
                                                          .Text(9832, "/fido/out", 70)
                                                          .Address(9976, "2:240/5")
                                                          .Str()),
            0);
  // Two links are expected from these lines: the Route-To target 2:240/100 and the polled 21:1/1.
  ASSERT_EQ(platform::WriteWholeFile(fd / "route.fd", "Route-To 2:240/100 2:240/*\nPOLL 21:1/1\n"), 0);
  {
    InstallerOnScreen<TInstallApp> t;
    t.app.ImportFrontdoor(fd.Path() + "/");
    // Nothing is written during the import itself; the link store appears only once the
    // installer's destructor runs.
    EXPECT_FALSE(platform::PathExists(home_ + "txrlink.ini"));
  }
  ImportedSystem reread(home_);
  ASSERT_TRUE(reread.Loaded);
  EXPECT_EQ(reread.OutBound, "/fido/out/");
  EXPECT_EQ(reread.Links.Count(), 2u);
  EXPECT_TRUE(reread.FindLink(FixtureAddr("2:240/100")));
  EXPECT_TRUE(reread.FindLink(FixtureAddr("21:1/1")));
}

// RunInstaller builds the whole app. On an 80-column screen, column 62 or later puts name and
// version in the right part of row 4.
TEST_F(Installer, RunShowsNameAndVersionAtTheTopRight) {
  TMemoryScreen screen(80, 25);
  TRecordingEvents events(screen);
  events.Key(kbAltX);
  RunInstaller(screen, events);
  ASSERT_FALSE(events.frames.empty());
  const std::string version = ProgName + " v" + ProgVersion;
  EXPECT_EQ(screen.Find(version).y, 4) << screen.Dump();
  EXPECT_GE(screen.Find(version).x, 62);
}

}  // namespace
