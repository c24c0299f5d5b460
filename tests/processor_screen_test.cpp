// The toss status screen on a real terminal (tmux): drawn with its ESC hint,
// and ESC ends the run in order: the queue is dropped and the log ends.
#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "tests/support/peer_required.h"
#include "tests/support/test_files.h"

namespace fs = std::filesystem;

namespace {

using testfiles::ReadText;
using testfiles::WriteText;

std::string Output(const std::string& cmd) {
  std::string out;
  if (FILE* p = popen(cmd.c_str(), "r")) {
    std::array<char, 4096> buf;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
    pclose(p);
  }
  return out;
}

class ProcessorScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device rd;
    session_ = "txr2screen" + std::to_string(rd());
    root_ = fs::temp_directory_path() / session_;
    home_ = root_ / "home";
    fs::create_directories(root_ / "bin");
    fs::create_directories(home_ / "work");
    fs::create_directories(home_ / "netmail");
    fs::copy_file(fs::path(TAVRIX_BINARY_DIR) / "txr2", root_ / "bin" / "txr2");
    fs::copy_file(fs::path(TAVRIX_SOURCE_DIR) / "programs" / "txrlng.cfg",
                  root_ / "bin" / "txrlng.cfg");
    WriteText(home_ / "txrlink.ini", "; none\n");
    WriteText(home_ / "txrzip.ini", "; no packers\n");
    WriteText(home_ / "tavrix.ini", "[TXRAKA]\nMainAka=2:240/100\n[TXRPATH]\nWorkPath=" +
                                        (home_ / "work").string() +
                                        "\n[NETMAILFOLDER]\nBaseTyp=N\nPath=" +
                                        (home_ / "netmail").string() + "/\n");
  }
  void TearDown() override {
    std::system(("tmux kill-session -t " + session_ + " 2>/dev/null").c_str());
    fs::remove_all(root_);
  }

  std::string Pane() { return Output("tmux capture-pane -p -t " + session_); }

  bool WaitFor(const std::string& text) {
    for (int i = 0; i < 300; ++i) {
      if (Pane().find(text) != std::string::npos) return true;
      usleep(100 * 1000);
    }
    return false;
  }

  std::string session_;
  fs::path root_, home_;
};

TEST_F(ProcessorScreen, StatusScreenShownAndEscEndsTheRunInOrder) {
  TAVRIX_REQUIRE_PEER(peer_required::OnPath("tmux"), "tmux");
  // ESC is typed while the script waits; the terminal keeps it until txr2
  // reads its keyboard, at the first report of the run. A first run
  // compiles the stores, so the second one reports nothing before its
  // second-pass toss draws the screen and reports the broken buffer packet.
  WriteText(root_ / "run.sh",
            "export TAVRIX='" + home_.string() + "' LD_LIBRARY_PATH='" + TAVRIX_BINARY_DIR +
                "' ASAN_OPTIONS=detect_leaks=1:verify_asan_link_order=0\n"
                "'" + (root_ / "bin" / "txr2").string() + "' HELLO >/dev/null\n" +
                "echo READY; sleep 1\n'" + (root_ / "bin" / "txr2").string() +
                "' TOSSII CLEAN\necho EXIT=$?\nsleep 60\n");
  WriteText(home_ / "work" / "localpkt.000", "broken");
  ASSERT_EQ(std::system(("tmux new-session -d -s " + session_ + " -x 80 -y 25 'bash " +
                         (root_ / "run.sh").string() + "'")
                            .c_str()),
            0);
  ASSERT_TRUE(WaitFor("READY")) << Pane();
  std::system(("tmux send-keys -t " + session_ + " Escape").c_str());
  ASSERT_TRUE(WaitFor("EXIT=")) << Pane();

  const std::string pane = Pane();
  EXPECT_NE(pane.find("ESC-Taste beenden (nach aktuellem Packet)"), std::string::npos) << pane;
  EXPECT_NE(pane.find("Pkt in Arbeit"), std::string::npos) << pane;
  EXPECT_NE(pane.find(">ESC< User Interrupt, Programm wird beendet"), std::string::npos) << pane;
  EXPECT_NE(pane.find("EXIT=0"), std::string::npos) << pane;

  const std::string log = ReadText(home_ / "TAVRIX.LOG");
  EXPECT_NE(log.find("localpkt.000 nicht zu oeffnen"), std::string::npos) << log;
  EXPECT_NE(log.find(">ESC< User Interrupt"), std::string::npos) << log;
  EXPECT_NE(log.find("\nENDE      > "), std::string::npos) << log;
  // CLEAN was still queued and did not run.
  EXPECT_EQ(log.find("CLEAN"), std::string::npos) << log;
}

}  // namespace
