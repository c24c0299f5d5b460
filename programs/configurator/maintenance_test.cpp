/*
 * Tests TMaintenance against lists built from a temporary home with two links, answering its
 * questions from a scripted prompt. The fixture's context reads the home's group file once, opens
 * a netmail folder under the home on first use and closes it in TearDown, records the tag of each
 * forgotten area, and writes notices through NoteLinkError into the home's notice file. Each test
 * writes its own area file before building StoredLists from the home. The scripted answers are
 * used up in the order the questions come.
 */
#include "programs/configurator/maintenance.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "programs/configurator/cfg_test_home.h"
#include "programs/configurator/scripted_prompt_for_tests.h"
#include "programs/configurator/stored_lists_for_tests.h"
#include "shared/engine/report/error_notify.h"
#include "shared/msgbase/msgbase_factory.h"
#include "support/znlib/zndate.h"
#include "support/znlib/znstring.h"

namespace {

using ui::cmCancel;
using ui::cmNo;
using ui::cmYes;

class MaintenanceTest : public CfgTestHome {
 protected:
  void SetUp() override {
    CfgTestHome::SetUp();
    // Link 2:240/1 is in groups A and B, and 2:240/2 only in B. Both have level 10, and only the
    // first sets SendErrMsg.
    Write("txrlink.ini",
          "[2:240/1]\nsysop=Eins\nmgrpwd=PW1\ngroup=AB\nlevel=10\nuseaka=2:240/100\nSendErrMsg=1\n\n"
          "[2:240/2]\nsysop=Zwei\nmgrpwd=PW2\ngroup=B\nlevel=10\nuseaka=2:240/100\n");
  }
  void TearDown() override {
    if (folder_) CloseMsgBase(folder_);
    CfgTestHome::TearDown();
  }
  // The statistic date a given number of days back, as text for the area file; 5 gives the date
  // five days before today.
  std::string StatDate(int32_t days) { return zndate::DATETOSTRING(zndate::TODAY() - days); }
  // The commands on lists: the groups come from the home's group file, the
  // requests go to its netmail folder, the notices to its notice file.
  TMaintenanceContext Context(StoredLists& lists) {
    return {.Settings = settings_,
            .Areas = &lists.Areas,
            .Links = &lists.Links,
            .Groups =
                [this] {
                  // groupsRead_ keeps the result of ReadGroupFile, so a failed read is tried again
                  // on the next call.
                  if (!groupsRead_) groupsRead_ = ReadGroupFile(home_ + "txrgroup.ini", groups_);
                  return &groups_;
                },
            .Serials = serials_,
            .NetmailFolder =
                [this] {
                  // The Fido folder under the home is opened on first use, and the same folder is
                  // returned after that.
                  if (!folder_) folder_ = OpenMsgBase(MsgBaseType::FidoMsg, home_ + "netmail/", 0);
                  return folder_.get();
                },
            .Forget = [this](const TArea* area) { forgotten_.push_back(area->Rec.Tag); },
            .SayErr = [this, &lists](const TNodeAddr& addr, int16_t code, const std::string& text) {
              // The link is looked up in the same lists, so a notice names the link the commands
              // changed.
              NoteLinkError(home_, lists.FindLink(addr), addr, code, text);
            }};
  }
  TMainConfig settings_;
  TGroupList groups_;
  bool groupsRead_ = false;
  TMsgIdSerials serials_;
  std::unique_ptr<TMsgBase> folder_;
  std::vector<std::string> forgotten_;
};

TEST_F(MaintenanceTest, GlobalAreaValuesReachTheAreasOfTheGroups) {
  Write("txrarea.ini", "[A.ONE]\nBasetyp=P\nTyp=E\nGroup=A\nMaxmsgs=5\nFlags=3\n\n"
                       "[B.ONE]\nBasetyp=P\nTyp=E\nGroup=B\nMaxmsgs=5\nLink=2:240/2\n");
  StoredLists lists(home_);
  TScriptedPrompt prompt;
  TMaintenance m(Context(lists), prompt);
  TGlobalAreaValues v;
  v.Groups = "A";
  v.MaxMsgs = "500";
  v.NewGroup = 'C';
  v.AddLink = "2:240/1";
  v.Uplink = "2:240/2";
  v.TakeFlags = 'X';
  v.Flags = AreaFlag::Passive;
  // AddLink names a known link, so the check passes without a box.
  ASSERT_TRUE(m.CheckGlobalAreaValues(v));
  m.ApplyGlobalAreaValues(v);
  const TArea* a = lists.FindArea("A.ONE");
  EXPECT_EQ(a->Rec.MaxMsgs, 500);
  EXPECT_EQ(a->Rec.Group, 'C');
  // TakeFlags 'X' replaces the stored Flags=3 with Passive alone instead of adding to it.
  EXPECT_EQ(a->Rec.AreaFlags, AreaFlag::Passive);
  // A.ONE had no links; it gains the added 2:240/1 and the uplink 2:240/2, two in all.
  EXPECT_EQ(a->Links.size(), 2u);
  // B.ONE is in group B, so the values for group A leave it alone.
  EXPECT_EQ(lists.FindArea("B.ONE")->Rec.MaxMsgs, 5);
  TGlobalAreaValues remove;
  remove.RemoveLink = "2:240/2";
  // The default Groups "*" reaches both areas: removing 2:240/2 empties B.ONE and leaves A.ONE
  // with 2:240/1 only.
  m.ApplyGlobalAreaValues(remove);
  EXPECT_TRUE(lists.FindArea("B.ONE")->Links.empty());
  EXPECT_EQ(lists.FindArea("A.ONE")->Links.size(), 1u);
}

TEST_F(MaintenanceTest, AnUnknownLinkToAddIsRefused) {
  Write("txrarea.ini", "[A.ONE]\nBasetyp=P\nTyp=E\nGroup=A\n");
  StoredLists lists(home_);
  TScriptedPrompt prompt;
  // The single OK answers the error box.
  prompt.Then(ui::cmOK);
  TGlobalAreaValues v;
  v.AddLink = "2:240/9";
  EXPECT_FALSE(TMaintenance(Context(lists), prompt).CheckGlobalAreaValues(v));
  EXPECT_TRUE(prompt.WasAsked("angegebener Link 2:240/9\rnicht vorhanden"));
}

TEST_F(MaintenanceTest, GlobalLinkChangesAcceptOnlyTheirValues) {
  Write("txrarea.ini", "[ECHO]\nBasetyp=P\nTyp=E\n");
  StoredLists lists(home_);
  TScriptedPrompt prompt;
  TMaintenance m(Context(lists), prompt);
  using C = TGlobalLinkChoice;
  // Only link 1 has a group from "A", so its "AB" becomes "ABA1" and link 2 keeps "B".
  EXPECT_TRUE(m.ApplyGlobalLinkChange(C::AddGroups, "A", "A1"));
  // A value containing '-' is refused and changes no link.
  EXPECT_FALSE(m.ApplyGlobalLinkChange(C::AddGroups, "A", "A-"));
  // RemoveGroup takes a single group, so "AB" is refused.
  EXPECT_FALSE(m.ApplyGlobalLinkChange(C::RemoveGroup, "*", "AB"));
  EXPECT_FALSE(m.ApplyGlobalLinkChange(C::Level, "*", "x"));
  EXPECT_FALSE(m.ApplyGlobalLinkChange(C::AddEcho, "*", "NO.SUCH"));
  TLink* one = lists.FindLink({2, 240, 1, 0});
  TLink* two = lists.FindLink({2, 240, 2, 0});
  EXPECT_EQ(one->Rec.Group, "ABA1");
  EXPECT_EQ(two->Rec.Group, "B");
  // Every 'A' goes, not just the first: "ABA1" becomes "B1".
  EXPECT_TRUE(m.ApplyGlobalLinkChange(C::RemoveGroup, "*", "A"));
  EXPECT_EQ(one->Rec.Group, "B1");
  // Only link 1 now has group '1', so only its level changes.
  EXPECT_TRUE(m.ApplyGlobalLinkChange(C::Level, "1", "77"));
  EXPECT_EQ(one->Rec.Level, 77);
  EXPECT_EQ(two->Rec.Level, 10);
  // The lowercase "echo" finds area ECHO, and both links have group B, so the area gains two
  // links.
  EXPECT_TRUE(m.ApplyGlobalLinkChange(C::AddEcho, "B", "echo"));
  EXPECT_EQ(lists.FindArea("ECHO")->Links.size(), 2u);
}

TEST_F(MaintenanceTest, DroppingAnIdleAreaSendsTheRequestAndTheNotice) {
  // Only IDLE and KEPT are offered, and they get the two answers. EMPTY.PASS, YESTERDAY (one day
  // old) and BUSY (flow 3) are not offered.
  Write("txrarea.ini",
        "[IDLE]\nBasetyp=P\nTyp=E\nGroup=A\nFlow=0\nStatdate=" + StatDate(5) + "\nLink=2:240/1\n\n"
        "[KEPT]\nBasetyp=P\nTyp=E\nGroup=A\nFlow=0\nStatdate=" + StatDate(5) + "\nLink=2:240/2\n\n"
        "[EMPTY.PASS]\nBasetyp=P\nTyp=E\nGroup=A\nStatdate=" + StatDate(5) + "\n\n"
        "[YESTERDAY]\nBasetyp=P\nTyp=E\nGroup=A\nStatdate=" + StatDate(1) + "\nLink=2:240/1\n\n"
        "[BUSY]\nBasetyp=P\nTyp=E\nGroup=A\nFlow=3\nStatdate=" + StatDate(5) + "\nLink=2:240/1\n");
  StoredLists lists(home_);
  TScriptedPrompt prompt;
  prompt.Then(cmYes).Then(cmNo);
  EXPECT_EQ(TMaintenance(Context(lists), prompt).DropNoTrafficAreas("A", zndate::TODAY()), 2);
  // The question gives the tag, the number of links and the days since the statistic date.
  EXPECT_TRUE(prompt.WasAsked("IDLE  1x angemeldet, löschen ?\r[5 Tage down]"));
  EXPECT_FALSE(lists.FindArea("IDLE"));
  for (const char* tag : {"KEPT", "EMPTY.PASS", "YESTERDAY", "BUSY"}) EXPECT_TRUE(lists.FindArea(tag)) << tag;
  // IDLE had one link, so there is one area-manager request.
  EXPECT_EQ(NetmailCount(), 1);
  const std::string sayerr = Read("znsayerr.txr");
  EXPECT_NE(sayerr.find("IDLE"), std::string::npos) << sayerr;
  EXPECT_TRUE(lists.Areas.Modified);
  // Forget is called once, before IDLE leaves the store.
  EXPECT_EQ(forgotten_, std::vector<std::string>{"IDLE"});
}

TEST_F(MaintenanceTest, CancelKeepsTheAreaAndAllThatFollow) {
  Write("txrarea.ini", "[I1]\nBasetyp=P\nTyp=E\nStatdate=" + StatDate(9) + "\nLink=2:240/1\n\n"
                       "[I2]\nBasetyp=P\nTyp=E\nStatdate=" + StatDate(9) + "\nLink=2:240/1\n");
  StoredLists lists(home_);
  TScriptedPrompt prompt;
  // The one Cancel ends the command at the first area, so I2 is never asked about.
  prompt.Then(cmCancel);
  TMaintenance(Context(lists), prompt).DropNoTrafficAreas("*", zndate::TODAY());
  EXPECT_EQ(lists.Areas.Count(), 2u);
  EXPECT_EQ(prompt.asked.size(), 1u);
  TScriptedPrompt none;
  none.Then(ui::cmOK);
  // Group Z holds no area: the count is 0, and an OK answers the box saying so.
  EXPECT_EQ(TMaintenance(Context(lists), none).DropNoTrafficAreas("Z", zndate::TODAY()), 0);
  EXPECT_TRUE(none.WasAsked("kein entsprechende Area gefunden"));
}

TEST_F(MaintenanceTest, UnorderedAreasAreOfferedByTheirLinks) {
  Write("txrarea.ini",
        "[PASS.NOLINK]\nBasetyp=P\nTyp=E\n\n"
        "[ORDERED.NOLINK]\nBasetyp=J\nTyp=*\nPath=" + home_ + "jam/ordered\n\n"
        "[UPLINK.GONE]\nBasetyp=J\nTyp=E\nPath=/x/u\nUplink=2:240/9\n\n"
        "[ONLY.UPLINK]\nBasetyp=J\nTyp=*\nPath=/x/o\nUplink=2:240/1\nLink=2:240/1\n\n"
        "[LOCAL.ONE]\nBasetyp=J\nTyp=E\nPath=/x/l\nLink=2:240/1\n\n"
        "[TWO.LINKS]\nBasetyp=P\nTyp=E\nLink=2:240/1\nLink=2:240/2\n");
  // The JAM base is created so that dropping ORDERED.NOLINK has files to erase.
  auto base = OpenOrCreateMsgBase(MsgBaseType::Jam, home_ + "jam/ordered", 0);
  ASSERT_TRUE(base);
  CloseMsgBase(base);
  StoredLists lists(home_);
  TScriptedPrompt prompt;
  // Four areas are offered; the answers keep PASS.NOLINK, drop ORDERED.NOLINK, keep one more and
  // drop ONLY.UPLINK.
  prompt.Then(cmNo).Then(cmYes).Then(cmNo).Then(cmYes);
  EXPECT_EQ(TMaintenance(Context(lists), prompt).DropZeroLinkAreas("*"), 4);
  EXPECT_TRUE(lists.FindArea("PASS.NOLINK"));
  EXPECT_FALSE(lists.FindArea("ORDERED.NOLINK"));
  EXPECT_FALSE(std::filesystem::exists(root_ / "jam/ordered.jhr"));
  EXPECT_TRUE(lists.FindArea("UPLINK.GONE"));
  EXPECT_FALSE(lists.FindArea("ONLY.UPLINK"));
  EXPECT_TRUE(lists.FindArea("LOCAL.ONE"));
  EXPECT_TRUE(lists.FindArea("TWO.LINKS"));
  EXPECT_EQ(NetmailCount(), 1);  // the request to the uplink; no notice to it
  // The only link of a dropped area was its uplink, so no notice file is written.
  EXPECT_FALSE(std::filesystem::exists(root_ / "znsayerr.txr"));
  EXPECT_EQ(forgotten_, (std::vector<std::string>{"ORDERED.NOLINK", "ONLY.UPLINK"}));
}

TEST_F(MaintenanceTest, DescriptionsComeFromTheEchoListWithoutControlBytes) {
  Write("txrarea.ini", "[FOO]\nBasetyp=P\nTyp=E\nGroup=A\n\n[BAR]\nBasetyp=P\nTyp=E\nGroup=A\nDesc=Alt\n\n"
                       "[OTHER]\nBasetyp=P\nTyp=E\nGroup=B\n");
  // FOO's line carries an ESC byte and two spaces after the tag. The expected description has the
  // ESC removed but keeps the "[2J" after it.
  Write("backbone.na", "FOO  Die \x1b[2JFoo-Area\nBAR Neue Bar\nOTHER Andere\n");
  StoredLists lists(home_);
  TScriptedPrompt prompt;
  TMaintenance m(Context(lists), prompt);
  // Without overwrite only FOO changes: BAR keeps "Alt", and OTHER is in group B.
  EXPECT_EQ(m.ImportAreaDescriptions("A", home_ + "backbone.na", false), 1);
  EXPECT_EQ(lists.FindArea("FOO")->Rec.Desc, "Die [2JFoo-Area");
  EXPECT_EQ(lists.FindArea("BAR")->Rec.Desc, "Alt");
  EXPECT_EQ(lists.FindArea("OTHER")->Rec.Desc, "");
  // With overwrite BAR is replaced too, so two areas change.
  EXPECT_EQ(m.ImportAreaDescriptions("A", home_ + "backbone.na", true), 2);
  EXPECT_EQ(lists.FindArea("BAR")->Rec.Desc, "Neue Bar");
  // A list that cannot be read gives -1.
  EXPECT_EQ(m.ImportAreaDescriptions("A", home_ + "missing.na", true), -1);
}

TEST_F(MaintenanceTest, RuleFilesAreBaseNamesOfTheRuleDirectory) {
  Write("txrarea.ini", "[FOO]\nBasetyp=P\nTyp=E\nGroup=A\n\n[BAR]\nBasetyp=P\nTyp=E\nGroup=A\n\n"
                       "[EVIL]\nBasetyp=P\nTyp=E\nGroup=A\n");
  Write("txrgroup.ini", "[G1]\nTag=A\nDesc=Alpha\nRulePath=" + home_ + "rules/\n");
  std::filesystem::create_directories(root_ / "rules");
  Write("rules/foo.rul", "x");
  Write("rules/passwd", "x");
  Write("rules.lst", "FOO foo.rul\nBAR bar.rul\nEVIL ../../etc/passwd\nNONE x.rul\n");
  StoredLists lists(home_);
  TScriptedPrompt prompt;
  TMaintenance m(Context(lists), prompt);
  // FOO and EVIL change. bar.rul is missing from the directory and is reported, NONE names no
  // area, and EVIL's path is cut to the base name passwd, which does exist.
  EXPECT_EQ(m.ImportRuleFileList("A", home_ + "rules.lst", home_ + "rules", true), 2);
  EXPECT_EQ(lists.FindArea("FOO")->Rec.RuleFile, "foo.rul");
  EXPECT_EQ(lists.FindArea("BAR")->Rec.RuleFile, "");
  EXPECT_EQ(lists.FindArea("EVIL")->Rec.RuleFile, "passwd");
  EXPECT_TRUE(Reported("Rulefile bar.rul nicht vorhanden"));
  ASSERT_TRUE(groupsRead_);
  // The import stamps the group's RuleListDate.
  EXPECT_NE(groups_.Find('A')->RuleListDate, 0);
  Write("swapped.lst", "foo.rul FOO\n");
  EXPECT_EQ(m.ImportRuleFileList("*", home_ + "swapped.lst", home_ + "rules", false), 1);
  // In this run over "*", the test expects the rule directory in front of the file name.
  EXPECT_EQ(lists.FindArea("FOO")->Rec.RuleFile, home_ + "rules/foo.rul");
}

}  // namespace
