#include "programs/configurator/group_edit.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "programs/configurator/cfg_editor.h"
#include "programs/configurator/scripted_prompt_for_tests.h"
#include "programs/configurator/cfg_test_home.h"

namespace {

class GroupEditTest : public CfgTestHome {
 protected:
  void SetUp() override {
    CfgTestHome::SetUp();
    Write("txrlink.ini", "[2:240/1]\nsysop=Eins\n");
    Write("txrarea.ini", "[STAT.AREA]\nBasetyp=P\nTyp=L\n");
    Write("txrgroup.ini", "[G1]\nTag=A\nDesc=Alpha\n\n[G2]\nTag=B\nDesc=Beta\n\n[G3]\nTag=C\nDesc=Gamma\n");
  }
};

TEST_F(GroupEditTest, StarMarksEveryGroupAndLettersMarkTheirGroups) {
  TCfgEditor editor;
  const TGroupList& groups = *editor.GroupList;
  EXPECT_EQ(GroupMarks(groups, "*"), (std::vector<bool>{true, true, true}));
  EXPECT_EQ(GroupMarks(groups, "AC"), (std::vector<bool>{true, false, true}));
  EXPECT_EQ(GroupMarks(groups, ""), (std::vector<bool>{false, false, false}));
  EXPECT_EQ(ChosenGroups(groups, {true, false, true}, 1), "AC");
  EXPECT_EQ(ChosenGroups(groups, {false, false, false}, 1), "B");
  EXPECT_EQ(ChosenGroups(groups, {}, 5), "");
}

TEST_F(GroupEditTest, ADuplicateLetterIsRefusedAndNoticesKeepTheValues) {
  TCfgEditor editor;
  const TGroupList& groups = *editor.GroupList;
  GroupRecord copy = *groups.At(1);
  TScriptedPrompt none;
  EXPECT_TRUE(TGroupEditCheck(editor, none).Check(copy, groups, groups.At(1)));
  EXPECT_TRUE(none.asked.empty());
  copy.Letter = 'A';
  TScriptedPrompt refused;
  EXPECT_FALSE(TGroupEditCheck(editor, refused).Check(copy, groups, groups.At(1)));
  EXPECT_TRUE(refused.WasAsked("Gruppe A ist bereits vorhanden"));
  GroupRecord fresh;
  EXPECT_FALSE(TGroupEditCheck(editor, refused).Check(fresh, groups, nullptr));
  fresh.Letter = 'D';
  fresh.UpLink = {2, 240, 9, 0};
  fresh.StatArea = "NO.SUCH";
  TScriptedPrompt notices;
  EXPECT_TRUE(TGroupEditCheck(editor, notices).Check(fresh, groups, nullptr));
  EXPECT_TRUE(notices.WasAsked("Group Uplink nicht vorhanden"));
  EXPECT_TRUE(notices.WasAsked("Statistik Area <NO.SUCH> nicht vorhanden"));
  fresh.UpLink = {2, 240, 1, 0};
  fresh.StatArea = "STAT.AREA";
  TScriptedPrompt quiet;
  EXPECT_TRUE(TGroupEditCheck(editor, quiet).Check(fresh, groups, nullptr));
  EXPECT_TRUE(quiet.asked.empty());
}

}  // namespace
