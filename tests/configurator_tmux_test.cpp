// The configuration program's window mode on a real terminal (tmux): whole
// flows from the menu to the files they write, on a home of their own.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <regex>
#include <string>

#include "tests/support/program_home.h"
#include "tests/support/tmux_session.h"

namespace {

namespace fs = std::filesystem;
using program_home::ReadText;
using program_home::WriteText;
using tmux_session::TTmuxSession;

class ConfiguratorInTmux : public program_home::ProgramHome {
 protected:
  ConfiguratorInTmux() : ProgramHome("txrcfg2_tmux") {}

  void SetUp() override {
    ProgramHome::SetUp();
    fs::create_directories(home_ / "netmail");
    WriteText(home_ / "txrzip.ini", "; no packers\n");
    WriteText(home_ / "txrlink.ini", "[2:240/5]\nsysop=Hans Muster\nuseaka=2:240/100\n");
    WriteText(home_ / "tavrix.ini",
              "[TXRAKA]\nMainAka=2:240/100\n[NETMAILFOLDER]\nBaseTyp=N\nPath=" + (home_ / "netmail").string() +
                  "/\n");
  }

  // Starts txrcfg2 without a word from "/", as a sysop's shell anywhere
  // would (on the terminal type given, else tmux's own); each start is a
  // session of its own.
  void Start(const std::string& term = "") {
    fs::copy_file(fs::path(TAVRIX_BINARY_DIR) / "txrcfg2", bin_ / "txrcfg2", fs::copy_options::skip_existing);
    tmux_ = std::make_unique<TTmuxSession>("txrcfg2");
    ASSERT_TRUE(tmux_->Start("cd / && " + (term.empty() ? "" : "TERM=" + term + " ") + "TAVRIX=" + home_.string() +
                            " LD_LIBRARY_PATH=" + TAVRIX_BINARY_DIR +
                            " ASAN_OPTIONS=detect_leaks=1:verify_asan_link_order=0 exec " +
                            (bin_ / "txrcfg2").string()));
    ASSERT_TRUE(tmux_->WaitFor("Areamanager")) << tmux_->Screen();
  }
  // Opens a menu (tmux key, "M-s"), waits for the entry, picks it by its
  // hot key and waits for its window to show the text.
  bool Open(const std::string& menu, const std::string& entry, const std::string& key, const std::string& shows) {
    tmux_->Keys(menu);
    if (!tmux_->WaitFor(entry)) return false;
    tmux_->Keys(key);
    return tmux_->WaitFor(shows);
  }
  void Quit() {
    tmux_->Keys("M-x");
    EXPECT_TRUE(tmux_->WaitForEnd()) << tmux_->Screen();
  }

