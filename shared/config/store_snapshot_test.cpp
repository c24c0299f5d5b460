/*
 * Runs TakeOthersChanges over a table of cases, each giving the base, the current file and this
 * program's document as INI text. It checks mine's resulting sections and the names of the added
 * and changed sections. Documents are read through numbered scratch files, so each case gets fresh
 * ones.
 */
#include "shared/config/store_snapshot.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "platform/scratch_dir_for_tests.h"
#include "tests/support/test_files.h"

namespace {

class StoreSnapshot : public ::testing::Test {
 protected:
  // A document read from text.
  std::unique_ptr<TIniFile> Read(const std::string& text) {
    // The counter gives every document its own file in the scratch directory.
    const std::string path = dir_.Path() + "/doc" + std::to_string(++files_) + ".ini";
    testfiles::WriteText(path, text);
    return std::make_unique<TIniFile>(path);
  }
  // The sections of a document as "[Name] Key=Value ..." lines.
  static std::string Show(const TIniFile& ini) {
    std::string text;
    for (int i = 1; i <= ini.SectionCount(); ++i) {
      text += "[" + ini.SectionName(i) + "]";
      // Each section becomes one line listing its entries in order, so the expected strings also
      // check where merged keys land.
      for (const TIniEntry& e : ini.SectionAt(i)->Entries) text += " " + e.Key + "=" + e.Value;
      text += "\n";
    }
    return text;
  }

  platform::ScratchDirForTests dir_;
  int files_ = 0;
};

TEST_F(StoreSnapshot, TakesWhatAnotherProgramWroteAndKeepsWhatThisOneDid) {
  // Link is the merged list and Linkcount its count, as in the area store.
  const TStoreList links{"Link", "Linkcount"};
  struct Case {
    const char* name;
    std::string base, theirs, mine, merged;
    std::vector<std::string> added, changed;
  };
  // The common base: one area with one link.
  const std::string echo = "[ECHO]\nDesc=Echo\nLinkcount=1\nLink=2:240/5\n";
  // In the fourth case Desc and Flow end up at the section's end, because Replace deletes a key
  // and adds it anew.
  const Case cases[] = {
      {"an area another program created comes whole", echo, echo + "[NEW]\nTyp=*\nLinkcount=1\nLink=2:240/1\n",
       echo, "[ECHO] Desc=Echo Linkcount=1 Link=2:240/5\n[NEW] Typ=* Linkcount=1 Link=2:240/1\n", {"NEW"}, {}},
      {"a link connected there joins the links this program connected", echo,
       "[ECHO]\nDesc=Echo\nLinkcount=2\nLink=2:240/5\nLink=2:240/6\n",
       "[ECHO]\nDesc=Echo\nLinkcount=2\nLink=2:240/5\nLink=2:240/7\n",
       "[ECHO] Desc=Echo Linkcount=3 Link=2:240/5 Link=2:240/7 Link=2:240/6\n", {}, {"ECHO"}},
      {"a link disconnected there goes", echo, "[ECHO]\nDesc=Echo\nLinkcount=0\n", echo,
       "[ECHO] Desc=Echo Linkcount=0\n", {}, {"ECHO"}},
      {"a value set there comes where this program kept the old one",
       echo, "[ECHO]\nDesc=Neu\nFlow=12\nLinkcount=1\nLink=2:240/5\n", echo,
       "[ECHO] Linkcount=1 Link=2:240/5 Desc=Neu Flow=12\n", {}, {"ECHO"}},
      {"a value this program set holds", echo, "[ECHO]\nDesc=Neu\nLinkcount=1\nLink=2:240/5\n",
       "[ECHO]\nDesc=Meins\nLinkcount=1\nLink=2:240/5\n", "[ECHO] Desc=Meins Linkcount=1 Link=2:240/5\n", {}, {}},
      {"an area this program deleted stays deleted", echo + "[OLD]\nTyp=E\n",
       echo + "[OLD]\nTyp=E\nFlow=3\n", echo, "[ECHO] Desc=Echo Linkcount=1 Link=2:240/5\n", {}, {}},
      {"a file that did not change changes nothing", echo, echo,
       "[ECHO]\nDesc=Echo\nLinkcount=1\nLink=2:240/5\nFlow=0\n",
       "[ECHO] Desc=Echo Linkcount=1 Link=2:240/5 Flow=0\n", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The base comes from a parsed document, through the constructor that needs no file text.
    const TStoreSnapshot base(*Read(c.base));
    auto theirs = Read(c.theirs);
    auto mine = Read(c.mine);
    const TOthersChanges taken = base.TakeOthersChanges(*theirs, *mine, links);
    EXPECT_EQ(Show(*mine), c.merged);
    EXPECT_EQ(taken.addedSections, c.added);
    EXPECT_EQ(taken.changedSections, c.changed);
    mine->Modified = false;
  }
}

}  // namespace
