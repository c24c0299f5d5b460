/*
 * Drives the Export menu's list commands through scripted key events and checks the sort modes,
 * the dialogs shown and the files written. SetUp writes three areas before each App is built, so
 * every App in a test reads the same configuration. Events are queued first and only run once
 * app.Run() starts; the Alt-X at the end of each script ends the run.
 */
#include "programs/configurator/list_exports.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "programs/configurator/config_app_test_home.h"
#include "programs/configurator/config_commands.h"
#include "ui/keys.h"

namespace {

using namespace ui;

class ListExports : public ConfigAppTestHome {
 protected:
  void SetUp() override {
    ConfigAppTestHome::SetUp();
    // ZETA, ALPHA and MITTE are written in that order and differ in base type, level and number.
    // Two of them share group A, so the group mode must fall back to the name to order them.
    Write("txrarea.ini",
          Area("ZETA", 'A', 'J', 10, 7) + Area("ALPHA", 'B', 'S', 30, 0) + Area("MITTE", 'A', 'H', 20, 3));
  }
  // One section of txrarea.ini. The path lies under the test home, and every area is an echo
  // (Typ=E) on the same main address.
  std::string Area(const std::string& tag, char group, char type, int level, int nr) const {
    return "[" + tag + "]\nNr=" + std::to_string(nr) + "\nPath=" + home_ + tag + "\nBasetyp=" + type +
           "\nGroup=" + group + "\nTyp=E\nMainaka=2:240/100\nWriteLevel=" + std::to_string(level) + "\n";
  }
};

std::vector<std::string> Tags(const AreaRefs& areas) {
  std::vector<std::string> tags;
  for (const TArea* a : areas) tags.push_back(a->Rec.Tag);
  return tags;
}

TEST_F(ListExports, TheSortModesOrderTheAreasOfAnExport) {
  App t;
  AreaRefs areas;
  // Pointers into the editor's area list in file order; the list outlives the sorted copies built
  // from them.
  for (const auto& a : t.app.Editor().AreaList->Items) areas.push_back(a.get());
  // Worked cases: levels 10, 30 and 20 put ALPHA first when the highest level leads. Numbers 7, 0
  // and 3 give MITTE, then ZETA, with the unnumbered ALPHA last.
  const std::vector<std::vector<std::string>> expected = {
      {"ZETA", "ALPHA", "MITTE"},  // unsorted
      {"ALPHA", "MITTE", "ZETA"},  // name
      {"MITTE", "ZETA", "ALPHA"},  // group, then name
      {"MITTE", "ZETA", "ALPHA"},  // base type H, J, S
      {"ALPHA", "MITTE", "ZETA"},  // highest level first
      {"MITTE", "ZETA", "ALPHA"},  // numbered first
  };
  for (uint8_t mode = 0; mode < expected.size(); ++mode)
    EXPECT_EQ(Tags(SortedAreas(areas, mode)), expected[mode]) << int(mode);
}

TEST_F(ListExports, AreasBbsAsksForFileAndOrderAndWritesTheSortedAreas) {
  const std::string file = home_ + "out.bbs";
  App t;
  // The typed name fills the file box. Down then Enter picks the sort entry below the one first
  // selected, and the checks expect name order.
  t.events.Add(TEvent::Command(CfgCmd::ExportAreasBbs)).Type(file).Key(kbEnter).Key(kbDown).Key(kbEnter);
  t.events.Key(kbAltX);
  t.app.Run();
  EXPECT_TRUE(t.Shown("export Areas.bbs")) << t.AllFrames();
  EXPECT_TRUE(t.Shown("Area-Sortierung")) << t.AllFrames();
  const std::string text = Read("out.bbs");
  ASSERT_NE(text.find("ALPHA"), std::string::npos) << text;
  EXPECT_LT(text.find("ALPHA"), text.find("MITTE"));
  EXPECT_LT(text.find("MITTE"), text.find("ZETA"));
}

TEST_F(ListExports, ReaderExportsAskBeforeOverwritingAndRefuseABadName) {
  Write("gold.cfg", "alt\n");
  {
    App t;
    t.events.Add(TEvent::Command(CfgCmd::ExportGoldEdCfg));
    // Twenty backspaces clear whatever name the box starts with before the path is typed. The Esc
    // then answers the overwrite question, and the old content must stay.
    for (int i = 0; i < 20; ++i) t.events.Key(kbBack);
    t.events.Type(home_ + "gold.cfg").Key(kbEnter).Key(kbEsc).Key(kbAltX);
    t.app.Run();
    EXPECT_TRUE(t.Shown("vorhandene Datei")) << t.AllFrames();
    EXPECT_EQ(Read("gold.cfg"), "alt\n");
  }
  App t;
  // A path into directories that do not exist is refused before the sort dialog opens; the
  // following Enter dismisses the message.
  t.events.Add(TEvent::Command(CfgCmd::ExportTimEdCfg)).Type(home_ + "no/such/dir/timed.cfg").Key(kbEnter);
  t.events.Key(kbEnter).Key(kbAltX);
  t.app.Run();
  EXPECT_TRUE(t.Shown("ungueltiger Dateiname")) << t.AllFrames();
  EXPECT_FALSE(t.Shown("Area-Sortierung"));
}

TEST_F(ListExports, OrderedListOfAnUnknownNodeEndsWithoutAFile) {
  App t;
  // The address matches no link, so only the node message appears and the list dialog never opens.
  t.events.Add(TEvent::Command(CfgCmd::ExportOrderedAreaList)).Type("2:999/9").Key(kbEnter).Key(kbAltX);
  t.app.Run();
  EXPECT_TRUE(t.Shown("fuer Nodenummer")) << t.AllFrames();
  EXPECT_FALSE(t.Shown("export Areas.lst"));
}

TEST_F(ListExports, PasswordListIsReadableByItsOwnerOnly) {
  Write("txrlink.ini", "[2:240/5]\nsysop=Hans Muster\nuseaka=2:240/100\npassword=GEHEIM\n");
  App t;
  // Enter keeps the format dialog's choice; the backspaces then clear the file box.
  t.events.Add(TEvent::Command(CfgCmd::ExportPasswordList)).Key(kbEnter);
  for (int i = 0; i < 20; ++i) t.events.Key(kbBack);
  t.events.Type(home_ + "pw.lst").Key(kbEnter).Key(kbAltX);
  t.app.Run();
  EXPECT_TRUE(t.Shown("Ausgabe Format f\x81r Passwortfile")) << t.AllFrames();
  struct stat st {};
  ASSERT_EQ(stat((home_ + "pw.lst").c_str(), &st), 0);
  // The list must be created with owner read and write bits only, and no group or other bits.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(ListExports, UserListNeedsATemplateAndSavesTheSettingsOnlyWhenAsked) {
  const std::string before = Read("tavrix.ini");
  {
    App t;
    // Alt-E with an empty form must be refused with the missing-definition message.
    t.events.Add(TEvent::Command(CfgCmd::UserAreaListExport)).Key(AltKey('E')).Key(kbEnter).Key(kbAltX);
    t.app.Run();
    EXPECT_TRUE(t.Shown("No Exportdefinition")) << t.AllFrames();
  }
  App t;
  t.events.Add(TEvent::Command(CfgCmd::UserAreaListExport)).Type("Liste").Key(kbTab).Type(home_ + "user.lst");
  // Alt-E exports the list and Alt-N answers the save question, so tavrix.ini must stay byte for
  // byte as before.
  t.events.Key(kbTab).Type("[NAME      ]").Key(AltKey('E')).Key(AltKey('N')).Key(kbAltX);
  t.app.Run();
  EXPECT_TRUE(t.Shown("Einstellungen speichern ?")) << t.AllFrames();
  EXPECT_NE(Read("user.lst").find("ZETA"), std::string::npos) << Read("user.lst");
  EXPECT_EQ(Read("tavrix.ini"), before);
}

}  // namespace
