/*
 * Tests the uplink checks, the list of ordering links, the alias file and the route lookup against
 * files written into a test home. SetUp writes four links. Only 2:240/1 forwards requests, is in
 * group A and has level 10. 2:240/2 has level 1, 2:240/3 is in group B, and 2:240/4 lacks
 * ForwardMgr.
 */
#include "programs/configurator/uplink_edit.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "programs/configurator/alias_file.h"
#include "programs/configurator/cfg_editor.h"
#include "programs/configurator/routing_file.h"
#include "programs/configurator/scripted_prompt_for_tests.h"
#include "programs/configurator/cfg_test_home.h"
#include "support/znlib/znstring.h"

namespace {

using ui::cmCancel;
using ui::cmOK;
using Outcome = TUplinkEditCheck::Outcome;

class UplinkEditTest : public CfgTestHome {
 protected:
  void SetUp() override {
    CfgTestHome::SetUp();
    Write("txrlink.ini",
          "[2:240/1]\nsysop=Eins\ngroup=A\nlevel=10\nForwardMgr=1\n\n"
          "[2:240/2]\nsysop=Zwei\ngroup=A\nlevel=1\nForwardMgr=1\n\n"
          "[2:240/3]\nsysop=Drei\ngroup=B\nlevel=10\nForwardMgr=1\n\n"
          "[2:240/4]\nsysop=Vier\ngroup=A\nlevel=10\n");
    Write("backbone.na", "FOO Foo area\n");
  }
};

// Each case scripts one answer, and 2:240/9 is not in txrlink.ini. When no question is expected,
// the prompt must have asked nothing, so an accepted uplink proves that no question came.
TEST_F(UplinkEditTest, TheUplinkMustBeALinkAndItsListShouldExist) {
  struct Case {
    TNodeAddr aka;
    std::string listFile;
    uint16_t answer;
    Outcome outcome;
    std::string asked;
  } cases[] = {
      {{2, 240, 1, 0}, "", cmOK, Outcome::Ok, ""},
      {{2, 240, 1, 0}, "backbone.na", cmOK, Outcome::Ok, ""},
      {{2, 240, 9, 0}, "", cmOK, Outcome::BackToDialog, "Link 2:240/9 ist nicht eingetragen"},
      {{2, 240, 9, 0}, "", cmCancel, Outcome::GiveUp, "Link 2:240/9 ist nicht eingetragen"},
      {{2, 240, 1, 0}, "missing.na", cmOK, Outcome::Ok, "Arealist-Datei existiert nicht"},
      {{2, 240, 1, 0}, "missing.na", cmCancel, Outcome::GiveUp, "Arealist-Datei existiert nicht"},
  };
  TCfgEditor editor;
  for (const Case& c : cases) {
    UplinkRecord rec;
    rec.Aka = c.aka;
    rec.EchoListFile = c.listFile;
    TScriptedPrompt prompt;
    prompt.Then(c.answer);
    EXPECT_EQ(TUplinkEditCheck(editor, prompt).Check(rec), c.outcome) << c.listFile;
    if (c.asked.empty())
      EXPECT_TRUE(prompt.asked.empty());
    else
      EXPECT_TRUE(prompt.WasAsked(c.asked));
  }
}

// With group A and read level 5, 2:240/2 fails on its level, /3 on its group and /4 on the forward
// flag, which leaves only /1.
TEST_F(UplinkEditTest, WhoMayOrderForwardsRequestsInTheGroupWithTheLevel) {
  TCfgEditor editor;
  UplinkRecord rec;
  rec.Group = 'A';
  rec.ReadLevel = 5;
  const std::vector<TLink*> links = LinksThatMayOrder(editor, rec);
  ASSERT_EQ(links.size(), 1u);
  EXPECT_EQ(znstring::ADDRTOADDRSTR(links[0]->Rec.Address), "2:240/1");
}

// Comment lines and blank lines are dropped and text after ';' is cut. The entries come back
// sorted, the empty insert adds nothing, and the written file opens with a ';' line.
TEST_F(UplinkEditTest, AliasEntriesKeepTheirAreasAndLoseComments) {
  const std::string file = home_ + "txralias.cfg";
  ASSERT_TRUE(WriteAliasTemplate(file));
  EXPECT_TRUE(ReadAliasEntries(file).empty());
  Write("txralias.cfg", "; Kommentar\nKarl Muster ; der Sysop\n\nAnna, PRIVATE.MAIL\n");
  std::vector<std::string> entries = ReadAliasEntries(file);
  EXPECT_EQ(entries, (std::vector<std::string>{"Anna, PRIVATE.MAIL", "Karl Muster"}));
  InsertAliasEntry(entries, "Bert");
  InsertAliasEntry(entries, "");
  ASSERT_TRUE(WriteAliasEntries(file, entries));
  EXPECT_EQ(Read("txralias.cfg"), ";\nAnna, PRIVATE.MAIL\nBert\nKarl Muster\n");
}

TEST_F(UplinkEditTest, TheRouteTestUsesANewRoutingFileWithoutARestart) {
  TCfgEditor editor;
  const std::string file = home_ + "txrroute.cfg";
  ASSERT_TRUE(WriteRoutingTemplate(file));
  EXPECT_EQ(Read("txrroute.cfg").substr(0, 33), "; Tavrix   Netmail-Routing-File\n;");
  EXPECT_EQ(editor.FindRouteLink({2, 240, 5, 0}), nullptr);
  Write("txrroute.cfg", Read("txrroute.cfg") + "2:240/1  2:240/*\n");
  editor.RouteTable.reset();
  TLink* via = editor.FindRouteLink({2, 240, 5, 0});
  ASSERT_TRUE(via);
  EXPECT_EQ(znstring::ADDRTOADDRSTR(via->Rec.Address), "2:240/1");
}

}  // namespace
