/*
 * Tests the area commands in a temporary home set up by CfgTestHome. The lists are read from ini
 * files through StoredLists, and questions are answered in order by TScriptedPrompt. SetUp writes
 * two links, 2:240/1 and 2:240/2, both using aka 2:240/100 with SendErrMsg on. Context wires a
 * deletion to the home's netmail folder and records each released tag in forgotten_. The tests
 * cover renumbering, the ways a deletion can go, mark criteria, the global edit and copying.
 */
#include "programs/configurator/area_commands.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "programs/configurator/cfg_test_home.h"
#include "programs/configurator/scripted_prompt_for_tests.h"
#include "programs/configurator/stored_lists_for_tests.h"
#include "shared/msgbase/mem_msg.h"
#include "shared/msgbase/msgbase_factory.h"
#include "support/znlib/zndate.h"

namespace {

using ui::cmCancel;
using ui::cmNo;
using ui::cmYes;

class AreaCommandsTest : public CfgTestHome {
 protected:
  void SetUp() override {
    CfgTestHome::SetUp();
    Write("txrlink.ini", "[2:240/1]\nsysop=Eins\nmgrpwd=MGR1\nuseaka=2:240/100\nSendErrMsg=1\n\n"
                         "[2:240/2]\nsysop=Zwei\nmgrpwd=MGR2\nuseaka=2:240/100\nSendErrMsg=1\n");
    settings_.AkaList = {{2, 240, 100, 0}};
  }
  void TearDown() override {
    if (folder_) CloseMsgBase(folder_);
    CfgTestHome::TearDown();
  }
  // Deleting from the store of lists: the notices go to the home's netmail
  // folder, the areas let go are kept in forgotten_.
  TAreaDeletionContext Context(const StoredLists& lists) {
    return {.Settings = settings_,
            .HomeDir = home_,
            .Store = &lists.Areas,
            .Links = &lists.Links,
            .Serials = serials_,
            .NetmailFolder =
                [this] {
                  // The folder is opened once, on first need, and closed in TearDown.
                  if (!folder_) folder_ = OpenMsgBase(MsgBaseType::FidoMsg, home_ + "netmail/", 0);
                  return folder_.get();
                },
            .Forget = [this](const TArea* area) { forgotten_.push_back(area->Rec.Tag); }};
  }
  TMainConfig settings_;
  TMsgIdSerials serials_;
  std::unique_ptr<TMsgBase> folder_;
  std::vector<std::string> forgotten_;
};

TEST_F(AreaCommandsTest, RenumberingAGroupLeavesHudsonAreasAlone) {
  // Only group A has a start number, 100. In tag order BAR (5) becomes 100 and FOO (7) becomes
  // 101. HUD and EZY keep their board numbers, and NONUM has no number to change. OTHER in group B
  // held 100, so it takes BAR's 5.
  Write("txrarea.ini",
        "[FOO]\nBasetyp=J\nTyp=E\nGroup=A\nNr=7\nPath=/x/foo\n\n"
        "[BAR]\nBasetyp=J\nTyp=E\nGroup=A\nNr=5\nPath=/x/bar\n\n"
        "[HUD]\nBasetyp=H\nTyp=E\nGroup=A\nNr=3\n\n"
        "[EZY]\nBasetyp=E\nTyp=E\nGroup=A\nNr=4\n\n"
        "[NONUM]\nBasetyp=J\nTyp=E\nGroup=A\nPath=/x/none\n\n"
        "[OTHER]\nBasetyp=J\nTyp=E\nGroup=B\nNr=100\nPath=/x/other\n");
  Write("txrgroup.ini", "[Group1]\nTag=A\nDesc=Alpha\nStartArea=100\n\n[Group2]\nTag=B\nDesc=Beta\n");
  StoredLists lists(home_);
  TGroupList groups;
  ASSERT_TRUE(ReadGroupFile(home_ + "txrgroup.ini", groups));
  Renumber(lists.Areas, groups);
  EXPECT_EQ(lists.FindArea("BAR")->Rec.Nr, 100);
  EXPECT_EQ(lists.FindArea("FOO")->Rec.Nr, 101);
  EXPECT_EQ(lists.FindArea("HUD")->Rec.Nr, 3);
  EXPECT_EQ(lists.FindArea("EZY")->Rec.Nr, 4);
  EXPECT_EQ(lists.FindArea("NONUM")->Rec.Nr, 0);
  EXPECT_EQ(lists.FindArea("OTHER")->Rec.Nr, 5);  // gave 100 to BAR
  EXPECT_TRUE(lists.FindArea("OTHER")->Modified);
  EXPECT_FALSE(lists.FindArea("HUD")->Modified);
}

TEST_F(AreaCommandsTest, DeletingWithNoticesSendsTwoNetmailsPerLinkAndErasesTheFiles) {
  const std::string jam = home_ + "jam/gone";
  auto base = OpenOrCreateMsgBase(MsgBaseType::Jam, jam, 0);
  ASSERT_TRUE(base);
  CloseMsgBase(base);
  Write("txrarea.ini", "[GONE]\nBasetyp=J\nTyp=E\nPath=" + jam +
                           "\nLink=2:240/1\nLink=2:240/2\n\n[STAYS]\nBasetyp=P\nTyp=E\n");
  StoredLists lists(home_);
  TScriptedPrompt prompt;
  // Three Yes answers: delete, inform the links, erase the files.
  prompt.Then(cmYes).Then(cmYes).Then(cmYes);
  TDeleteAnswers answers;
  TAreaDeletion deletion(Context(lists), prompt);
  const int index = lists.Areas.IndexOf(lists.FindArea("GONE"));
  EXPECT_TRUE(deletion.Delete(lists.Areas, index, true, answers));
  EXPECT_TRUE(prompt.WasAsked("Area GONE wirklich löschen ?"));
  EXPECT_TRUE(prompt.WasAsked("angeklemmte Downlinks informieren?"));
  EXPECT_TRUE(prompt.WasAsked("AreaFiles löschen ?"));
  EXPECT_FALSE(lists.FindArea("GONE"));
  EXPECT_TRUE(lists.FindArea("STAYS"));
  EXPECT_TRUE(lists.Areas.Modified);
  // The JAM base was created above, so its header file going away shows the files were erased.
  EXPECT_FALSE(std::filesystem::exists(jam + ".jhr"));
  // Two links, each with an area manager request and an AreaIsDown notice, give four netmails.
  EXPECT_EQ(NetmailCount(), 4);
  EXPECT_EQ(forgotten_, std::vector<std::string>{"GONE"});
}

TEST_F(AreaCommandsTest, AnswersOfTheFirstAreaHoldForTheMarkedOnes) {
  Write("txrarea.ini", "[A1]\nBasetyp=P\nTyp=E\nLink=2:240/1\n\n[A2]\nBasetyp=P\nTyp=E\nLink=2:240/1\n\n"
                       "[A3]\nBasetyp=P\nTyp=E\n");
  StoredLists lists(home_);
  TScriptedPrompt prompt;
  // Deleting from the back starts with A3. A3 has no links and is Passthrough, so only the
  // confirmation is asked. Its answers, with Notify false, then hold for A2 and A1. The scripted
  // No is never used.
  prompt.Then(cmYes).Then(cmNo);
  TDeleteAnswers answers;
  TAreaDeletion deletion(Context(lists), prompt);
  // Counting down keeps the lower indices valid after each removal.
  for (int i = 2; i >= 0; --i) EXPECT_TRUE(deletion.Delete(lists.Areas, i, false, answers));
  EXPECT_EQ(lists.Areas.Count(), 0u);
  EXPECT_EQ(prompt.asked.size(), 1u);  // A3 has no links: only the first question
  EXPECT_EQ(prompt.unexpected, 0);
  EXPECT_EQ(NetmailCount(), 0);
}

TEST_F(AreaCommandsTest, CancelAndNoKeepTheArea) {
  Write("txrarea.ini", "[KEEP]\nBasetyp=J\nTyp=E\nPath=/x/keep\nLink=2:240/1\n");
  StoredLists lists(home_);
  TDeleteAnswers answers;
  // Each script stops at a different question. No at the confirmation returns true. Cancel at the
  // confirmation, at the notify question, or at the file question (asked because the area is JAM)
  // returns false. In every case KEEP stays.
  for (auto [script, result] : {std::pair{std::vector<uint16_t>{cmNo}, true},
                                {std::vector<uint16_t>{cmCancel}, false},
                                {std::vector<uint16_t>{cmYes, cmCancel}, false},
                                {std::vector<uint16_t>{cmYes, cmNo, cmCancel}, false}}) {
    TScriptedPrompt prompt;
    for (uint16_t a : script) prompt.Then(a);
    EXPECT_EQ(TAreaDeletion(Context(lists), prompt).Delete(lists.Areas, 0, true, answers), result);
    EXPECT_TRUE(lists.FindArea("KEEP"));
  }
  TScriptedPrompt prompt;
  // Index 5 is past the single area, so false comes without any question.
  EXPECT_FALSE(TAreaDeletion(Context(lists), prompt).Delete(lists.Areas, 5, true, answers));
}

TEST_F(AreaCommandsTest, FromAnotherListTheAreaOnlyLeavesThatList) {
  Write("txrarea.ini", "[ONE]\nBasetyp=J\nTyp=E\nPath=/x/one\nLink=2:240/1\n");
  StoredLists lists(home_);
  TAreaCollection picked;
  auto copy = std::make_unique<TArea>();
  copy->Rec.Tag = "ONE";
  picked.Insert(std::move(copy));
  TScriptedPrompt prompt;
  prompt.Then(cmYes);
  TDeleteAnswers answers;
  // picked is not the store, so only its own entry goes. No notify or file question is asked, the
  // store keeps ONE, and Forget is never called.
  EXPECT_TRUE(TAreaDeletion(Context(lists), prompt).Delete(picked, 0, true, answers));
  EXPECT_EQ(picked.Count(), 0u);
  EXPECT_EQ(prompt.asked.size(), 1u);
  EXPECT_TRUE(lists.FindArea("ONE"));
  EXPECT_TRUE(forgotten_.empty());
}

TEST_F(AreaCommandsTest, MarkCriteria) {
  const int32_t today = zndate::TODAY();
  TArea area;
  area.Rec.Group = 'A';
  area.Rec.BaseTyp = MsgBaseType::Jam;
  area.Rec.Typ = 'E';
  area.Rec.ReadLevel = 10;
  area.Rec.StatDate = today - 1;
  EXPECT_TRUE(AreaMatches(area, TAreaMark::Group, "CA", today));
  EXPECT_FALSE(AreaMatches(area, TAreaMark::Group, "B", today));
  // The lower-case "j" is upper-cased before being compared with the JAM letter.
  EXPECT_TRUE(AreaMatches(area, TAreaMark::BaseType, "j", today));
  EXPECT_TRUE(AreaMatches(area, TAreaMark::ReadLevel, "10", today));
  EXPECT_FALSE(AreaMatches(area, TAreaMark::WriteLevel, "10", today));
  EXPECT_FALSE(AreaMatches(area, TAreaMark::NoTraffic, "", today));  // counted since yesterday
  area.Rec.StatDate = today - 3;
  EXPECT_TRUE(AreaMatches(area, TAreaMark::NoTraffic, "", today));
  TLink a, b;
  area.Links = {&a};
  // A single link still counts as a zero-link area; two do not.
  EXPECT_TRUE(AreaMatches(area, TAreaMark::ZeroLink, "", today));
  area.Links = {&a, &b};
  EXPECT_FALSE(AreaMatches(area, TAreaMark::ZeroLink, "", today));
}

TEST_F(AreaCommandsTest, GlobalEditOfMarkedAreasTakesOnlyWhatWasFilledIn) {
  TArea area;
  area.Rec.MaxMsgs = 100;
  area.Rec.Group = 'A';
  area.Rec.MainAka = {2, 240, 100, 0};
  area.Rec.AreaFlags = AreaFlag::KillPath | AreaFlag::Passive;
  TMarkedAreaValues v;
  v.MinMsgs = "20";
  v.MainAka = "5";
  // Seventy characters are cut to 60, the length the origin field takes.
  v.Origin = std::string(70, 'o');
  v.FlagsSet = AreaFlag::Mandatory;
  v.FlagsClear = AreaFlag::Passive;
  ApplyMarkedAreaEdit(area, v);
  EXPECT_EQ(area.Rec.MaxMsgs, 100);
  EXPECT_EQ(area.Rec.MinMsgs, 20);
  EXPECT_EQ(area.Rec.Group, 'A');
  // Only the node of the address was typed, so zone and net come from the old main aka.
  EXPECT_EQ(area.Rec.MainAka, (TNodeAddr{2, 240, 5, 0}));
  EXPECT_EQ(area.Rec.Origin.size(), 60u);
  // Passive is cleared, Mandatory set and KillPath kept. The untouched Group ' ' leaves 'A'.
  EXPECT_EQ(area.Rec.AreaFlags, AreaFlag::KillPath | AreaFlag::Mandatory);
  EXPECT_TRUE(area.Modified);
}

TEST_F(AreaCommandsTest, ACopyStartsWithZeroTrafficAndTodaysStatistics) {
  TArea model;
  model.Rec.Tag = "MODEL";
  model.Rec.Flow = 9;
  model.Rec.TodayFlow = 3;
  model.Rec.StatDate = 5;
  TLink link;
  model.Links = {&link};
  auto copy = CopyAreaForNew(model, false);
  EXPECT_EQ(copy->Rec.Tag, "MODEL");
  EXPECT_EQ(copy->Rec.Flow + copy->Rec.TodayFlow, 0u);
  EXPECT_EQ(copy->Rec.StatDate, zndate::TODAY());
  EXPECT_TRUE(copy->Links.empty());
  EXPECT_EQ(CopyAreaForNew(model, true)->Links.size(), 1u);
}

}  // namespace
