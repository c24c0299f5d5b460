/*
 * Drives PopupMenu with keys and clicks queued on a TAppForTests. The list used has a separator
 * between its first two items.
 */
#include "ui/popup_menu.h"

#include <gtest/gtest.h>

#include "ui/app_for_tests.h"
#include "ui/keys.h"

namespace ui {
namespace {

// The indices are 0 Name (101), 1 separator, 2 Base (102) and 3 Nr (103). The hot keys are N, B
// and r.
std::vector<TMenuItem> Items() {
  return {MenuItem("~N~ame", 101), MenuLine(), MenuItem("~B~ase", 102), MenuItem("N~r~", 103)};
}

TEST(PopupMenu, ArrowsSkipSeparatorsAndEnterChooses) {
  TAppForTests t;
  // Down from Name skips the separator at index 1 and lands on Base.
  t.events.Key(kbDown).Key(kbEnter);
  EXPECT_EQ(PopupMenu(10, 3, Items()), 102);
  ASSERT_FALSE(t.events.frames.empty());
  EXPECT_NE(t.events.frames.front().find("Name"), std::string::npos);
}

TEST(PopupMenu, HotKeysChooseAndEscLeaves) {
  struct Case {
    std::vector<uint16_t> keys;
    uint16_t result;
  } cases[] = {{{'r'}, 103}, {{'B'}, 102}, {{kbEsc}, 0}, {{kbUp, kbEnter}, 103}, {{'x', kbEnter}, 101}};
  for (const Case& c : cases) {
    TAppForTests t;
    for (uint16_t k : c.keys) t.events.Key(k);
    EXPECT_EQ(PopupMenu(0, 0, Items()), c.result);
    EXPECT_TRUE(t.events.Empty());
    t.app.Redraw();
    EXPECT_EQ(t.screen.Dump().find("Base"), std::string::npos) << "the box is gone";
  }
}

TEST(PopupMenu, AClickOutsideLeavesWithoutChoice) {
  TAppForTests t;
  // The box at (2,2) is 12 columns by 6 rows for these items, so (70,20) lies outside it.
  t.events.Add(TEvent::Mouse({70, 20}, mbLeftButton));
  EXPECT_EQ(PopupMenu(2, 2, Items()), 0);
}

}  // namespace
}  // namespace ui
