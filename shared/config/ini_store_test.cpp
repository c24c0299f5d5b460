/*
 * Tests LoadIni and SaveIni against files in a scratch directory. The fixture swaps the global
 * MessageProc for one that records every text reported with a negative code, so each test can
 * check what was reported as an error. Files are written and read back as whole texts to check
 * section order, the backup, permissions, the empty-list choice and failed writes.
 */
#include "shared/config/ini_store.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/file.h"
#include "platform/file_permissions.h"
#include "platform/file_system.h"
#include "platform/scratch_dir_for_tests.h"
#include "shared/fileio/message_proc.h"
#include "tests/support/test_files.h"

namespace {

// Every test gets a fresh scratch directory and an empty error list.
class IniStore : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = MessageProc;
    // Only negative codes count as errors; debug and informational messages are dropped.
    MessageProc = [this](int code, const std::string& text, int) {
      if (code < 0) errors_.push_back(text);
    };
  }
  // Restores the global handler so later tests report through the handler that was in place
  // before.
  void TearDown() override { MessageProc = saved_; }
  // Reads a file of the scratch directory back as text.
  std::string Read(const std::string& name) const { return testfiles::ReadText(dir_ / name); }

  platform::ScratchDirForTests dir_;
  std::vector<std::string> errors_;
  TMessageProc saved_;
};

TEST_F(IniStore, LoadIniHandsEverySectionInFileOrder) {
  ASSERT_EQ(platform::WriteWholeFile(dir_ / "list.ini", "[B]\nx=1\n[A]\n[B]\n"), 0);
  std::vector<std::string> names;
  EXPECT_TRUE(inistore::LoadIni(dir_ / "list.ini",
                                [&](TIniFile& ini, int i) { names.push_back(ini.SectionName(i)); }));
  // The repeated section "B" is handed twice, in the order the file gives.
  EXPECT_EQ(names, (std::vector<std::string>{"B", "A", "B"}));
  EXPECT_TRUE(errors_.empty());
}

// A key before any section header makes the file no INI document.
TEST_F(IniStore, LoadIniReportsAFileThatIsNoIniDocumentAndReadsNothing) {
  ASSERT_EQ(platform::WriteWholeFile(dir_ / "list.ini", "x=1\n[A]\n"), 0);
  int sections = 0;
  EXPECT_FALSE(inistore::LoadIni(dir_ / "list.ini", [&](TIniFile&, int) { ++sections; }));
  EXPECT_EQ(sections, 0);
  ASSERT_EQ(errors_.size(), 1u);
  // The error text names both the file and the first offending line ("Zeile 1").
  EXPECT_NE(errors_[0].find(dir_ / "list.ini"), std::string::npos) << errors_[0];
  EXPECT_NE(errors_[0].find("Zeile 1"), std::string::npos) << errors_[0];
}

TEST_F(IniStore, SaveIniKeepsTheOldFileAsBackup) {
  ASSERT_EQ(platform::WriteWholeFile(dir_ / "list.ini", "[Old]\n"), 0);
  inistore::SaveIni(dir_ / "list.ini", ConfigFile::Links, true, inistore::EmptyList::BackupOnly,
                    [](TIniFile& ini) { ini.SetString("New", "Key", "Value"); });
  // The backup takes the store's base name with the extension "bak".
  EXPECT_EQ(Read("list.bak"), "[Old]\n");
  EXPECT_NE(Read("list.ini").find("[New]\nKey=Value\n"), std::string::npos) << Read("list.ini");
  unsigned mode = 0;
  ASSERT_EQ(platform::GetFilePermissions(dir_ / "list.ini", mode), 0);
  // Only the permission bits are compared; isPrivate was true for this save.
  EXPECT_EQ(mode & 0777, platform::kPrivateFileMode);
  EXPECT_TRUE(errors_.empty());
}

TEST_F(IniStore, AnEmptyListLeavesTheBackupOnlyOrAnEmptyStore) {
  for (const inistore::EmptyList empty : {inistore::EmptyList::BackupOnly, inistore::EmptyList::Written}) {
    ASSERT_EQ(platform::WriteWholeFile(dir_ / "list.ini", "[Old]\n"), 0);
    // writeSections sets nothing, so the document is not modified.
    inistore::SaveIni(dir_ / "list.ini", ConfigFile::Links, false, empty, [](TIniFile&) {});
    EXPECT_EQ(Read("list.bak"), "[Old]\n");
    const bool written = empty == inistore::EmptyList::Written;
    // BackupOnly removes list.ini; Written leaves it in place.
    EXPECT_EQ(platform::PathExists(dir_ / "list.ini"), written);
    if (written) {
      // A written empty store holds no section header at all.
      EXPECT_EQ(Read("list.ini").find('['), std::string::npos) << Read("list.ini");
    }
  }
}

// A write that fails (a full disk; here a value that would break its line)
// must not take the store with it: the programs read only the store.
TEST_F(IniStore, AFailedWriteLeavesTheOldFileInPlace) {
  ASSERT_EQ(platform::WriteWholeFile(dir_ / "list.ini", "[Old]\nRemark=mine\n"), 0);
  inistore::SaveIni(dir_ / "list.ini", ConfigFile::Links, true, inistore::EmptyList::BackupOnly,
                    [](TIniFile& ini) { ini.SetString("New", "Key", "two\nlines"); });
  // Although BackupFile ran, the store is still the old text byte for byte.
  EXPECT_EQ(Read("list.ini"), "[Old]\nRemark=mine\n");
  EXPECT_FALSE(errors_.empty());
}

// The directory "missing" does not exist, so the write fails.
TEST_F(IniStore, AFailedWriteIsReportedOnce) {
  inistore::SaveIni(dir_ / "missing/list.ini", ConfigFile::Links, false, inistore::EmptyList::BackupOnly,
                    [](TIniFile& ini) { ini.SetString("New", "Key", "Value"); });
  ASSERT_EQ(errors_.size(), 1u);
  // One message, with this exact wording, shows the failure was not reported a second time when
  // the document was destroyed.
  EXPECT_EQ(errors_[0], "Error: beim schreiben von " + (dir_ / "missing/list.ini"));
}

}  // namespace
