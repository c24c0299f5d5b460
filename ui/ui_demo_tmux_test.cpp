// The demo program on a real terminal in tmux: a menu opened by F10, a
// dialog filled in and confirmed, the report in the log window, Alt-X.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/tmux_session.h"

namespace {

using tmux_session::TTmuxSession;

TEST(UiDemoInTmux, MenuDialogAndLogWindow) {
  TAVRIX_REQUIRE_PEER(peer_required::OnPath("tmux"), "tmux");
  TTmuxSession demo("txrui_demo");
  ASSERT_TRUE(demo.Start(std::string(TAVRIX_BINARY_DIR) + "/txrui_demo"));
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
  EXPECT_TRUE(demo.WaitForEnd());
}

}  // namespace
