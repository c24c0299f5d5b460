// The configuration program's window mode on a real terminal (tmux): whole
// flows from the menu to the files they write, on a home of their own.
#include <gtest/gtest.h>

#include <filesystem>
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

  // Starts txrcfg2 without a word from "/", as a sysop's shell anywhere would.
  void Start() {
    fs::copy_file(fs::path(TAVRIX_BINARY_DIR) / "txrcfg2", bin_ / "txrcfg2", fs::copy_options::skip_existing);
    ASSERT_TRUE(tmux_.Start("cd / && TAVRIX=" + home_.string() + " LD_LIBRARY_PATH=" + TAVRIX_BINARY_DIR +
                            " ASAN_OPTIONS=detect_leaks=1:verify_asan_link_order=0 exec " +
                            (bin_ / "txrcfg2").string()));
    ASSERT_TRUE(tmux_.WaitFor("Areamanager")) << tmux_.Screen();
  }
  void Quit() {
    tmux_.Keys("M-x");
    EXPECT_TRUE(tmux_.WaitForEnd()) << tmux_.Screen();
  }

  TTmuxSession tmux_{"txrcfg2"};
};

TEST_F(ConfiguratorInTmux, OpensTheWindowModeAndQuits) {
  SKIP_OR_FAIL_WITHOUT_TMUX();
  Start();
  const std::string start = tmux_.Screen();
  EXPECT_NE(start.find(" Meldungen "), std::string::npos) << start;
  EXPECT_NE(start.find("Tavrix v"), std::string::npos) << start;
  EXPECT_NE(start.find("F10 Men"), std::string::npos) << start;
  tmux_.Keys("F10 Right Right Enter");
  ASSERT_TRUE(tmux_.WaitFor("Relink Areas")) << tmux_.Screen();
  tmux_.Keys("Escape Escape");
  Quit();
  EXPECT_TRUE(fs::exists(home_ / "txrgroup.ini"));
}

}  // namespace
