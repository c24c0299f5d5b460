/*
 * Tests of TProgramBase's group list read from and written to txrgroup.ini in a scratch home. Each
 * test gets a fresh base whose GroupList is dropped, so the first ReadGroupIni or GetGroupName
 * reads the file the test wrote. Reports are cleared, so only reports made during the test are
 * checked. The tests cover read order, duplicate letters, reading only once, and lookup by letter.
 * They also cover writing with a backup and file mode, the values completed on write, and the
 * empty and missing list.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "shared/config/program_base.h"
#include "shared/config/program_base_test_home.h"

namespace {

class ProgramGroups : public ProgramBaseTestHome {
 protected:
  // The base is built after the parent's SetUp, so the scratch home already exists when its
  // constructor runs.
  void SetUp() override {
    ProgramBaseTestHome::SetUp();
    base_ = std::make_unique<TProgramBase>(InstallerMode);
    base_->GroupList.reset();  // as start-up left it, without a file
    reports_.clear();
  }
  // The base is destroyed before the parent's TearDown, so whatever it does on destruction happens
  // while the home still exists.
  void TearDown() override {
    base_.reset();
    ProgramBaseTestHome::TearDown();
  }
  std::unique_ptr<TProgramBase> base_;
};

TEST_F(ProgramGroups, ReadsSectionsInLetterOrderAndDropsADuplicateLetter) {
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
  // Three sections are given; the last Tag, "Another A", also gives letter 'A' and is dropped as a
  // duplicate. Lowercase key names are still read.
  base_->ReadGroupIni();

  // Listed by letter, A before F, not in file order.
  ASSERT_EQ(base_->GroupList->Count(), 2);
  const GroupRecord& a = *base_->GroupList->At(0);
  EXPECT_EQ(a.Letter, 'A');
  EXPECT_EQ(a.Desc, "Local");
  // Values that are not numbers ("many", "x") read as 0.
  EXPECT_EQ(a.StartArea, 0);
  EXPECT_EQ(a.RuleListFormat, 0);
  EXPECT_EQ(a.AreaPath, "");
  EXPECT_EQ(a.UpLink, NullAddr);

  const GroupRecord& f = *base_->GroupList->At(1);
  EXPECT_EQ(f.Letter, 'F');
  EXPECT_EQ(f.AreaBaseTyp.Letter(), 'J');
  // Backslashes become slashes and a trailing slash is added; StatArea is upper-cased.
  EXPECT_EQ(f.AreaPath, "c:/fido/msg/");
  EXPECT_EQ(f.StartArea, 100);
  EXPECT_EQ(f.UpLink, (TNodeAddr{2, 240, 100, 0}));
  EXPECT_EQ(f.RulePath, "/fido/rules/");
  EXPECT_EQ(f.RuleListFile, "/fido/rules/rules.lst");
  EXPECT_EQ(f.RuleListDate, 1234567);
  EXPECT_EQ(f.RuleListFormat, 2);  // the low byte of 258
  EXPECT_EQ(f.StatArea, "FIDO.STAT");

  // One report for the duplicate, with code -1 and level 4.
  ASSERT_EQ(reports_.size(), 1u);
  EXPECT_EQ(reports_[0].code, -1);
  EXPECT_EQ(reports_[0].text, "Doppelte Gruppe in TXRGROUP.INI ->A");
  EXPECT_EQ(reports_[0].level, 4);
}

TEST_F(ProgramGroups, ReadOnlyWhileNoListExists) {
  Write("txrgroup.ini", "[G]\nTag=A\nDesc=First\n");
  base_->ReadGroupIni();
  Write("txrgroup.ini", "[G]\nTag=A\nDesc=Changed\n");
  // The changed file is ignored while a list exists; only after reset is it read again.
  base_->ReadGroupIni();
  EXPECT_EQ(base_->GetGroupName('A'), "First");
  base_->GroupList.reset();
  base_->ReadGroupIni();
  EXPECT_EQ(base_->GetGroupName('A'), "Changed");
}

TEST_F(ProgramGroups, GetGroupNameLoadsTheListAndKnowsOnlyListedLetters) {
  Write("txrgroup.ini", "[G1]\nTag=B\nDesc=Bees\n");
  // The lookup loads the list itself; letters are compared exactly, so 'b' does not find 'B'.
  EXPECT_EQ(base_->GetGroupName('B'), "Bees");
  EXPECT_EQ(base_->GetGroupName('C'), "");
  EXPECT_EQ(base_->GetGroupName('b'), "");
  ASSERT_TRUE(base_->GroupList);
}

TEST_F(ProgramGroups, WritesNumberedSectionsWithTheKeysThatAreSetAndReadsThemBack) {
  Write("txrgroup.ini", "[old]\nTag=Z\n");
  base_->GroupList = std::make_unique<TGroupList>();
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
  bare.AreaBaseTyp = StoredBaseType::FromLetter(' ');
  ASSERT_TRUE(base_->GroupList->Insert(full));
  ASSERT_TRUE(base_->GroupList->Insert(bare));
  // A second group with letter 'B' is refused, and Insert returns false.
  EXPECT_FALSE(base_->GroupList->Insert(bare));  // one group per letter

  // Sections are numbered in list order, so 'B' becomes Group1. The bare group writes only its Tag
  // line.
  base_->WriteGroupIni();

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
  // The previous file is kept as txrgroup.bak.
  EXPECT_EQ(Read("txrgroup.bak"), "[old]\nTag=Z\n");
  struct stat st {};
  ASSERT_EQ(stat((root_ / "txrgroup.ini").c_str(), &st), 0);
  // The written file is readable and writable by its owner only.
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // The stored fields were completed as written.
  EXPECT_EQ(base_->GroupList->Find('F')->RulePath, "/rules/");
  EXPECT_EQ(base_->GroupList->Find('F')->StatArea, "STAT");

  base_->GroupList.reset();
  base_->ReadGroupIni();
  ASSERT_EQ(base_->GroupList->Count(), 2);
  const GroupRecord& f = *base_->GroupList->Find('F');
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
  // The type built from ' ' reads back with letter 0.
  EXPECT_EQ(base_->GroupList->Find('B')->AreaBaseTyp.Letter(), 0);
  EXPECT_TRUE(reports_.empty());
}

TEST_F(ProgramGroups, AnEmptyListStillWritesTheFile) {
  Write("txrgroup.ini", "[G]\nTag=A\n");
  base_->GroupList = std::make_unique<TGroupList>();
  base_->WriteGroupIni();
  EXPECT_TRUE(std::filesystem::exists(root_ / "txrgroup.ini"));
  // An empty list still writes a file, and the file is empty.
  EXPECT_EQ(Read("txrgroup.ini"), "");
  base_->GroupList.reset();
  // A null list writes nothing, so the empty file stays as it was.
  base_->WriteGroupIni();  // nothing without a list
  EXPECT_EQ(Read("txrgroup.ini"), "");
}

}  // namespace
