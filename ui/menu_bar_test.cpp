/*
 * These tests run a TRecordingApp on a menu bar with two titles and a status line. They queue
 * scripted keys, then append kbAltX so Run ends. After that they compare the commands and help
 * contexts the app recorded. TRecordingApp keeps only commands numbered 1000 and up; lower ones
 * such as cmQuit go on to the base application. A cmHelp command is taken from the queue before
 * dispatch, together with the help context in effect at that moment, so a test can tell which
 * entry F1 asked about.
 */
#include "ui/menu_bar.h"

#include <gtest/gtest.h>

#include "ui/app_for_tests.h"
#include "ui/keys.h"

namespace ui {
namespace {

// All three values are 1000 or more, so TRecordingApp records them.
constexpr uint16_t cmAkas = 3007, cmGroups = 3008, cmLinkEdit = 4003;

class THintLine : public TStatusLine {
 public:
  using TStatusLine::TStatusLine;
  // Only context 127 has a hint. That is the help context given to "Link Edit", so its hint shows
  // while that entry is highlighted.
  std::string Hint(uint16_t helpCtx) override { return helpCtx == 127 ? "Links bearbeiten" : ""; }
};

// Records the commands that reach the program.
class TRecordingApp : public TApplication {
 public:
  using TApplication::TApplication;
  void HandleEvent(TEvent& event) override {
    // Recorded commands are consumed here, so they do nothing further. cmHelp is never seen here
    // because GetEvent has already cleared it.
    if (event.what == evCommand && event.command >= 1000) {
      commands.push_back(event.command);
      ClearEvent(event);
      return;
    }
    TApplication::HandleEvent(event);
  }
  // The help context in effect when the help command came, as a program
  // opens the help on it.
  bool GetEvent(TEvent& event) override {
    if (!TApplication::GetEvent(event)) return false;
    // Reading the context here, before the event is dispatched, captures the entry highlighted
    // while the menu is still open.
    if (event.what == evCommand && event.command == cmHelp) {
      helpTopics.push_back(GetHelpCtx());
      ClearEvent(event);
    }
    return true;
  }
  std::vector<uint16_t> commands;
  std::vector<uint16_t> helpTopics;
};

struct MenuApp {
  MenuApp() {
    // The fourth MenuItem argument is the help context. "Ende" gets 158 and the key kbAltX;
    // "~A~KAs" and "~G~ruppen" get none and read as 0 in the F1 test.
    app.SetMenuBar({SubMenu(" ~S~etup", {MenuItem("~A~KAs", cmAkas), MenuItem("~G~ruppen", cmGroups),
                                        MenuLine(), MenuItem("Ende", cmQuit, kbAltX, 158, "Alt-X")}),
                    SubMenu(" ~L~inkmanager", {MenuItem("~L~ink Edit", cmLinkEdit, 0, 127)})});
    // Update takes the first definition whose range holds the context. Contexts 0 to 148 therefore
    // get F1 and F10, while anything above 148 falls to the second definition, which has F1 only.
    app.SetStatusLine(std::make_unique<THintLine>(
        app.StatusLineBounds(),
        std::vector<TStatusDef>{{0, 148, {{"~F1~ Hilfe", kbF1, cmHelp}, {"~F10~ Men\x81", kbF10, cmMenu}}},
                                {0, 0xFFFF, {{"~F1~ Hilfe", kbF1, cmHelp}}}}));
  }
  TMemoryScreen screen{80, 25};
  TRecordingEvents events{screen};
  TRecordingApp app{screen, events};
};

// Each case builds a fresh MenuApp, so no highlight or open list carries over from the case
// before.
TEST(MenuBar, KeysOpenMenusAndChooseItems) {
  struct Case {
    std::vector<uint16_t> keys;
    std::vector<uint16_t> commands;
  } cases[] = {
      {{kbF10, kbEnter, kbEnter}, {cmAkas}},
      {{kbF10, kbEnter, kbDown, kbEnter}, {cmGroups}},
      {{kbF10, kbEnter, kbUp, kbEnter}, {}},             // up from the top: "Ende" quits
      {{AltKey('S'), 'g'}, {cmGroups}},                  // Alt + title, item letter
      {{AltKey('L'), kbEnter}, {cmLinkEdit}},
      {{AltKey('S'), kbRight, kbEnter}, {cmLinkEdit}},
      {{kbF10, kbEsc, AltKey('S'), kbEsc, kbEsc}, {}},   // Esc closes, nothing chosen
      {{kbF10, 'l', kbEnter, AltKey('S'), kbDown, kbEnter}, {cmLinkEdit, cmGroups}},
  };
  for (const Case& c : cases) {
    MenuApp m;
    for (uint16_t k : c.keys) m.events.Key(k);
    // kbAltX is the key of the "Ende" item. ItemKeyWorksWithTheMenuClosed checks that it consumes
    // the queue and records nothing.
    m.events.Key(kbAltX);
    m.app.Run();
    // The key count is streamed so a failing case can be told apart from the others.
    EXPECT_EQ(m.app.commands, c.commands) << c.keys.size();
  }
}

TEST(MenuBar, DrawsTitlesTheOpenListAndTheHintOfTheHighlightedItem) {
  MenuApp m;
  m.events.Key(AltKey('L')).Key(kbEsc).Key(kbEsc).Key(kbAltX);
  m.app.Run();
  // The test expects the first frame to show the bar closed and the second to show the Linkmanager
  // list opened by Alt-L.
  const std::string& closed = m.events.frames.at(0);
  const std::string& open = m.events.frames.at(1);
  EXPECT_EQ(closed.substr(0, 22), "   Setup   Linkmanager") << closed;
  EXPECT_NE(closed.find("F1 Hilfe  F10 Men\x81"), std::string::npos) << closed;
  EXPECT_NE(open.find("\xB3 Link Edit"), std::string::npos) << open;
  // "Link Edit" is the only entry of that list, so it is highlighted and the status line shows
  // THintLine's text for context 127.
  EXPECT_NE(open.find("\xB3 Links bearbeiten"), std::string::npos) << "hint of context 127";
}

TEST(StatusLine, KeysBecomeCommandsByTheHelpContext) {
  MenuApp m;
  TStatusLine* line = m.app.statusLine;
  // 148 is the inclusive upper end of the first definition. At 149 F10 matches nothing and the
  // event stays a key.
  for (uint16_t ctx : {uint16_t{0}, uint16_t{148}, uint16_t{149}}) {
    line->Update(ctx);
    TEvent f10 = TEvent::Key(kbF10);
    line->HandleEvent(f10);
    EXPECT_EQ(f10.what == evCommand && f10.command == cmMenu, ctx <= 148) << ctx;
  }
}

// There are three routes. Alt-N opens the list-less title directly, and F10 then Enter opens it as
// the first title. With four keys, Right moves to "Zurück", the first Enter opens its list and the
// second chooses "Thema". That is why the expected command is picked by the key count.
TEST(MenuBar, ATitleWithoutListIsChosenWhenOpened) {
  constexpr uint16_t cmNote = 1002, cmBack = 2000;
  for (const auto& keys : {std::vector<uint16_t>{AltKey('N')}, std::vector<uint16_t>{kbF10, kbEnter},
                           std::vector<uint16_t>{kbF10, kbRight, kbEnter, kbEnter}}) {
    MenuApp m;
    // This replaces the bar set in MenuApp's constructor. "Notiz" is a plain MenuItem, not a
    // SubMenu, so it has no list.
    m.app.SetMenuBar({MenuItem("~N~otiz", cmNote), SubMenu("~Z~ur\x81" "ck", {MenuItem("Thema", cmBack)})});
    for (uint16_t k : keys) m.events.Key(k);
    m.events.Key(kbAltX);
    m.app.Run();
    EXPECT_EQ(m.app.commands, std::vector<uint16_t>{keys.size() == 4 ? cmBack : cmNote}) << keys.size();
  }
}

TEST(MenuBar, ItemKeyWorksWithTheMenuClosed) {
  MenuApp m;
  m.events.Key(kbAltX);
  m.app.Run();
  EXPECT_TRUE(m.events.Empty());
  EXPECT_TRUE(m.app.commands.empty());
}

// F1 must not close the menu. The recorded topic is the highlighted entry's context, and the keys
// that follow still act on the open list.
TEST(MenuBar, F1AsksForTheHelpOnTheHighlightedEntryAndKeepsTheMenuOpen) {
  struct Case {
    std::vector<uint16_t> keys;
    std::vector<uint16_t> topics;
    std::vector<uint16_t> commands;
  } cases[] = {
      {{AltKey('L'), kbF1, kbEnter}, {127}, {cmLinkEdit}},             // then the entry is still chosen
      {{AltKey('S'), kbEnd, kbF1, kbEsc, kbEsc}, {158}, {}},          // "Ende"
      {{AltKey('S'), kbF1, kbRight, kbF1, kbEsc, kbEsc}, {0, 127}, {}},  // AKAs has none
  };
  for (const Case& c : cases) {
    MenuApp m;
    for (uint16_t k : c.keys) m.events.Key(k);
    m.events.Key(kbAltX);
    m.app.Run();
    EXPECT_EQ(m.app.helpTopics, c.topics) << c.keys.size();
    EXPECT_EQ(m.app.commands, c.commands) << c.keys.size();
  }
}

}  // namespace
}  // namespace ui
