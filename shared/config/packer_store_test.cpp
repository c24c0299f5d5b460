/*
 * Tests the packer store of a scratch home directory. It loads txrzip.ini, builds commands from
 * what was read, saves the file back and loads again without the file. Language text 1002 is
 * replaced so that the save report can be compared exactly.
 */
#include <gtest/gtest.h>

#include "shared/config/language_table.h"
#include "shared/config/packer_table.h"
#include "shared/config/scratch_home_for_tests.h"

namespace {

class PackerStore : public ScratchHomeTest {
 protected:
  void SetUp() override {
    ScratchHomeTest::SetUp();
    // Gives LangText(1002) a known value, since the save report is that text followed by the file
    // name.
    UseLanguage("1002=\"schreibe\"\n");
  }
  PackerTables tables_{};
  PackerDirs dirs_;
};

TEST_F(PackerStore, TxrzipIniIsReadAndWrittenBack) {
  Write("txrzip.ini",
        "[GLOB_PACKERDEF]\nPACKERPATH=/opt/pack\n"
        "[ARJ]\nEXTRACT=arj e %a\nADD=arj a %a %f\nLISTSIGN=!\n"
        "[OS2_ARJ]\nADD=own a %a %f\n");
  ASSERT_TRUE(LoadPackerStore(home_, tables_, dirs_));
  // The configured directory comes back with a trailing '/'.
  EXPECT_EQ(dirs_.PackerPath, "/opt/pack/");
  // [OS2_ARJ] sets ADD without LISTSIGN, so its empty sign replaces "!". BuildPackerCommand then
  // falls back to "@", which gives "@lst", and the relative program gets the packer path in front.
  EXPECT_EQ(BuildPackerCommand(tables_, dirs_.PackerPath, 2, "x.arj", "lst", true, true),
            (std::vector<std::string>{"/opt/pack/own", "a", "x.arj", "@lst"}));
  // [OS2_ARJ] sets no EXTRACT, so the extract template still comes from the plain [ARJ] section.
  EXPECT_EQ(BuildPackerCommand(tables_, dirs_.PackerPath, 2, "x.arj", "", false, false),
            (std::vector<std::string>{"/opt/pack/arj", "e", "x.arj"}));
  // Filling the ZIP entry makes the save write a [ZIP] section. Clearing reports_ first leaves
  // only the save's own report to count.
  tables_[GenericPackers][0] = {"zip -j %a %f", "unzip %a", NoListFileSign};
  reports_.clear();
  EXPECT_EQ(SavePackerStore(home_, tables_, dirs_), 0);
  ASSERT_EQ(reports_.size(), 1u);
  EXPECT_EQ(reports_[0].text, LangText(1002) + home_ + "txrzip.ini");

  const std::string text = Read("txrzip.ini");
  EXPECT_NE(text.find("[ZIP]\nExtract=unzip %a\nAdd=zip -j %a %f\nListSign=NOLIST\n"),
            std::string::npos);
  // The command of the old own section went where it is edited.
  EXPECT_NE(text.find("[ARJ]\nEXTRACT=arj e %a\nADD=own a %a %f\n"), std::string::npos) << text;
  // No OS2_ section is written back, so the folded ADD lives only in [ARJ].
  EXPECT_EQ(text.find("OS2_"), std::string::npos) << text;
}

TEST_F(PackerStore, WithoutTxrzipIniTheArchiversFoundAreTaken) {
  // With no txrzip.ini, the tables come from the archivers found on the test PATH.
  ASSERT_TRUE(LoadPackerStore(home_, tables_, dirs_));
  const std::vector<std::string> words =
      BuildPackerCommand(tables_, dirs_.PackerPath, 2, "x.arj", "f", false, true);
  ASSERT_FALSE(words.empty());  // arj is installed for the tests
  EXPECT_EQ(words[0].substr(words[0].rfind('/')), "/arj");
  // Loading never creates the file; only SavePackerStore writes it.
  EXPECT_FALSE(std::filesystem::exists(root_ / "txrzip.ini"));
}

}  // namespace
