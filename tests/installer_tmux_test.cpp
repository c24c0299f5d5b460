// The installer on a real terminal (tmux), started in an empty directory:
// its menu bar and log window come up, a menu opens, Alt-X ends it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

namespace fs = std::filesystem;

namespace {

std::string Output(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    std::array<char, 4096> buf;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
    pclose(p);
  }
  return out;
}

class InstallerInTmux : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device rd;
    session_ = "txrinst2_" + std::to_string(rd());
    dir_ = fs::temp_directory_path() / session_;
    fs::create_directories(dir_);
  }
  void TearDown() override {
    Output(Tmux() + "kill-session -t " + session_ + " 2>/dev/null");
    fs::remove_all(dir_);
  }

  bool Start() {
    const std::string program = std::string(TAVRIX_BINARY_DIR) + "/txrinst2";
    const std::string command = "cd " + dir_.string() + " && TAVRIX=" + dir_.string() + " exec " + program;
    return std::system((Tmux() + "new-session -d -s " + session_ + " -x 80 -y 25 '" + command + "'").c_str()) ==
           0;
  }
  void Keys(const std::string& keys) { Output(Tmux() + "send-keys -t " + session_ + " " + keys); }
  std::string Screen() { return Output(Tmux() + "capture-pane -p -t " + session_); }
  // Polls the pane until the text shows; the wait only ends early.
  bool WaitFor(const std::string& text) {
    for (int i = 0; i < 200; ++i) {
      if (Screen().find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
  bool Running() { return Output(Tmux() + "has-session -t " + session_ + " 2>&1").empty(); }

  // A private server keeps the test away from any tmux the user runs.
  std::string Tmux() const { return "LC_ALL=C.UTF-8 tmux -L " + session_ + " "; }
  std::string session_;
  fs::path dir_;
};

TEST_F(InstallerInTmux, OpensTheMenuAndQuits) {
  if (std::system("command -v tmux >/dev/null") != 0) GTEST_SKIP() << "tmux missing";
  ASSERT_TRUE(Start());
  ASSERT_TRUE(WaitFor("Mailer-Daten-Import")) << Screen();
  std::string start = Screen();
  EXPECT_NE(start.find(" Meldungen "), std::string::npos) << start;
  EXPECT_NE(start.find("Tavrix v"), std::string::npos) << start;

  Keys("F10 Right Right Enter");
  ASSERT_TRUE(WaitFor("GEcho 1.10 importieren")) << Screen();
  EXPECT_NE(Screen().find("FastEcho 1.46 importieren"), std::string::npos) << Screen();

  Keys("Escape Escape M-x");
  for (int i = 0; i < 200 && Running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(Running()) << Screen();
  // The configuration object ran in the directory TAVRIX names.
  EXPECT_TRUE(fs::exists(dir_ / "TAVRIX.LOG"));
}

}  // namespace
