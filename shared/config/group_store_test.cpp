/*
 * Runs the group store against files in a scratch home: reading in letter order and reporting a
 * duplicate letter, loading only while no list exists, looking up names, writing numbered sections
 * with only the keys that are set and reading them back, and writing an empty list.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "shared/config/group_record.h"
#include "shared/config/scratch_home_for_tests.h"

namespace {

class GroupStore : public ScratchHomeTest {
 protected:
  // groups_ lasts for the whole test, so a second Load keeps what the first one read.
  bool Load() { return LoadGroupStore(groups_, home_); }
  std::unique_ptr<TGroupList> groups_;
};

// The duplicate is found by its letter, 'A' from "Another A", through lower-case keys; the section
// names play no part.
TEST_F(GroupStore, ReadsSectionsInLetterOrderAndDropsADuplicateLetter) {
  Write("txrgroup.ini",
        "[Fido]\n"
        "Tag=F\n"
        "Desc=Fido Backbone\n"
        "AreaBaseTyp=Jam\n"
        "AreaPath=c:\\fido\\msg\n"
        "StartArea=100\n"
        "UpLink=2:240/100\n"
        "RulePath=/fido/rules\n"
        "RuleListFile=/fido/rules/rules.lst\n"
        "RuleListDate=1234567\n"
        "RuleListFormat=258\n"
        "StatArea=fido.stat\n"
        "[Any]\n"
        "Tag=A\n"
        "Desc=Local\n"
        "StartArea=many\n"
        "RuleListFormat=x\n"
        "[Any]\n"
        "tag=Another A\n"
        "desc=Second\n");
  EXPECT_TRUE(Load());

  ASSERT_EQ(groups_->Count(), 2);
  const GroupRecord& a = *groups_->At(0);
  EXPECT_EQ(a.Letter, 'A');
  EXPECT_EQ(a.Desc, "Local");
  // "many" and "x" are not numbers, so both fields stay 0; AreaPath and UpLink are absent and stay
  // empty.
  EXPECT_EQ(a.StartArea, 0);
  EXPECT_EQ(a.RuleListFormat, 0);
  EXPECT_EQ(a.AreaPath, "");
  EXPECT_EQ(a.UpLink, NullAddr);

  const GroupRecord& f = *groups_->At(1);
  EXPECT_EQ(f.Letter, 'F');
  // "Jam" is read by its first letter only.
  EXPECT_EQ(f.AreaBaseTyp.Letter(), 'J');
  // The backslashes became '/' and a trailing '/' was added.
  EXPECT_EQ(f.AreaPath, "c:/fido/msg/");
  EXPECT_EQ(f.StartArea, 100);
  EXPECT_EQ(f.UpLink, (TNodeAddr{2, 240, 100, 0}));
  EXPECT_EQ(f.RulePath, "/fido/rules/");
  EXPECT_EQ(f.RuleListFile, "/fido/rules/rules.lst");
  EXPECT_EQ(f.RuleListDate, 1234567);
  EXPECT_EQ(f.RuleListFormat, 2);  // the low byte of 258
  EXPECT_EQ(f.StatArea, "FIDO.STAT");

  // Only the duplicate is reported; the unreadable numbers are not.
  ASSERT_EQ(reports_.size(), 1u);
  EXPECT_EQ(reports_[0].code, -1);
  EXPECT_EQ(reports_[0].text, "Doppelte Gruppe in TXRGROUP.INI ->A");
  EXPECT_EQ(reports_[0].level, 4);
}

TEST_F(GroupStore, ReadOnlyWhileNoListExists) {
  Write("txrgroup.ini", "[G]\nTag=A\nDesc=First\n");
  EXPECT_TRUE(Load());
  Write("txrgroup.ini", "[G]\nTag=A\nDesc=Changed\n");
  // The list from the first Load exists, so the changed file is not read until the list is reset.
  EXPECT_TRUE(Load());
  EXPECT_EQ(groups_->NameOf('A'), "First");
  groups_.reset();
  EXPECT_TRUE(Load());
  EXPECT_EQ(groups_->NameOf('A'), "Changed");
}

TEST_F(GroupStore, AGroupNameIsKnownOnlyForAListedLetter) {
  Write("txrgroup.ini", "[G1]\nTag=B\nDesc=Bees\n");
  EXPECT_TRUE(Load());
  ASSERT_TRUE(groups_);
  EXPECT_EQ(groups_->NameOf('B'), "Bees");
  EXPECT_EQ(groups_->NameOf('C'), "");
  // Letters are case-sensitive: 'b' does not find group 'B'.
  EXPECT_EQ(groups_->NameOf('b'), "");
}

TEST_F(GroupStore, WritesNumberedSectionsWithTheKeysThatAreSetAndReadsThemBack) {
  Write("txrgroup.ini", "[old]\nTag=Z\n");
  groups_ = std::make_unique<TGroupList>();
  GroupRecord full;
  full.Letter = 'F';
  full.Desc = "Fido";
  full.AreaBaseTyp = MsgBaseType::Squish;
  full.AreaPath = "/msg/";
  full.StartArea = 7;
  full.UpLink = {2, 240, 100, 0};
  full.RulePath = "/rules";
  full.RuleListFile = "/rules/list";
  full.RuleListDate = 99;
  full.RuleListFormat = 3;
  full.StatArea = "stat";
  GroupRecord bare;
  bare.Letter = 'B';
  // A blank type letter gives a blank type, so no AreaBaseTyp key is written for this group.
  bare.AreaBaseTyp = StoredBaseType::FromLetter(' ');
  // B is inserted after F but is written as Group1, because the list sorts by letter.
  ASSERT_TRUE(groups_->Insert(full));
  ASSERT_TRUE(groups_->Insert(bare));
  EXPECT_FALSE(groups_->Insert(bare));  // one group per letter

  SaveGroupStore(groups_.get(), home_);

  // Written over the old file: its section goes, the groups come without
  // the keys that read the same when absent.
  EXPECT_EQ(Read("txrgroup.ini"),
            "[Group1]\n"
            "Tag=B\n"
            "\n"
            "[Group2]\n"
            "Tag=F\n"
            "Desc=Fido\n"
            "AreaBaseTyp=S\n"
            "AreaPath=/msg/\n"
            "StartArea=7\n"
            "UpLink=2:240/100\n"
            "RulePath=/rules/\n"
            "RuleListFile=/rules/list\n"
            "RuleListFormat=3\n"
            "RuleListDate=99\n"
            "StatArea=STAT\n"
            "\n");
  // The replaced file is kept as txrgroup.bak.
  EXPECT_EQ(Read("txrgroup.bak"), "[old]\nTag=Z\n");
  struct stat st {};
  ASSERT_EQ(stat((root_ / "txrgroup.ini").c_str(), &st), 0);
  // The new file is written with owner-only read and write, mode 0600.
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // The stored fields were completed as written.
  EXPECT_EQ(groups_->Find('F')->RulePath, "/rules/");
  EXPECT_EQ(groups_->Find('F')->StatArea, "STAT");

  groups_.reset();
  EXPECT_TRUE(Load());
  ASSERT_EQ(groups_->Count(), 2);
  const GroupRecord& f = *groups_->Find('F');
  EXPECT_EQ(f.Desc, "Fido");
  EXPECT_EQ(f.AreaBaseTyp.Letter(), 'S');
  EXPECT_EQ(f.AreaPath, "/msg/");
  EXPECT_EQ(f.StartArea, 7);
  EXPECT_EQ(f.UpLink, (TNodeAddr{2, 240, 100, 0}));
  EXPECT_EQ(f.RulePath, "/rules/");
  EXPECT_EQ(f.RuleListFile, "/rules/list");
  EXPECT_EQ(f.RuleListDate, 99);
  EXPECT_EQ(f.RuleListFormat, 3);
  EXPECT_EQ(f.StatArea, "STAT");
  // The blank type reads back as letter 0.
  EXPECT_EQ(groups_->Find('B')->AreaBaseTyp.Letter(), 0);
  EXPECT_TRUE(reports_.empty());
}

// An empty list replaces the old file with an empty one, and a null list leaves the file alone.
TEST_F(GroupStore, AnEmptyListStillWritesTheFile) {
  Write("txrgroup.ini", "[G]\nTag=A\n");
  groups_ = std::make_unique<TGroupList>();
  SaveGroupStore(groups_.get(), home_);
  EXPECT_TRUE(std::filesystem::exists(root_ / "txrgroup.ini"));
  EXPECT_EQ(Read("txrgroup.ini"), "");
  groups_.reset();
  SaveGroupStore(groups_.get(), home_);  // nothing without a list
  EXPECT_EQ(Read("txrgroup.ini"), "");
}

}  // namespace
