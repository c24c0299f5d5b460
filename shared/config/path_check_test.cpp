#include "shared/config/path_check.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "shared/config/language_table.h"
#include "shared/config/program_base_test_home.h"

namespace {

// The path check words its reports with the language texts.
class PathCheck : public ProgramBaseTestHome {
 protected:
  // The directories of a test; its netmail folder does not open.
  struct Setup {
    std::string HomeDir, WorkPath, InBound, UnSecInBound, LocalInbound, TmpInbound, OutBound,
        TmpOutBound, NetmailPath;
    InitState InitStatus = InitState::Ok;
    void CheckPathSetup() {
      InitStatus = ::CheckPathSetup({HomeDir, WorkPath, InBound, UnSecInBound, LocalInbound, TmpInbound,
                                     OutBound, TmpOutBound, NetmailPath},
                                    [] { return false; });
    }
  };
  void TearDown() override {
    FreeLanguageTable();
    SetLanguageDirectory("");
    ProgramBaseTestHome::TearDown();
  }
  void LoadLanguage() {
    FreeLanguageTable();
    SetLanguageDirectory(home_);
    std::filesystem::copy_file(std::filesystem::path(TAVRIX_SOURCE_DIR) / "programs" / "txrlng.cfg",
                               root_ / "txrlng.cfg");
    CompileLanguage(home_ + "txrlng.cfg");
    ASSERT_FALSE(LangText(14).empty());
  }
};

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

TEST_F(PathCheck, MissingWorkDirectory) {
  Setup setup;
  LoadLanguage();
  setup.WorkPath = home_ + "missing/";
  setup.CheckPathSetup();
  EXPECT_TRUE(Reported(LangText(12) + " -> " + home_ + "missing/"));
  EXPECT_NE(setup.InitStatus, InitState::Ok);
}

}  // namespace
