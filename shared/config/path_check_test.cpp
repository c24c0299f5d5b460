/*
 * Tests CheckPathSetup, MissingFolders and MakeWorkFolders in a scratch home from ScratchHomeTest,
 * with reports checked through the fixture's reports_, Reported and AnyReportContains. Setup owns
 * the path strings and hands CheckPathSetup a PathSetup of references to them. Its netmail opener
 * always fails, so Ok can never come back. LoadLanguage compiles the project's txrlng.cfg so that
 * LangText yields the real report texts, and TearDown frees that table again.
 */
#include "shared/config/path_check.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "shared/config/language_table.h"
#include "shared/config/scratch_home_for_tests.h"

namespace {

// The path check words its reports with the language texts.
class PathCheck : public ScratchHomeTest {
 protected:
  // The directories of a test; its netmail folder does not open.
  struct Setup {
    std::string HomeDir, WorkPath, InBound, UnSecInBound, LocalInbound, TmpInbound, OutBound,
        TmpOutBound, NetmailPath;
    // Holds the result of the last CheckPathSetup call.
    InitState InitStatus = InitState::Ok;
    void CheckPathSetup() {
      // The braced fields follow PathSetup's declaration order; the temporary built here lives
      // only for this call.
      InitStatus = ::CheckPathSetup({HomeDir, WorkPath, InBound, UnSecInBound, LocalInbound, TmpInbound,
                                     OutBound, TmpOutBound, NetmailPath},
                                    [] { return false; });
    }
  };
  void TearDown() override {
    FreeLanguageTable();
    SetLanguageDirectory("");
    ScratchHomeTest::TearDown();
  }
  void LoadLanguage() {
    FreeLanguageTable();
    SetLanguageDirectory(home_);
    std::filesystem::copy_file(std::filesystem::path(TAVRIX_SOURCE_DIR) / "programs" / "txrlng.cfg",
                               root_ / "txrlng.cfg");
    CompileLanguage(home_ + "txrlng.cfg");
    // Confirms the table loaded, since every expectation compares reports against LangText
    // results.
    ASSERT_FALSE(LangText(14).empty());
  }
};

// Traced: InBound=OutBound gives 14, UnSecInBound=WorkPath=home_ gives 16, LocalInbound=OutBound
// gives 20 and TmpInbound=TmpOutBound gives 24. The failed netmail open sets NoNetmailFolder
// first, and these later collisions turn it into PathError. LocalInbound also equals InBound but
// not UnSecInBound.
TEST_F(PathCheck, ReportsEveryCollision) {
  Setup setup;
  LoadLanguage();
  setup.WorkPath = home_;
  setup.InBound = "/fido/in/";
  setup.OutBound = "/fido/in/";
  setup.UnSecInBound = home_;
  setup.TmpInbound = "/fido/tmp/";
  setup.TmpOutBound = "/fido/tmp/";
  setup.LocalInbound = "/fido/in/";
  reports_.clear();
  setup.CheckPathSetup();
  EXPECT_EQ(setup.InitStatus, InitState::PathError);
  // InBound=OutBound, UnSecInBound=WorkPath, LocalInbound=OutBound, TmpInbound=TmpOutBound.
  for (int text : {14, 16, 20, 24}) EXPECT_TRUE(Reported(LangText(text))) << text;
  for (int text : {13, 15, 17, 18, 19, 21, 23, 25}) EXPECT_FALSE(Reported(LangText(text))) << text;
  EXPECT_TRUE(Reported("LocalInbound identisch mit Inbound"));
  EXPECT_FALSE(Reported("LocalInbound identisch mit UnsecureInboung"));
}

// A missing folder does not stop the run, but each one set is named; the
// run makes the temporary ones it unpacks and packs into.
TEST_F(PathCheck, EveryMissingFolderIsNamedAndTheRunMakesItsWorkFolders) {
  // Every folder lies under home_ and none exists yet, so all six are missing. The work directory
  // exists and no paths collide, so only the netmail fault sets the status.
  Setup setup;
  LoadLanguage();
  setup.HomeDir = home_;
  setup.WorkPath = home_;
  setup.InBound = home_ + "in/";
  setup.UnSecInBound = home_ + "unsec/";
  setup.LocalInbound = home_ + "local/";
  setup.OutBound = home_ + "out/";
  // A nested path, showing that MakeDirectories creates intermediate levels.
  setup.TmpInbound = home_ + "tmp/in/";
  setup.TmpOutBound = home_ + "tmpout/";
  const PathSetup paths{.HomeDir = setup.HomeDir,
                        .WorkPath = setup.WorkPath,
                        .InBound = setup.InBound,
                        .UnSecInBound = setup.UnSecInBound,
                        .LocalInbound = setup.LocalInbound,
                        .TmpInbound = setup.TmpInbound,
                        .OutBound = setup.OutBound,
                        .TmpOutBound = setup.TmpOutBound,
                        .NetmailPath = setup.NetmailPath};
  const std::pair<std::string, std::string> folders[] = {
      {"InBound", setup.InBound},       {"UnSecInBound", setup.UnSecInBound}, {"LocalInbound", setup.LocalInbound},
      {"OutBound", setup.OutBound},     {"TmpInbound", setup.TmpInbound},     {"TmpOutBound", setup.TmpOutBound}};
  std::vector<std::string> all;
  for (const auto& [key, dir] : folders) all.push_back(key);
  EXPECT_EQ(MissingFolders(paths), all);
  setup.CheckPathSetup();
  EXPECT_EQ(setup.InitStatus, InitState::NoNetmailFolder);  // the folder's fault, not the missing ones'
  for (const auto& [key, dir] : folders) EXPECT_TRUE(AnyReportContains(key + " " + dir + " fehlt; ")) << key;

  reports_.clear();
  MakeWorkFolders(paths);
  EXPECT_TRUE(std::filesystem::is_directory(root_ / "tmp" / "in"));
  EXPECT_TRUE(std::filesystem::is_directory(root_ / "tmpout"));
  EXPECT_TRUE(Reported("TmpInbound " + setup.TmpInbound + " angelegt"));
  // Only the four folders that are not work folders stay missing.
  EXPECT_EQ(MissingFolders(paths), (std::vector<std::string>{"InBound", "UnSecInBound", "LocalInbound", "OutBound"}));
}

TEST_F(PathCheck, MissingWorkDirectory) {
  Setup setup;
  LoadLanguage();
  setup.WorkPath = home_ + "missing/";
  setup.CheckPathSetup();
  EXPECT_TRUE(Reported(LangText(12) + " -> " + home_ + "missing/"));
  // The later netmail fault overwrites PathError here, so the test only checks for not Ok.
  EXPECT_NE(setup.InitStatus, InitState::Ok);
}

}  // namespace
