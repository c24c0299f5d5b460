/*
 * Tests of InstallSystem. Each test fills a scratch distribution directory with program files,
 * points an ImportedSystem's ProgramDir at it and installs into a target under the scratch home.
 * It then checks the settings left in memory, the directories and files created, file modes and
 * the messages read through Reported and reports_. The fixture changes into a second scratch
 * directory whose required files all hold "wrong". A copy taken from the current directory instead
 * of ProgramDir would therefore show in the copied contents. SetUp saves the start directory and
 * TearDown returns to it before the base fixture's own TearDown runs.
 */
#include "programs/installer/install_step.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "platform/file_system.h"
#include "platform/scratch_dir_for_tests.h"
#include "programs/installer/imported_system_for_tests.h"
#include "shared/config/processor_flags.h"
#include "shared/config/scratch_home_for_tests.h"

namespace {

class Install : public ScratchHomeTest {
 protected:
  // The installer runs from elsewhere: files of the current directory are
  // never the ones copied.
  void SetUp() override {
    ScratchHomeTest::SetUp();
    // Saved so that TearDown can change back before the scratch directories are removed with the
    // fixture.
    startDir_ = platform::CurrentDirectory();
    ASSERT_EQ(platform::ChangeDirectory(cwd_.Path()), 0);
    // Each required name also exists in the working directory with the content "wrong", so a
    // target file reading "wrong" means the copy used the current directory.
    for (const char* name : kRequired) ASSERT_EQ(platform::WriteWholeFile(cwd_ / name, "wrong"), 0);
  }
  void TearDown() override {
    // Restored first, so the base TearDown does not run with a scratch directory as the working
    // directory.
    platform::ChangeDirectory(startDir_);
    ScratchHomeTest::TearDown();
  }
  // An ASSERT inside this helper only returns from the helper. The calling test goes on, and its
  // later checks report the missing file.
  void Source(const std::string& name, const std::string& text) {
    ASSERT_EQ(platform::WriteWholeFile(source_ / name, text), 0);
  }
  // The read's result is ignored. The comparison made by the caller is the check.
  static std::string Content(const std::string& path) {
    std::string text;
    platform::ReadWholeFile(path, text);
    return text;
  }

  // Everything the copy must find for an installation to succeed.
  void Distribution() {
    // Each file's content is "new " plus its name, so a copied file can be told apart from the
    // "wrong" and "old" files other tests place.
    for (const char* name : kRequired) Source(name, std::string("new ") + name);
  }
  // These five names are what Distribution writes and what SetUp plants as decoys. A test that
  // needs more files writes them itself.
  static constexpr const char* kRequired[] = {"libznlib2.so", "libtxrlib2.so", "txrlng.cfg", "txr2",
                                              "txrcfg2"};

