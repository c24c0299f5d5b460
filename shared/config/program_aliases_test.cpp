/*
 * Each test builds a TProgramBase in installer mode that knows exactly one area, PRIVATE.MAIL, and
 * drives its alias methods through the file in the test home and direct calls. Together the tests
 * check the file format, the limit of 100, the range of the 1-based getters, lookup by name in any
 * case, and writing followed by reading back.
 */
#include <gtest/gtest.h>

#include "shared/config/program_base.h"
#include "shared/config/program_base_test_home.h"

namespace {

class ProgramAliases : public ProgramBaseTestHome {
 protected:
  void SetUp() override {
    ProgramBaseTestHome::SetUp();
    base_ = std::make_unique<TProgramBase>(InstallerMode);
    auto area = std::make_unique<TArea>();
    area->Rec.Tag = "PRIVATE.MAIL";
    base_->AreaList->Items.push_back(std::move(area));
    // Start-up may already have reported something, so the list is emptied and only the alias
    // reports are counted.
    reports_.clear();
  }
  void TearDown() override {
    base_.reset();
    ProgramBaseTestHome::TearDown();
  }
  std::unique_ptr<TProgramBase> base_;
};

// The comment, the two-character "Jo" and the blank line are skipped. The CRLF ending and the
// trailing comment are stripped. That leaves 3 aliases, and only the unknown area produces a
// report.
TEST_F(ProgramAliases, ReadsNamesAndAreasInUpperCase) {
  Write("txralias.cfg",
        "; Tavrix aliases\n"
        "John Doe\n"
        "j. doe, private.mail ; mail to this name goes there\r\n"
        "Jo\n"
        "Sysop, NO.SUCH.AREA\n"
        "   \n");
  base_->ReadAliasCfg();

  ASSERT_EQ(base_->AliasCount(), 3);
  EXPECT_EQ(base_->GetAliasName(1), "JOHN DOE");
  EXPECT_EQ(base_->GetAliasArea(1), "");
  EXPECT_EQ(base_->GetAliasName(2), "J. DOE");
  EXPECT_EQ(base_->GetAliasArea(2), "PRIVATE.MAIL");
  EXPECT_EQ(base_->GetAliasName(3), "SYSOP");
  EXPECT_EQ(base_->GetAliasArea(3), "");  // its area does not exist
  for (int n : {0, -1, 4}) {
    EXPECT_EQ(base_->GetAliasName(n), "") << n;
    EXPECT_EQ(base_->GetAliasArea(n), "") << n;
  }
  ASSERT_EQ(reports_.size(), 1u);
  EXPECT_EQ(reports_[0].code, -1);
  EXPECT_EQ(reports_[0].text, "Alias-Area nicht vorhanden :NO.SUCH.AREA");
}

// A read without the file leaves the added alias in place. A read with the file replaces every
// alias, so the count stays 1.
TEST_F(ProgramAliases, AMissingFileKeepsTheAliases) {
  ASSERT_TRUE(base_->AddAlias("Someone", ""));
  base_->ReadAliasCfg();
  EXPECT_EQ(base_->AliasCount(), 1);
  Write("txralias.cfg", "Other One\n");
  base_->ReadAliasCfg();
  ASSERT_EQ(base_->AliasCount(), 1);
  EXPECT_EQ(base_->GetAliasName(1), "OTHER ONE");
}

// The 101st line is dropped without any report. After that, AddAlias refuses, and the dropped name
// cannot be found.
TEST_F(ProgramAliases, AtMostOneHundredAliases) {
  std::string lines;
  for (int i = 1; i <= 101; ++i) lines += "Name " + std::to_string(i) + "\n";
  Write("txralias.cfg", lines);
  base_->ReadAliasCfg();
  ASSERT_EQ(base_->AliasCount(), 100);
  for (int n = 1; n <= 100; ++n) EXPECT_EQ(base_->GetAliasName(n), "NAME " + std::to_string(n));
  EXPECT_FALSE(base_->AddAlias("One Too Many", ""));
  EXPECT_EQ(base_->AliasCount(), 100);
  EXPECT_EQ(base_->FindAlias("name 101"), "");
}

// "Ann" and "ann" are both kept as ANN. FindAlias gives the area of the later one. An empty name
// is refused even when its area exists.
TEST_F(ProgramAliases, FindAliasTakesTheLastEqualName) {
  EXPECT_FALSE(base_->AddAlias("", "PRIVATE.MAIL"));
  ASSERT_TRUE(base_->AddAlias("Joe", "PRIVATE.MAIL"));
  ASSERT_TRUE(base_->AddAlias("Ann", "PRIVATE.MAIL"));
  ASSERT_TRUE(base_->AddAlias("ann", ""));
  struct Case {
    const char* name;
    const char* area;
  } cases[] = {
      {"joe", "PRIVATE.MAIL"},
      {"JOE", "PRIVATE.MAIL"},
      {"Ann", ""},  // the later alias has no area
      {"Nobody", ""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(base_->FindAlias(c.name), c.area) << c.name;
}

// The written text holds one alias per line, with ", " before an area. Clearing the lists by hand
// proves the lookup afterwards comes from the file.
TEST_F(ProgramAliases, WritesOneAliasALineAndReadsItBack) {
  ASSERT_TRUE(base_->AddAlias("John Doe", ""));
  ASSERT_TRUE(base_->AddAlias("J. Doe", "PRIVATE.MAIL"));
  base_->WriteAliasCfg();
  EXPECT_EQ(Read("txralias.cfg"), "JOHN DOE\nJ. DOE, PRIVATE.MAIL\n");

  base_->AliasNames.clear();
  base_->AliasAreas.clear();
  base_->ReadAliasCfg();
  ASSERT_EQ(base_->AliasCount(), 2);
  EXPECT_EQ(base_->FindAlias("j. doe"), "PRIVATE.MAIL");
}

}  // namespace