  std::unique_ptr<TTmuxSession> tmux_;
};

TEST_F(ConfiguratorInTmux, OpensTheWindowModeAndQuits) {
  TAVRIX_REQUIRE_PEER(peer_required::OnPath("tmux"), "tmux");
  Start();
  const std::string start = tmux_->Screen();
  EXPECT_NE(start.find(" Meldungen "), std::string::npos) << start;
  EXPECT_NE(start.find("Tavrix v"), std::string::npos) << start;
  EXPECT_NE(start.find("F10 Men"), std::string::npos) << start;
  tmux_->Keys("F10 Right Right Enter");
  ASSERT_TRUE(tmux_->WaitFor("Relink Areas")) << tmux_->Screen();
  tmux_->Keys("Escape Escape");
  Quit();
  EXPECT_TRUE(fs::exists(home_ / "txrgroup.ini"));
}

TEST_F(ConfiguratorInTmux, LimitsSavedGiveTheLow16BitsAndCancelLeavesTavrixIniAlone) {
  TAVRIX_REQUIRE_PEER(peer_required::OnPath("tmux"), "tmux");
  const std::string before = ReadText(home_ / "tavrix.ini");
  Start();
  ASSERT_TRUE(Open("M-s", "Limits", "l", "max. Toss Zeit")) << tmux_->Screen();
  tmux_->Keys("Tab Tab Tab");
  tmux_->Type("70000");
  tmux_->Keys("Escape");
  ASSERT_TRUE(tmux_->WaitForGone("max. Toss Zeit")) << tmux_->Screen();
  EXPECT_EQ(ReadText(home_ / "tavrix.ini"), before);

  ASSERT_TRUE(Open("M-s", "Limits", "l", "max. Toss Zeit")) << tmux_->Screen();
  tmux_->Keys("Tab Tab Tab");
  tmux_->Type("70000");
  tmux_->Keys("M-s");
  Quit();
  EXPECT_TRUE(program_home::Has(ReadText(home_ / "tavrix.ini"), "MaxTime=4464")) << ReadText(home_ / "tavrix.ini");
}

TEST_F(ConfiguratorInTmux, TMailBinkleymodeIsStoredAndPreselectedNextTime) {
  TAVRIX_REQUIRE_PEER(peer_required::OnPath("tmux"), "tmux");
  Start();
  ASSERT_TRUE(Open("M-s", "Mailer / Mailbox", "m", "TMail Binkleymode")) << tmux_->Screen();
  tmux_->Keys("Down Down Down Down Down Down M-s");
  Quit();
  EXPECT_TRUE(program_home::Has(ReadText(home_ / "tavrix.ini"), "MAILER=TMail_Binkleymode"))
      << ReadText(home_ / "tavrix.ini");

  Start();
  ASSERT_TRUE(Open("M-s", "Mailer / Mailbox", "m", "TMail Binkleymode")) << tmux_->Screen();
  EXPECT_TRUE(program_home::Has(tmux_->Screen(), "(\xE2\x80\xA2) TMail Binkleymode")) << tmux_->Screen();
  tmux_->Keys("Escape");
  ASSERT_TRUE(tmux_->WaitForGone("TMail Binkleymode")) << tmux_->Screen();
  Quit();
}

TEST_F(ConfiguratorInTmux, AkaMemoKeepsOnlyTheAddressesWithZone) {
  TAVRIX_REQUIRE_PEER(peer_required::OnPath("tmux"), "tmux");
  Start();
  ASSERT_TRUE(Open("M-s", "AKAs", "a", "Aka-Setup")) << tmux_->Screen();
  tmux_->Keys("Delete Delete Delete Delete Delete Delete Delete Delete Delete Delete");
  tmux_->Type("240/5");
  tmux_->Keys("Enter");
  tmux_->Type("2:240/100");
  tmux_->Keys("M-s");
  Quit();
  const std::string ini = ReadText(home_ / "tavrix.ini");
  EXPECT_TRUE(program_home::Has(ini, "MainAka=2:240/100")) << ini;
  EXPECT_FALSE(program_home::Has(ini, "240/5")) << ini;
}

TEST_F(ConfiguratorInTmux, RouteTestWithoutRoutingFileAnswersForALink) {
  TAVRIX_REQUIRE_PEER(peer_required::OnPath("tmux"), "tmux");
  ASSERT_FALSE(fs::exists(home_ / "txrroute.cfg"));
  Start();
  ASSERT_TRUE(Open("M-a", "Test Routing", "t", "Empfaenger Nodenummer")) << tmux_->Screen();
  tmux_->Type("2:240/5");
  tmux_->Keys("Enter");
  ASSERT_TRUE(tmux_->WaitFor("Route Netmail fuer 2:240/5")) << tmux_->Screen();
  EXPECT_TRUE(program_home::Has(tmux_->Screen(), "ueber  2:240/5")) << tmux_->Screen();
  tmux_->Keys("Enter");
  Quit();
}

TEST_F(ConfiguratorInTmux, F1OpensTheFocusedItemsTopicAndAReferenceIsFollowedAndBackedOutOf) {
  TAVRIX_REQUIRE_PEER(peer_required::OnPath("tmux"), "tmux");
  // The shipped source beside the program; its index is compiled on the first F1.
  fs::copy_file(fs::path(TAVRIX_BINARY_DIR) / "TXRCFG.hlp", bin_ / "TXRCFG.hlp");
  Start();
  ASSERT_TRUE(Open("M-s", "Limits", "l", "max. Toss Zeit")) << tmux_->Screen();
  tmux_->Keys("Tab Tab Tab F1");
  ASSERT_TRUE(tmux_->WaitFor("Tavrix Hilfe")) << tmux_->Screen();
  ASSERT_TRUE(tmux_->WaitFor("nach so vielen Minuten")) << tmux_->Screen();
  EXPECT_TRUE(fs::exists(bin_ / "TXRCFG.idx"));
  tmux_->Keys("Tab Enter");
  ASSERT_TRUE(tmux_->WaitFor("Wie viele Dateien Tavrix zugleich")) << tmux_->Screen();
  tmux_->Keys("F10 Right Right Right Enter");
  ASSERT_TRUE(tmux_->WaitFor("\xE2\x94\x82 Limits")) << tmux_->Screen();
  tmux_->Keys("Enter");
  ASSERT_TRUE(tmux_->WaitFor("nach so vielen Minuten")) << tmux_->Screen();
  tmux_->Keys("Escape");
  ASSERT_TRUE(tmux_->WaitForGone("Tavrix Hilfe")) << tmux_->Screen();
  tmux_->Keys("Escape");
  ASSERT_TRUE(tmux_->WaitForGone("max. Toss Zeit")) << tmux_->Screen();
  Quit();
}

TEST_F(ConfiguratorInTmux, TheRoutingEditorAsksBeforeItClosesAndSavesOnYes) {
  TAVRIX_REQUIRE_PEER(peer_required::OnPath("tmux"), "tmux");
  const fs::path routes = home_ / "txrroute.cfg";
  Start();
  ASSERT_TRUE(Open("M-a", "Routing (Netmails)", "r", "kein Route-File vorhanden")) << tmux_->Screen();
  tmux_->Keys("Enter");  // Yes: the template is written and opened
  ASSERT_TRUE(tmux_->WaitFor("Netmail-Routing-File")) << tmux_->Screen();
  const std::string template_ = ReadText(routes);
  tmux_->Type("2:240/5 2:*");  // a rule in the first line
  tmux_->Keys("Enter");
  // Esc asks; Cancel keeps the window and the typed line.
  tmux_->Keys("Escape");
  ASSERT_TRUE(tmux_->WaitFor("speichern?")) << tmux_->Screen();
  tmux_->Keys("Escape");
  ASSERT_TRUE(tmux_->WaitForGone("speichern?")) << tmux_->Screen();
  EXPECT_TRUE(program_home::Has(tmux_->Screen(), "2:240/5 2:*")) << tmux_->Screen();
  // Alt-F3 asks; No closes the window and leaves the file alone.
  tmux_->Keys("M-F3");
  ASSERT_TRUE(tmux_->WaitFor("speichern?")) << tmux_->Screen();
  tmux_->Keys("n");
  ASSERT_TRUE(tmux_->WaitForGone("Netmail-Routing-File")) << tmux_->Screen();
  EXPECT_EQ(ReadText(routes), template_);
  // Alt-X with a changed file asks too; Yes saves it and the program ends.
  ASSERT_TRUE(Open("M-a", "Routing (Netmails)", "r", "Netmail-Routing-File")) << tmux_->Screen();
  tmux_->Type("2:240/5 2:*");  // a rule in the first line
  tmux_->Keys("Enter");
  tmux_->Keys("M-x");
  ASSERT_TRUE(tmux_->WaitFor("speichern?")) << tmux_->Screen();
  tmux_->Keys("Enter");  // Yes, the focused button
  EXPECT_TRUE(tmux_->WaitForEnd()) << tmux_->Screen();
  EXPECT_TRUE(program_home::Has(ReadText(routes), "2:240/5 2:*")) << ReadText(routes);
  EXPECT_TRUE(program_home::Has(ReadText(routes), "Netmail-Routing-File")) << ReadText(routes);
}

// xterm has eight colours and 64 pairs: the program shows colours there, so
// the focused entry stands out (green); a letter typed into the list
// presses no button beside it ("~C~opy" would open a Link-Editor), so Esc
// then closes the list.
TEST_F(ConfiguratorInTmux, OnXtermTheFocusShowsAndLettersInAListPressNoButton) {
  TAVRIX_REQUIRE_PEER(peer_required::OnPath("tmux"), "tmux");
  Start("xterm");
  ASSERT_TRUE(Open("M-l", "Link Edit", "l", "Link Setup")) << tmux_->Screen();
  const std::string shown = tmux_->ScreenWithAttributes();
  EXPECT_TRUE(std::regex_search(shown, std::regex("\x1b\\[([0-9]+;)*42[;m]"))) << shown;
  tmux_->Type("c");
  tmux_->Keys("Escape");
  ASSERT_TRUE(tmux_->WaitForGone("Link Setup")) << tmux_->Screen();
  EXPECT_FALSE(program_home::Has(tmux_->Screen(), "Link-Editor")) << tmux_->Screen();
  Quit();
}

// Terminals send Home, End and F1 as VT220 and Linux console sequences
// whatever TERM says; on xterm's description they are still those keys in a
// dialog, and a sequence of no key is ignored: the dialog stays open with
// every digit typed, and saves them.
TEST_F(ConfiguratorInTmux, OnXtermHomeEndAndF1OfOtherTerminalsAreKeysNotEsc) {
  TAVRIX_REQUIRE_PEER(peer_required::OnPath("tmux"), "tmux");
  fs::copy_file(fs::path(TAVRIX_BINARY_DIR) / "TXRCFG.hlp", bin_ / "TXRCFG.hlp");
  Start("xterm");
  ASSERT_TRUE(Open("M-s", "Limits", "l", "max. Toss Zeit")) << tmux_->Screen();
  tmux_->Keys("Tab Tab Tab");
  tmux_->Type("1");
  const struct {
    const char* name;
    const char* bytes;
    const char* digit;
  } keys[] = {
      {"Home ESC [1~", "1b 5b 31 7e", "2"},
      {"End ESC [4~", "1b 5b 34 7e", "3"},
      {"Home ESC [H", "1b 5b 48", "4"},
      {"End ESC [F", "1b 5b 46", "5"},
      {"no key ESC [99~", "1b 5b 39 39 7e", ""},
  };
  for (const auto& key : keys) {
    SCOPED_TRACE(key.name);
    tmux_->Bytes(key.bytes);
    tmux_->Type(key.digit);
    ASSERT_TRUE(tmux_->WaitFor("max. Toss Zeit")) << tmux_->Screen();
  }
  ASSERT_TRUE(tmux_->WaitFor("42135")) << tmux_->Screen();
  tmux_->Bytes("1b 5b 31 31 7e");  // F1 as ESC [11~
  ASSERT_TRUE(tmux_->WaitFor("nach so vielen Minuten")) << tmux_->Screen();
  tmux_->Keys("Escape");
  ASSERT_TRUE(tmux_->WaitForGone("Tavrix Hilfe")) << tmux_->Screen();
  EXPECT_TRUE(program_home::Has(tmux_->Screen(), "42135")) << tmux_->Screen();
  tmux_->Keys("M-s");
  Quit();
  EXPECT_TRUE(program_home::Has(ReadText(home_ / "tavrix.ini"), "MaxTime=42135")) << ReadText(home_ / "tavrix.ini");
}

TEST_F(ConfiguratorInTmux, F1OnAMenuEntryOpensThatEntrysTopic) {
  TAVRIX_REQUIRE_PEER(peer_required::OnPath("tmux"), "tmux");
  fs::copy_file(fs::path(TAVRIX_BINARY_DIR) / "TXRCFG.hlp", bin_ / "TXRCFG.hlp");
  Start();
  tmux_->Keys("M-l");
  ASSERT_TRUE(tmux_->WaitFor("Link Edit")) << tmux_->Screen();
  tmux_->Keys("F1");
  // The help window opens on the entry's topic; the open list steps aside.
  ASSERT_TRUE(tmux_->WaitFor("Die Liste der Links")) << tmux_->Screen();
  tmux_->Keys("Escape");
  ASSERT_TRUE(tmux_->WaitForGone("Die Liste der Links")) << tmux_->Screen();
  EXPECT_TRUE(program_home::Has(tmux_->Screen(), "Speichern Links")) << "the menu stays open\n" << tmux_->Screen();
  tmux_->Keys("Escape");
  ASSERT_TRUE(tmux_->WaitForGone("Speichern Links")) << tmux_->Screen();
  Quit();
}

}  // namespace