  platform::ScratchDirForTests source_;  // the distribution directory, the installer's own
  // The directory the installer runs in during each test.
  platform::ScratchDirForTests cwd_;
  std::string startDir_;
};

TEST_F(Install, NewSystemReadsBackWithItsSettingsAndEmptyStores) {
  Distribution();
  const std::string dir = home_ + "new/system/";
  // Declared outside the block so the reread below can compare against the value computed while
  // config was alive.
  uint16_t expectedMax = 0;
  {
    ImportedSystem config(home_);
    config.ProgramDir = source_.Path() + "/";
    ASSERT_TRUE(InstallSystem(config.Target, dir));
    EXPECT_EQ(config.HomeDir, dir);
    EXPECT_EQ(config.LogPath, dir);
    EXPECT_EQ(config.WorkPath, dir + "work/");
    EXPECT_EQ(config.TmpOutBound, dir + "tmpout/");
    // Derived from this machine's handle limit, so the expectation holds wherever the test runs.
    expectedMax = MaxFilesForLimit(platform::FileHandleLimit());
    EXPECT_EQ(config.MaxFilesOpen, expectedMax);
  }
  EXPECT_TRUE(platform::DirectoryExists(dir + "work"));
  EXPECT_TRUE(platform::DirectoryExists(dir + "tmpout"));
  for (const char* name : {"tavrix.ini", "txrlink.ini", "txrarea.ini", "txrzip.ini"})
    EXPECT_TRUE(platform::PathExists(dir + name)) << name;
  struct stat st {};
  ASSERT_EQ(stat((dir + "txrlink.ini").c_str(), &st), 0);
  // Only the permission bits are compared: the link store is readable and writable by its owner
  // alone.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_TRUE(Reported("erstelle Verzeichnis " + dir));
  EXPECT_TRUE(Reported("kopieren durchgeführt"));

  ImportedSystem reread(dir);
  ASSERT_TRUE(reread.Loaded);
  EXPECT_EQ(reread.WorkPath, dir + "work/");
  EXPECT_EQ(reread.TmpOutBound, dir + "tmpout/");
  EXPECT_EQ(reread.LogPath, dir);
  EXPECT_EQ(reread.MaxFilesOpen, expectedMax);
  // What named the home the installer started in now names the new one.
  EXPECT_EQ(reread.ImportLog, dir + "import.log");
  EXPECT_EQ(reread.SemaphorePath, dir);
  // The flags a new system starts with: these four on and Multiline off.
  for (uint32_t flag : {ProcessorFlag::Kill0ByteNM, ProcessorFlag::StrictAkaCheck,
                        ProcessorFlag::PathDupeCheck, ProcessorFlag::CRCDupeCheck})
    EXPECT_TRUE(reread.TestFlag(flag)) << flag;
  EXPECT_FALSE(reread.TestFlag(ProcessorFlag::Multiline));
  EXPECT_EQ(reread.Links.Count(), 0u);
  EXPECT_EQ(reread.Areas.Count(), 0u);
}

TEST_F(Install, BackslashesOfTheTypedDirectoryBecomeSlashes) {
  Distribution();
  ImportedSystem config(home_);
  config.ProgramDir = source_.Path() + "/";
  // The typed directory uses backslashes and has no trailing separator. HomeDir gets slashes and a
  // closing '/'.
  ASSERT_TRUE(InstallSystem(config.Target, root_.string() + "\\Fido\\Tavrix"));
  EXPECT_EQ(config.HomeDir, home_ + "Fido/Tavrix/");
  EXPECT_TRUE(platform::DirectoryExists(home_ + "Fido/Tavrix/work"));
}

TEST_F(Install, ExistingConfigurationIsLeftAlone) {
  Distribution();
  const std::string dir = home_ + "old/";
  // An existing upper-case "WORK" directory. The check for "erstelle Arbeitsverzeichnis" below
  // shows no new work directory is made.
  ASSERT_TRUE(std::filesystem::create_directories(dir + "WORK"));
  const std::string ini = "[TXRPATH]\nWorkPath=/elsewhere/\n";
  ASSERT_EQ(platform::WriteWholeFile(dir + "tavrix.ini", ini), 0);
  ASSERT_EQ(platform::WriteWholeFile(dir + "txrzip.ini", "kept"), 0);

  ImportedSystem config(home_);
  config.ProgramDir = source_.Path() + "/";
  // Set to 3 so the check below can show the value is recomputed even though the configuration
  // already exists.
  config.MaxFilesOpen = 3;
  ASSERT_TRUE(InstallSystem(config.Target, dir));
  EXPECT_EQ(Content(dir + "tavrix.ini"), ini);
  EXPECT_EQ(Content(dir + "txrzip.ini"), "kept");
  EXPECT_TRUE(Reported("tavrix.ini bereits vorhanden"));
  EXPECT_TRUE(Reported("txrzip.ini bereits vorhanden"));
  EXPECT_FALSE(Reported("erstelle Arbeitsverzeichnis"));  // "WORK" is taken as it is
  // The flags of a new system are not applied where tavrix.ini already exists.
  EXPECT_FALSE(config.TestFlag(ProcessorFlag::Kill0ByteNM));
  EXPECT_NE(config.MaxFilesOpen, 3);
  // The in-memory WorkPath is dir + "work/", although the kept tavrix.ini names /elsewhere/.
  EXPECT_EQ(config.WorkPath, dir + "work/");
}

TEST_F(Install, ProgramFilesAreCopiedWhereTheirTestedNameIsMissing) {
  for (const char* name : {"libznlib2.so", "libtxrlib2.so", "txrlng.cfg", "txr2", "areafix.hlp",
                           "txrcfg2", "txrcfg.hlp", "txrcfg.idx"})
    Source(name, std::string("new ") + name);
  // The executable bit on the source is checked on the copy below, so the copy must keep the mode.
  chmod((source_ / "txr2").c_str(), 0755);
  const std::string dir = home_ + "target/";
  ASSERT_TRUE(std::filesystem::create_directories(dir));
  // The library under its current name only: it is copied afresh.
  ASSERT_EQ(platform::WriteWholeFile(dir + "libznlib2.so", "old"), 0);
  // The older tested name is there: that row is skipped.
  ASSERT_EQ(platform::WriteWholeFile(dir + "libtxrlib.so", "old"), 0);
  // It stays "old" because libtxrlib.so exists. No "kopiere Tosser Library" message follows for
  // that row.
  ASSERT_EQ(platform::WriteWholeFile(dir + "libtxrlib2.so", "old"), 0);

  ImportedSystem config(home_);
  config.ProgramDir = source_.Path() + "/";
  ASSERT_TRUE(InstallSystem(config.Target, dir));
  EXPECT_EQ(Content(dir + "libznlib2.so"), "new libznlib2.so");
  EXPECT_EQ(Content(dir + "libtxrlib2.so"), "old");
  for (const char* name : {"txrlng.cfg", "txr2", "areafix.hlp", "txrcfg2", "txrcfg.hlp", "txrcfg.idx"})
    EXPECT_EQ(Content(dir + name), std::string("new ") + name);
  struct stat st {};
  ASSERT_EQ(stat((dir + "txr2").c_str(), &st), 0);
  EXPECT_TRUE(st.st_mode & S_IXUSR);
  EXPECT_TRUE(Reported("kopiere Areamgr Helpfile"));
  EXPECT_TRUE(Reported("kopiere Hilfe System"));
  EXPECT_FALSE(Reported("kopiere Tosser Library"));
}

TEST_F(Install, NothingIsCopiedIntoTheProgramsOwnDirectory) {
  Source("txr2", "program");
  ImportedSystem config(home_);
  config.ProgramDir = source_.Path() + "/";
  // The target is the program directory itself: nothing is copied, yet the step succeeds and
  // reports completion.
  ASSERT_TRUE(InstallSystem(config.Target, source_.Path()));
  EXPECT_FALSE(Reported("kopiere Tosser"));
  EXPECT_TRUE(Reported("kopieren durchgeführt"));
}

TEST_F(Install, MissingProgramFileFailsTheStepAndTheRestIsStillCopied) {
  Distribution();
  // One required program file is missing from the distribution.
  std::filesystem::remove(source_ / "txr2");
  ImportedSystem config(home_);
  config.ProgramDir = source_.Path() + "/";
  EXPECT_FALSE(InstallSystem(config.Target, home_ + "t/"));
  bool asError = false;
  for (const Report& r : reports_)
    asError |= r.code < 0 && r.text == "kann txr2 nicht aus " + config.ProgramDir + " kopieren";
  EXPECT_TRUE(asError);
  EXPECT_FALSE(Reported("kopieren durchgeführt"));
  EXPECT_FALSE(std::filesystem::exists(home_ + "t/txr2"));
  // The files after the missing one are still copied, and the step as a whole returns false.
  EXPECT_EQ(Content(home_ + "t/txrcfg2"), "new txrcfg2");
}

TEST_F(Install, HelpFilesTheDistributionLacksAreToldAndFailNothing) {
  Distribution();
  ImportedSystem config(home_);
  config.ProgramDir = source_.Path() + "/";
  // Distribution writes no areafix.hlp. Its absence is only reported, and the install still
  // succeeds.
  EXPECT_TRUE(InstallSystem(config.Target, home_ + "t/"));
  EXPECT_TRUE(Reported("areafix.hlp nicht in " + config.ProgramDir + ", nicht kopiert"));
  EXPECT_TRUE(Reported("kopieren durchgeführt"));
}

// ProgramDir ends in bin/. Libraries are found in the sibling lib/ directory, and language and
// help files in share/tavrix/.
TEST_F(Install, InstalledLayoutGivesLibrariesAndDataFromBesideItsBin) {
  std::filesystem::create_directories(source_ / "bin");
  std::filesystem::create_directories(source_ / "lib");
  std::filesystem::create_directories(source_ / "share/tavrix");
  for (const char* name : {"txr2", "txrcfg2"}) Source(std::string("bin/") + name, name);
  for (const char* name : {"libznlib2.so", "libtxrlib2.so"}) Source(std::string("lib/") + name, name);
  for (const char* name : {"txrlng.cfg", "areafix.hlp"}) Source(std::string("share/tavrix/") + name, name);
  ImportedSystem config(home_);
  config.ProgramDir = source_.Path() + "/bin/";
  ASSERT_TRUE(InstallSystem(config.Target, home_ + "t/"));
  for (const char* name : {"txr2", "libtxrlib2.so", "txrlng.cfg", "areafix.hlp"})
    EXPECT_EQ(Content(home_ + "t/" + name), name);
}

TEST_F(Install, PathsSetBeforeTheInstallationAreKept) {
  Distribution();
  ImportedSystem config(home_);
  config.ProgramDir = source_.Path() + "/";
  // Values set before installing are not replaced by paths under the new home.
  config.SemaphorePath = "/var/spool/flags/";
  config.ImportLog = "/var/log/import.lst";
  ASSERT_TRUE(InstallSystem(config.Target, home_ + "t/"));
  EXPECT_EQ(config.SemaphorePath, "/var/spool/flags/");
  EXPECT_EQ(config.ImportLog, "/var/log/import.lst");
}

TEST_F(Install, DirectoryThatCannotBeCreatedEndsTheStep) {
  // A plain file stands where a directory must be created, so creating plainfile/sub/ fails.
  Write("plainfile", "x");
  ImportedSystem config(home_);
  const std::string home = config.HomeDir;
  EXPECT_FALSE(InstallSystem(config.Target, home_ + "plainfile/sub/"));
  // The message text is matched as the code writes it.
  EXPECT_TRUE(Reported("Verzeichnist konnte nicht erstellt werden"));
  // HomeDir keeps its earlier value when the step fails.
  EXPECT_EQ(config.HomeDir, home);
  EXPECT_FALSE(Reported("kopieren durchgeführt"));
}

}  // namespace
