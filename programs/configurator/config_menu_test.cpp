/*
 * Tests the menu bar against the shipped help. Every entry that is not a separator must carry a
 * help context other than None, found in the compiled TXRCFG.hlp and used by no other entry, 49 in
 * all. The app is run on the in-memory screen, where F1 in the open Setup menu must show the
 * entry's topic, and the menu must show again once Esc closes the help.
 */
#include "programs/configurator/config_menu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>

#include "programs/configurator/config_app_test_home.h"
#include "programs/configurator/config_commands.h"
#include "programs/configurator/help_compiler.h"
#include "ui/keys.h"

namespace {

using namespace ui;

THelpCompileResult ShippedHelp() {
  // TAVRIX_SOURCE_DIR must be defined at build time, because the path to the help source is built
  // from it.
  std::ifstream in(std::string(TAVRIX_SOURCE_DIR) + "/programs/TXRCFG.hlp", std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return CompileHelp(text.str());
}

// F1 on any entry opens the entry's own topic, never the contents.
TEST(ConfigMenu, EveryEntryHasATopicOfItsOwn) {
  const THelpCompileResult help = ShippedHelp();
  ASSERT_TRUE(help.ok) << (help.errors.empty() ? "" : help.errors.front());
  std::set<uint16_t> seen;
  for (const TMenuItem& menu : ConfigMenus()) {
    for (const TMenuItem& item : menu.subMenu) {
      if (item.IsSeparator()) continue;
      EXPECT_NE(item.helpCtx, CfgHc::None) << item.name;
      EXPECT_GE(help.index.Find(item.helpCtx), 0) << item.name;
      EXPECT_TRUE(seen.insert(item.helpCtx).second) << item.name << " shares its topic";
    }
  }
  // This count must change whenever a menu entry is added or removed.
  EXPECT_EQ(seen.size(), 49u);
}

using ConfigMenuHelp = ConfigAppTestHome;

// The help opened from an open menu shows its lines whole: the list does
// not cover their start, and it is back when the help closes.
TEST_F(ConfigMenuHelp, F1OnAnEntryShowsItsTopicUncovered) {
  App t;
  // Alt-S opens Setup, and four Down keys reach the entry whose topic is looked for. The Esc keys
  // close the help and the menu, and Alt-X ends Run.
  t.events.Key(AltKey('S')).Key(kbDown).Key(kbDown).Key(kbDown).Key(kbDown).Key(kbF1);
  t.events.Key(kbEsc).Key(kbEsc).Key(kbEsc).Key(kbAltX);
  t.app.Run();
  const std::string topicLine = "\x99" "ffnet Netmail-Ordner, Work-, Log- und Nachrichtenbasis-Verzeichnisse;";
  const auto& frames = t.events.frames;
  const auto help = std::find_if(frames.begin(), frames.end(),
                                 [&](const std::string& frame) { return frame.find(topicLine) != std::string::npos; });
  ASSERT_NE(help, frames.end()) << t.AllFrames();
  // The search starts at the help frame, so the menu has to reappear after the help, without the
  // topic line.
  const auto menuAgain = std::find_if(help, frames.end(), [&](const std::string& frame) {
    return frame.find(topicLine) == std::string::npos && frame.find("Out/Inbound Dirs") != std::string::npos;
  });
  EXPECT_NE(menuAgain, frames.end()) << "the menu is open again\n" << t.AllFrames();
}

}  // namespace
