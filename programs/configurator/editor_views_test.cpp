// The editors' windows on the in-memory screen, driven by scripted keys.
#include <gtest/gtest.h>

#include "programs/configurator/area_lister.h"
#include "programs/configurator/cfg_editor.h"
#include "programs/configurator/cfg_test_home.h"
#include "programs/configurator/group_dialog.h"
#include "programs/configurator/link_lister.h"
#include "ui/app_for_tests.h"
#include "ui/keys.h"

namespace {

// Each test starts from the same files: two links in groups A and B, two areas both linked to
// 2:240/1, and three groups A, B and C.
class EditorViewsTest : public CfgTestHome {
 protected:
  void SetUp() override {
    CfgTestHome::SetUp();
    // The files are written before any TCfgEditor is built, so each test's editor finds them.
    Write("txrlink.ini", "[2:240/1]\nsysop=Eins\nuseaka=2:240/100\ngroup=A\n\n"
                         "[2:240/2]\nsysop=Zwei\nuseaka=2:240/100\ngroup=B\n");
    Write("txrarea.ini", "[ALPHA]\nBasetyp=P\nTyp=E\nGroup=A\nLink=2:240/1\n\n"
                         "[BETA]\nBasetyp=P\nTyp=E\nGroup=B\nLink=2:240/1\n");
    Write("txrgroup.ini", "[G1]\nTag=A\nDesc=Alpha\n\n[G2]\nTag=B\nDesc=Beta\n\n[G3]\nTag=C\nDesc=Gamma\n");
  }
  // Searches every frame recorded during the run, so a text counts as shown even if a later frame
  // no longer has it.
  bool Shown(const ui::TAppForTests& t, const std::string& text) const {
    for (const std::string& f : t.events.frames)
      if (f.find(text) != std::string::npos) return true;
    return false;
  }
};

TEST_F(EditorViewsTest, CancelInTheAreaEditorLeavesTheAreaAsItWas) {
  TCfgEditor editor;
  TArea* area = editor.FindArea("ALPHA");
  const AreaRecord before = area->Rec;
  ui::TAppForTests t;
  // The typed text reaches the tag and description fields, yet Esc must drop it: the record equals
  // its copy and the one link stays.
  t.events.Type("changed").Key(ui::kbTab).Type("desc").Key(ui::kbEsc);
  EXPECT_EQ(EditArea(editor, area), ui::cmCancel);
  EXPECT_EQ(area->Rec, before);
  EXPECT_EQ(area->Links.size(), 1u);
  EXPECT_TRUE(Shown(t, "Area-Editor"));
}

TEST_F(EditorViewsTest, ANewAreaTakesWhatWasTypedOnOk) {
  TCfgEditor editor;
  TArea area;
  ui::TAppForTests t;
  // Key path: tag, Tab, description, three Tabs past other fields, base type P, Tab, lower-case e
  // for the type, then Enter.
  t.events.Type("new.area").Key(ui::kbTab).Type("Neue Area");
  for (int i = 0; i < 3; ++i) t.events.Key(ui::kbTab);
  t.events.Type("P").Key(ui::kbTab).Type("e").Key(ui::kbEnter);
  EXPECT_EQ(EditArea(editor, &area), ui::cmOK);
  // Tag and type come back upper-cased although they were typed in lower case.
  EXPECT_EQ(area.Rec.Tag, "NEW.AREA");
  EXPECT_EQ(area.Rec.Desc, "Neue Area");
  EXPECT_EQ(area.Rec.BaseTyp.Letter(), 'P');
  EXPECT_EQ(area.Rec.Typ, 'E');
}

TEST_F(EditorViewsTest, TheLinkEditorsAreaListTakesEffectOnOkOnly) {
  // The same script runs twice and differs only in how the link editor is closed: Esc must undo
  // the area delete, Enter must keep it.
  for (uint16_t closing : {ui::kbEsc, ui::kbEnter}) {
    TCfgEditor editor;
    TLink* link = editor.FindLink({2, 240, 1, 0});
    ui::TAppForTests t;
    t.events.Key(ui::AltKey('L'))  // Area-List: ALPHA and BETA
        .Key(ui::kbDel)             // ALPHA
        .Key(ui::kbEnter)           // "Area ALPHA wirklich löschen ?" Yes
        .Key(ui::kbEsc)             // closes the area window
        .Key(closing);              // the link editor
    EditLink(editor, link);
    EXPECT_TRUE(Shown(t, "Area ALPHA wirklich"));
    // ALPHA stays connected exactly when the editor was left with Esc; BETA is untouched in both
    // runs.
    EXPECT_EQ(editor.FindArea("ALPHA")->IsConnected(link), closing == ui::kbEsc);
    EXPECT_TRUE(editor.FindArea("BETA")->IsConnected(link));
  }
}

TEST_F(EditorViewsTest, TheGroupPickerMarksTheFieldsLetters) {
  struct Case {
    std::string letters;
    uint16_t key;
    std::string chosen;
  } cases[] = {{"AC", ui::kbEnter, "AC"}, {"*", ui::kbEnter, "ABC"}, {"", ui::kbEnter, "A"},
               {"AC", ui::kbEsc, ""}};
  for (const Case& c : cases) {
    TCfgEditor editor;
    ui::TAppForTests t;
    t.events.Key(c.key);
    EXPECT_EQ(GroupDialog(editor, c.letters, 0, 2, 2), c.chosen) << c.letters;
  }
}

TEST_F(EditorViewsTest, ASecondGroupWithTheSameLetterIsRefusedInTheSetup) {
  TCfgEditor editor;
  const std::string before = Read("txrgroup.ini");
  ui::TAppForTests t;
  // A lower-case a is refused as a duplicate of A, so the count stays three and the file on disk
  // keeps every byte.
  t.events.Key(ui::kbIns).Type("a").Key(ui::kbEnter)  // new group "A"
      .Key(ui::kbEnter)                               // "Gruppe A ist bereits vorhanden"
      .Key(ui::kbEsc)                                 // leaves the group editor
      .Key(ui::kbEsc);                                // leaves the setup
  EXPECT_EQ(GroupDialog(editor, "", ui::mlEdit, 1, 2), "");
  EXPECT_TRUE(Shown(t, "Gruppe A ist bereits vorhanden"));
  EXPECT_EQ(editor.GroupList->Count(), 3);
  EXPECT_EQ(Read("txrgroup.ini"), before);
}

TEST_F(EditorViewsTest, AnExistingGroupIsEditedAndSavedUnderItsOwnLetter) {
  TCfgEditor editor;
  ui::TAppForTests t;
  // Editing group A under its own letter must not trip the duplicate check; Alt-S then writes the
  // new description to txrgroup.ini.
  t.events.Key(ui::kbEnter)                                  // edits group A
      .Key(ui::kbTab).Type("Alpha neu").Key(ui::kbEnter)     // OK
      .Key(ui::AltKey('S'));                                 // Speichern
  GroupDialog(editor, "", ui::mlEdit, 1, 2);
  EXPECT_FALSE(Shown(t, "ist bereits vorhanden"));
  ASSERT_EQ(editor.GroupList->Count(), 3);
  const GroupRecord* edited = editor.GroupList->Find('A');
  ASSERT_NE(edited, nullptr);
  EXPECT_EQ(edited->Desc, "Alpha neu");
  EXPECT_NE(Read("txrgroup.ini").find("Desc=Alpha neu"), std::string::npos) << Read("txrgroup.ini");
}

}  // namespace
