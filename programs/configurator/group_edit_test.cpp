/*
 * Checks the letter-mark mapping and TGroupEditCheck against a fixture of one link, one area and
 * groups A, B and C. Scripted prompts record every message.
 */
#include "programs/configurator/group_edit.h"

#include <gtest/gtest.h>

#include <memory>

#include "programs/configurator/scripted_prompt_for_tests.h"
#include "shared/config/area.h"
#include "shared/config/link.h"

namespace {

// One link, one area and the groups A, B and C, in memory.
class GroupEditTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto link = std::make_unique<TLink>();
    link->Rec.Address = {2, 240, 1, 0};
    link->Rec.Sysop = "Eins";
    links_.Insert(std::move(link));
    auto area = std::make_unique<TArea>();
    area->Rec.Tag = "STAT.AREA";
    areas_.Insert(std::move(area));
    // At(1) is group B in the tests below.
    for (const auto& [letter, desc] : {std::pair{'A', "Alpha"}, {'B', "Beta"}, {'C', "Gamma"}}) {
      GroupRecord group;
      group.Letter = letter;
      group.Desc = desc;
      groups_.Insert(group);
    }
  }
  TLinkCollection links_;
  TAreaCollection areas_;
  TGroupList groups_;
};

TEST_F(GroupEditTest, StarMarksEveryGroupAndLettersMarkTheirGroups) {
  const TGroupList& groups = groups_;
  EXPECT_EQ(GroupMarks(groups, "*"), (std::vector<bool>{true, true, true}));
  EXPECT_EQ(GroupMarks(groups, "AC"), (std::vector<bool>{true, false, true}));
  EXPECT_EQ(GroupMarks(groups, ""), (std::vector<bool>{false, false, false}));
  EXPECT_EQ(ChosenGroups(groups, {true, false, true}, 1), "AC");
  EXPECT_EQ(ChosenGroups(groups, {false, false, false}, 1), "B");
  // An empty marks vector with focus 5, beyond the three groups, gives no letter at all.
  EXPECT_EQ(ChosenGroups(groups, {}, 5), "");
}

TEST_F(GroupEditTest, ADuplicateLetterIsRefusedAndNoticesKeepTheValues) {
  const TGroupList& groups = groups_;
  GroupRecord copy = *groups.At(1);
  TScriptedPrompt none;
  // B checked as itself passes silently, because original is its own list entry.
  EXPECT_TRUE(TGroupEditCheck(&links_, &areas_, none).Check(copy, groups, groups.At(1)));
  EXPECT_TRUE(none.asked.empty());
  copy.Letter = 'A';
  TScriptedPrompt refused;
  EXPECT_FALSE(TGroupEditCheck(&links_, &areas_, refused).Check(copy, groups, groups.At(1)));
  EXPECT_TRUE(refused.WasAsked("Gruppe A ist bereits vorhanden"));
  GroupRecord fresh;
  // A record left at its defaults is refused.
  EXPECT_FALSE(TGroupEditCheck(&links_, &areas_, refused).Check(fresh, groups, nullptr));
  fresh.Letter = 'D';
  fresh.UpLink = {2, 240, 9, 0};
  fresh.StatArea = "NO.SUCH";
  TScriptedPrompt notices;
  // Uplink {2, 240, 9, 0} is not the fixture's link and NO.SUCH is not an area; both are noticed,
  // yet the record still passes.
  EXPECT_TRUE(TGroupEditCheck(&links_, &areas_, notices).Check(fresh, groups, nullptr));
  EXPECT_TRUE(notices.WasAsked("Group Uplink nicht vorhanden"));
  EXPECT_TRUE(notices.WasAsked("Statistik Area <NO.SUCH> nicht vorhanden"));
  fresh.UpLink = {2, 240, 1, 0};
  fresh.StatArea = "STAT.AREA";
  TScriptedPrompt quiet;
  // With the fixture's link address and area tag, no notice is raised.
  EXPECT_TRUE(TGroupEditCheck(&links_, &areas_, quiet).Check(fresh, groups, nullptr));
  EXPECT_TRUE(quiet.asked.empty());
}

TEST_F(GroupEditTest, WithoutListsUplinkAndStatisticsAreaAreNoticed) {
  GroupRecord fresh;
  fresh.Letter = 'D';
  fresh.UpLink = {2, 240, 1, 0};
  fresh.StatArea = "STAT.AREA";
  TScriptedPrompt notices;
  // With null lists nothing can be found, so even values that exist in the fixture are noticed.
  EXPECT_TRUE(TGroupEditCheck(nullptr, nullptr, notices).Check(fresh, groups_, nullptr));
  EXPECT_TRUE(notices.WasAsked("Group Uplink nicht vorhanden"));
  EXPECT_TRUE(notices.WasAsked("Statistik Area <STAT.AREA> nicht vorhanden"));
}

}  // namespace
