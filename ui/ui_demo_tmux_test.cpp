// The demo program on a real terminal in tmux: a menu opened by F10, a
// dialog filled in and confirmed, the report in the log window, Alt-X.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

namespace {

std::string Run(const std::string& command) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (!p) return out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  pclose(p);
  return out;
}

class TmuxDemo {
 public:
  TmuxDemo() : session_("txrui_demo_" + std::to_string(getpid())) {}
  ~TmuxDemo() { Run(Tmux() + "kill-session -t " + session_ + " 2>/dev/null"); }

  bool Start() {
    std::string program = std::string(TAVRIX_BINARY_DIR) + "/txrui_demo";
    return std::system((Tmux() + "new-session -d -s " + session_ + " -x 80 -y 25 " + program).c_str()) == 0;
  }
  void Keys(const std::string& keys) { Run(Tmux() + "send-keys -t " + session_ + " " + keys); }
  std::string Screen() { return Run(Tmux() + "capture-pane -p -t " + session_); }
  // Polls the pane until the text shows (no timing is asserted; the wait
  // only ends early).
  bool WaitFor(const std::string& text) {
    for (int i = 0; i < 100; ++i) {
      if (Screen().find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
  bool Running() { return Run(Tmux() + "has-session -t " + session_ + " 2>&1").empty(); }

 private:
  // tmux passes typed umlauts as UTF-8 only in a UTF-8 locale; a private
  // server keeps the test away from any tmux the user runs.
  std::string Tmux() const { return "LC_ALL=C.UTF-8 tmux -L " + session_ + " "; }
  std::string session_;
};

TEST(UiDemoInTmux, MenuDialogAndLogWindow) {
  if (std::system("command -v tmux >/dev/null") != 0) GTEST_SKIP() << "tmux missing";
  TmuxDemo demo;
  ASSERT_TRUE(demo.Start());
  ASSERT_TRUE(demo.WaitFor("Demo gestartet")) << demo.Screen();
  EXPECT_NE(demo.Screen().find("F10 Men\xC3\xBC"), std::string::npos) << "UTF-8 on the terminal";

  demo.Keys("F10 Enter");
  ASSERT_TRUE(demo.WaitFor("Meldungen    \xE2\x94\x82")) << demo.Screen();
  std::string menu = demo.Screen();
  EXPECT_NE(menu.find("\xE2\x94\x82 Name...      \xE2\x94\x82"), std::string::npos) << menu;
  EXPECT_NE(menu.find("Namen eingeben"), std::string::npos) << "hint of the highlighted item";

  demo.Keys("Enter");
  ASSERT_TRUE(demo.WaitFor("[ ] Laut")) << demo.Screen();
  demo.Keys("-l 'J\xC3\xB6rg'");  // UTF-8 as typed (the sources are compiled to CP437)
  demo.Keys("Tab Space Tab Down");
  ASSERT_TRUE(demo.WaitFor("[X] Laut")) << demo.Screen();
  std::string dialog = demo.Screen();
  EXPECT_NE(dialog.find("\xE2\x95\x91  Name       J\xC3\xB6rg"), std::string::npos) << dialog;
  EXPECT_NE(dialog.find("(\xE2\x80\xA2) Netmail"), std::string::npos) << dialog;

  demo.Keys("Enter");
  ASSERT_TRUE(demo.WaitFor("Name=J\xC3\xB6rg Flags=1 Art=1")) << demo.Screen();
  EXPECT_EQ(demo.Screen().find("[X] Laut"), std::string::npos) << "dialog closed";

  demo.Keys("M-x");
  for (int i = 0; i < 100 && demo.Running(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(demo.Running());
}

}  // namespace
