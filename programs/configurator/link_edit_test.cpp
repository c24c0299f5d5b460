/*
 * Tests link_edit against a configuration home with two links and three areas, written as ini
 * files and loaded through StoredLists. Prompts are TScriptedPrompt objects: each is given the
 * answers it should return, and the test checks which texts were asked. Every test loads its own
 * lists, so connections changed in one test never reach another.
 */
#include "programs/configurator/link_edit.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "programs/configurator/cfg_test_home.h"
#include "programs/configurator/scripted_prompt_for_tests.h"
#include "programs/configurator/stored_lists_for_tests.h"
#include "support/znlib/znstring.h"

namespace {

// The tags of the areas the link is connected to, in list order.
std::vector<std::string> AreaTagsOfLink(const TLink& link, const TAreaCollection& areas) {
  std::vector<std::string> tags;
  // AreasOfLink sorts by tag, so the expected vectors are in tag order.
  for (const TArea* area : AreasOfLink(link, areas)) tags.push_back(area->Rec.Tag);
  return tags;
}

using ui::cmCancel;
using ui::cmOK;
using ui::cmYes;

class LinkEditTest : public CfgTestHome {
 protected:
  void SetUp() override {
    CfgTestHome::SetUp();
    // Link 2:240/1 has group A and level 10; link 2:240/2 has group B and level 5. Of the areas,
    // A.LOW needs read level 5 and A.HIGH needs 50. Link 2 starts connected to A.HIGH and B.ONE.
    Write("txrlink.ini",
          "[2:240/1]\nsysop=Eins\nuseaka=2:240/100\ngroup=A\nlevel=10\n\n"
          "[2:240/2]\nsysop=Zwei\nuseaka=2:240/101\ngroup=B\nlevel=5\npacker=Z\n");
    Write("txrarea.ini",
          "[A.LOW]\nBasetyp=P\nTyp=E\nGroup=A\nReadlevel=5\n\n"
          "[A.HIGH]\nBasetyp=P\nTyp=E\nGroup=A\nReadlevel=50\nLink=2:240/2\n\n"
          "[B.ONE]\nBasetyp=P\nTyp=E\nGroup=B\nLink=2:240/2\n");
  }
  // Comparing address strings gives readable failure messages.
  static std::string Addr(const TNodeAddr& a) { return znstring::ADDRTOADDRSTR(a); }
  // This system's own addresses, the main address first.
  const TAkaList akas_{{1, 100, 1, 0}, {2, 240, 100, 0}, {2, 240, 101, 0}};
};

// In order: a zone of 0, a net of 0, a zone with no own address (3, falling back to the first own
// address), a full but foreign address (second stage, error notice), and an own address that stays
// with no prompt. PktPwd checks that the other fields pass through unchanged.
TEST_F(LinkEditTest, AnUnusableSenderAddressIsReplacedWithANotice) {
  struct Case {
    TNodeAddr address, useAka;
    std::string expected, notice;
  } cases[] = {
      {{2, 240, 5, 0}, {0, 0, 0, 0}, "2:240/100", "Absender-Aka nicht korrekt!\r2:240/100 wurde automatisch gesetzt"},
      {{2, 240, 5, 0}, {2, 0, 0, 0}, "2:240/100", "wurde automatisch gesetzt"},
      {{3, 1, 1, 0}, {0, 0, 0, 0}, "1:100/1", "Absender-Aka nicht korrekt!\r1:100/1"},
      {{2, 240, 5, 0}, {2, 240, 99, 0}, "1:100/1",
       "angegebene Absender-Aka ist nicht als eigene Aka installiert\r1:100/1 autom. gesetzt"},
      {{2, 240, 5, 0}, {2, 240, 101, 0}, "2:240/101", ""},
  };
  StoredLists lists(home_);
  for (const Case& c : cases) {
    TLink link;
    LinkRecord copy;
    copy.Address = c.address;
    copy.UseAka = c.useAka;
    copy.PktPwd = "GEHEIM";
    TScriptedPrompt prompt;
    // One OK answers the single notice a case can raise; the last case must ask nothing.
    prompt.Then(cmOK);
    TLinkEditCheck(akas_, &lists.Links, prompt).Apply(link, copy);
    EXPECT_EQ(Addr(link.Rec.UseAka), c.expected);
    EXPECT_EQ(link.Rec.PktPwd, "GEHEIM");
    EXPECT_TRUE(link.Modified);
    if (c.notice.empty())
      EXPECT_TRUE(prompt.asked.empty());
    else
      EXPECT_TRUE(prompt.WasAsked(c.notice)) << c.expected;
  }
}

TEST_F(LinkEditTest, ASecondLinkWithTheSameNumberIsRefused) {
  StoredLists lists(home_);
  TLink* one = lists.FindLink({2, 240, 1, 0});
  ASSERT_TRUE(one);
  LinkRecord copy = one->Rec;
  TScriptedPrompt none;
  // Passing the link itself as the original must give Ok without any question.
  EXPECT_EQ(TLinkEditCheck(akas_, &lists.Links, none).CheckAddress(copy, one), TLinkEditCheck::Outcome::Ok);
  EXPECT_TRUE(none.asked.empty());
  // Link 2's number now collides. Yes goes back to the dialog, and Cancel with a nullptr original,
  // as for a new link, gives the edit up.
  copy.Address = {2, 240, 2, 0};
  TScriptedPrompt yes, cancel;
  yes.Then(cmYes);
  cancel.Then(cmCancel);
  EXPECT_EQ(TLinkEditCheck(akas_, &lists.Links, yes).CheckAddress(copy, one), TLinkEditCheck::Outcome::BackToDialog);
  EXPECT_EQ(TLinkEditCheck(akas_, &lists.Links, cancel).CheckAddress(copy, nullptr), TLinkEditCheck::Outcome::GiveUp);
  EXPECT_TRUE(yes.WasAsked("Link mit gleicher Nodenummer existiert bereits"));
}

// First pass: only MaxZipSize and the bits are filled in, so level, group, packer and MaxPktSize
// stay. LinkFlags become Active|SendErrMsg, and MailStatus goes from 0x21 through 0x25 to 0x05.
TEST_F(LinkEditTest, GlobalEditSetsWhatWasFilledInAndTheThreeStateBits) {
  TLink link;
  link.Rec.Level = 7;
  link.Rec.Group = "AB";
  link.Rec.Packer = 'Z';
  link.Rec.LinkFlags = LinkFlag::Active | LinkFlag::Notify;
  link.Rec.MailStatus = 0x21;
  link.Rec.MaxPktSize = 99;
  TGlobalLinkValues v;
  v.MaxZipSize = "2048";
  v.FlagsSet = LinkFlag::SendErrMsg;
  v.FlagsClear = LinkFlag::Notify;
  v.StatusSet = 0x04;   // echo crash
  v.StatusClear = 0x20;  // netmail direct
  ApplyGlobalLinkEdit(link, v);
  EXPECT_EQ(link.Rec.Level, 7);
  EXPECT_EQ(link.Rec.Group, "AB");
  EXPECT_EQ(link.Rec.Packer, 'Z');
  EXPECT_EQ(link.Rec.MaxPktSize, 99u);
  EXPECT_EQ(link.Rec.MaxZipSize, 2048u);
  EXPECT_EQ(link.Rec.LinkFlags, LinkFlag::Active | LinkFlag::SendErrMsg);
  EXPECT_EQ(link.Rec.MailStatus, 0x05);
  EXPECT_TRUE(link.Modified);
  // Second pass: the form is reset and the filled fields replace the record's values. The
  // 19-letter group is cut to its first 15 characters.
  v = {};
  v.UseAka = {2, 240, 100, 0};
  v.Level = 20;
  v.Group = "CDEFGHIJKLMNOPQRSTU";
  v.Packer = 'A';
  ApplyGlobalLinkEdit(link, v);
  EXPECT_EQ(link.Rec.Level, 20);
  EXPECT_EQ(link.Rec.Group, "CDEFGHIJKLMNOPQ");
  EXPECT_EQ(link.Rec.Packer, 'A');
  EXPECT_EQ(Addr(link.Rec.UseAka), "2:240/100");
}

// The group test expects "*" to match any link. "abc" is not a number, so the level test fails.
// "z" matches packer 'Z' after upper-casing. Flow 1 counts as no traffic, and Flow 2 does not.
TEST_F(LinkEditTest, MarkCriteria) {
  TLink link;
  link.Rec.Group = "AC";
  link.Rec.UseAka = {2, 240, 100, 0};
  link.Rec.Level = 10;
  link.Rec.Packer = 'Z';
  link.Rec.Flow = 1;
  EXPECT_TRUE(LinkMatches(link, TLinkMark::Group, "C"));
  EXPECT_TRUE(LinkMatches(link, TLinkMark::Group, "*"));
  EXPECT_FALSE(LinkMatches(link, TLinkMark::Group, "B"));
  EXPECT_TRUE(LinkMatches(link, TLinkMark::UseAka, "2:240/100"));
  EXPECT_FALSE(LinkMatches(link, TLinkMark::UseAka, "2:240/101"));
  EXPECT_TRUE(LinkMatches(link, TLinkMark::Level, "10"));
  EXPECT_FALSE(LinkMatches(link, TLinkMark::Level, "abc"));
  EXPECT_TRUE(LinkMatches(link, TLinkMark::Packer, "z"));
  EXPECT_TRUE(LinkMatches(link, TLinkMark::NoTraffic, ""));
  link.Rec.Flow = 2;
  EXPECT_FALSE(LinkMatches(link, TLinkMark::NoTraffic, ""));
}

// With level 10 and group A only A.LOW is joined. After switching to group "*" and level 100,
// A.HIGH and B.ONE are new, while A.LOW is already connected and not counted, hence 2.
TEST_F(LinkEditTest, ANewLinkJoinsTheAreasOfItsGroupsThatItsLevelReaches) {
  StoredLists lists(home_);
  TLink* one = lists.FindLink({2, 240, 1, 0});
  EXPECT_EQ(ConnectToGroupAreas(*one, lists.Areas, lists.Links), 1);
  EXPECT_TRUE(lists.FindArea("A.LOW")->IsConnected(one));
  EXPECT_FALSE(lists.FindArea("A.HIGH")->IsConnected(one));
  EXPECT_FALSE(lists.FindArea("B.ONE")->IsConnected(one));
  one->Rec.Group = "*";
  one->Rec.Level = 100;
  EXPECT_EQ(ConnectToGroupAreas(*one, lists.Areas, lists.Links), 2);
}

// The copy keeps the sysop and starts without traffic. Its address is changed before insertion so
// that it does not share link 2's number. It then joins link 2's two areas.
TEST_F(LinkEditTest, ACopyStartsWithoutTrafficAndMayTakeTheAreas) {
  StoredLists lists(home_);
  TLink* two = lists.FindLink({2, 240, 2, 0});
  two->Rec.Flow = 5;
  two->Rec.FlowKb = 6;
  two->Rec.LastInDate = 7;
  auto copy = CopyLink(*two);
  EXPECT_EQ(copy->Rec.Sysop, "Zwei");
  EXPECT_EQ(copy->Rec.Flow + copy->Rec.FlowKb, 0u);
  EXPECT_EQ(copy->Rec.LastInDate, 0);
  copy->Rec.Address = {2, 240, 3, 0};
  TLink* inserted = copy.get();
  lists.Links.Insert(std::move(copy));
  EXPECT_EQ(ConnectLikeLink(*inserted, *two, lists.Areas, lists.Links), 2);
  EXPECT_EQ(AreaTagsOfLink(*inserted, lists.Areas), (std::vector<std::string>{"A.HIGH", "B.ONE"}));
}

// Link 2 was in A.HIGH and B.ONE; afterwards A.LOW is added, A.HIGH dropped and B.ONE kept.
TEST_F(LinkEditTest, ReconnectingFollowsTheAreaList) {
  StoredLists lists(home_);
  TLink* two = lists.FindLink({2, 240, 2, 0});
  ReconnectToAreas(*two, {lists.FindArea("A.LOW"), lists.FindArea("B.ONE")}, lists.Areas,
                   lists.Links);
  EXPECT_EQ(AreaTagsOfLink(*two, lists.Areas), (std::vector<std::string>{"A.LOW", "B.ONE"}));
}

// Deleting link 2 empties both area link lists and marks the store changed. A link not in the
// store uses the scripted OK for its box, and nullptr returns false without asking.
TEST_F(LinkEditTest, DeletingALinkTakesItOutOfEveryArea) {
  StoredLists lists(home_);
  TLink* two = lists.FindLink({2, 240, 2, 0});
  TScriptedPrompt prompt;
  EXPECT_TRUE(DeleteLink(&lists.Links, &lists.Areas, two, prompt));
  EXPECT_FALSE(lists.FindLink({2, 240, 2, 0}));
  EXPECT_TRUE(lists.FindArea("A.HIGH")->Links.empty());
  EXPECT_TRUE(lists.FindArea("B.ONE")->Links.empty());
  EXPECT_TRUE(lists.Links.Modified);
  TLink stranger;
  prompt.Then(cmOK);
  EXPECT_FALSE(DeleteLink(&lists.Links, &lists.Areas, &stranger, prompt));
  EXPECT_TRUE(prompt.WasAsked("Link nicht vorhanden"));
  EXPECT_FALSE(DeleteLink(&lists.Links, &lists.Areas, nullptr, prompt));
}

}  // namespace
