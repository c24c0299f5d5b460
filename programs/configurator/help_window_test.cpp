/*
 * Tests drive ShowHelp through a scripted application. SetUp writes a two-topic help source into a
 * scratch directory. Run queues keys, typed text and closing Esc presses before ShowHelp starts,
 * because the window runs modally and reads the queue. The tests then check the drawn frames and
 * the index file that the first show builds from the source.
 */
#include "programs/configurator/help_window.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/file_system.h"
#include "platform/scratch_dir_for_tests.h"
#include "ui/app_for_tests.h"
#include "ui/keys.h"

namespace {

using namespace ui;

class HelpWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    // Both files live in the scratch directory, so every test starts without an index and the
    // first ShowHelp must build one.
    source_ = dir_ / "TXRCFG.hlp";
    index_ = dir_ / "TXRCFG.idx";
    // Topic 1 holds a reference to topic 2, and the keyword test relies on both topics listing
    // "start".
    platform::WriteWholeFile(source_, "{T 1\xB3Inhalt}{K start}\nSiehe {R 2\xB3Zweites}.\n"
                                      "{T 2\xB3Zweites}{K start\xB3zwei}\nDer zweite Text.\n");
  }
  // The help on topic `topic` with the keys, then Esc.
  TAppForTests& Run(uint16_t topic, const std::vector<uint16_t>& keys, const std::string& typed = "") {
    for (uint16_t k : keys) t_.events.Key(k);
    t_.events.Type(typed);
    // Three Esc presses close what the queued keys opened and then the help window, so the modal
    // ShowHelp returns to the test.
    t_.events.Key(kbEsc).Key(kbEsc).Key(kbEsc);
    ShowHelp("Tavrix Hilfe", source_, index_, topic);
    return t_;
  }
  std::string Index() {
    std::string data;
    platform::ReadWholeFile(index_, data);
    return data;
  }

  platform::ScratchDirForTests dir_;
  std::string source_, index_;
  TAppForTests t_;
};

TEST_F(HelpWindow, BuildsTheIndexShowsTheTopicAndFollowsAReference) {
  // Enter follows the only reference of topic 1, so both texts must appear across the frames.
  Run(1, {kbEnter});
  EXPECT_TRUE(std::filesystem::exists(index_));
  EXPECT_TRUE(t_.Shown("Siehe Zweites.")) << t_.AllFrames();
  EXPECT_TRUE(t_.Shown("Der zweite Text.")) << t_.AllFrames();
}

TEST_F(HelpWindow, AMissingTopicIsReportedAndTheContentsShown) {
  // Topic 77 is not in the source, so the window reports it and falls back to the contents topic,
  // which is topic 1.
  Run(77, {kbEnter});
  EXPECT_TRUE(t_.Shown("Hilfenummer ist nicht vorhanden.")) << t_.AllFrames();
  EXPECT_TRUE(t_.Shown("Siehe Zweites.")) << t_.AllFrames();
}

TEST_F(HelpWindow, ABrokenSourceGivesTheErrorBox) {
  // The reference to topic 9 points nowhere, so building the index fails and no index file may
  // remain.
  platform::WriteWholeFile(source_, "{T 1\xB3" "A}{R 9\xB3x}");
  Run(1, {kbEnter});
  EXPECT_TRUE(t_.Shown("Die Hilfeindexdatei konnte nicht")) << t_.AllFrames();
  EXPECT_FALSE(std::filesystem::exists(index_));
}

TEST_F(HelpWindow, ANoteIsKeptOnlyOnOk) {
  Run(2, {AltKey('N')}, "Merkzettel");  // Esc cancels the note dialog
  const std::string untouched = Index();
  EXPECT_TRUE(t_.Shown("Notiz")) << t_.AllFrames();
  EXPECT_EQ(untouched.find("Merkzettel"), std::string::npos);

  // A fresh application is needed because t_'s event queue was used up by the first run.
  TAppForTests again;
  // Tab moves from the note text to the button, so Enter confirms the note; the star on "Notiz"
  // shows that the topic now has one.
  again.events.Key(AltKey('N')).Type("Merkzettel").Key(kbTab).Key(kbEnter).Key(kbEsc);
  ShowHelp("Tavrix Hilfe", source_, index_, 2);
  EXPECT_NE(Index().find("Merkzettel"), std::string::npos);
  EXPECT_TRUE(again.Shown("Notiz*")) << again.AllFrames();
}

TEST_F(HelpWindow, KeywordSearchListsTheTopicsOfAWordAndGoesToOne) {
  // Alt-S opens the search, the first Enter picks "start", and the second goes to its first listed
  // topic, topic 2.
  Run(1, {AltKey('S'), kbEnter, kbEnter});  // "start": its newest topic first
  EXPECT_TRUE(t_.Shown("Suche via Schl\x81sselw\x94rter")) << t_.AllFrames();
  EXPECT_TRUE(t_.Shown("Der zweite Text.")) << t_.AllFrames();
}

}  // namespace
