/*
 * Tests copying, moving, backing up, erasing and renaming against real files in a scratch
 * directory. The cases cover empty and missing sources, permission bits carried over by a copy,
 * and a target of another spelling replaced rather than kept. They also check that a hard-link
 * backup survives an atomic replace of the original, and that a move across file systems works;
 * that test is skipped when /dev/shm cannot be used.
 */
#include "shared/fileio/file_transfer.h"

#include <gtest/gtest.h>

#include <random>

#include "platform/atomic_file.h"
#include "platform/dir_listing.h"
#include "platform/file_permissions.h"
#include "platform/file_system.h"
#include "platform/scratch_dir_for_tests.h"
#include "shared/fileio/file_paths.h"
#include "tests/support/test_files.h"

using namespace fileutil;

TEST(CopyFile, EmptySourceGivesEmptyTarget) {
  platform::ScratchDirForTests dir;
  ASSERT_EQ(platform::WriteWholeFile(dir / "empty.pkt", ""), 0);
  // The first read of an empty source returns 0 bytes, so the loop ends at once and the writer
  // still commits an empty file.
  EXPECT_TRUE(CopyFile(dir / "empty.pkt", dir / "copy.pkt"));
  EXPECT_TRUE(FileExists(dir / "copy.pkt"));
  EXPECT_EQ(GetFileSize(dir / "copy.pkt"), 0);
}

TEST(CopyFile, CopiesDataAndPermissionsReplacingTheTarget) {
  platform::ScratchDirForTests dir;
  std::string data(20000, '\0');
  // i * 7 cut to char gives varied bytes, zeros included. The 20000 bytes need three 8192-byte
  // copy reads before the empty one.
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 7);
  ASSERT_EQ(platform::WriteWholeFile(dir / "txr2", data, 0755), 0);
  ASSERT_EQ(platform::WriteWholeFile(dir / "target", "old"), 0);
  EXPECT_TRUE(CopyFile(dir / "txr2", dir / "target"));
  EXPECT_EQ(testfiles::FileText(dir / "target"), data);

  EXPECT_TRUE(CopyFile(dir / "txr2", dir / "fresh"));
  unsigned mode = 0;
  ASSERT_EQ(platform::GetFilePermissions(dir / "fresh", mode), 0);
  // The source mode 0755 must carry over, so the owner's execute bit is set.
  EXPECT_EQ(mode & 0100, 0100u);  // an archiver copied stays executable
}

TEST(CopyFile, MissingSourceFailsAndCreatesNothing) {
  platform::ScratchDirForTests dir;
  EXPECT_FALSE(CopyFile(dir / "none", dir / "target"));
  // CopyFile fails when opening the source, before the atomic writer is opened.
  EXPECT_FALSE(FileExists(dir / "target"));
}

TEST(MoveFile, MovesAcrossDirectoriesReplacingTheTarget) {
  platform::ScratchDirForTests dir;
  ASSERT_TRUE(MakePath(dir / "in/sub"));
  ASSERT_TRUE(MakePath(dir / "out"));
  ASSERT_EQ(platform::WriteWholeFile(dir / "in/sub/A.PKT", "packet"), 0);
  ASSERT_EQ(platform::WriteWholeFile(dir / "out/a.pkt", "older"), 0);

  // The source is named in another case than it was written, and the target's spelling differs
  // from the existing out/a.pkt, which MoveFile erases before the rename.
  EXPECT_TRUE(MoveFile(dir / "in/sub/a.pkt", dir / "out/A.PKT"));
  EXPECT_FALSE(FileExists(dir / "in/sub/A.PKT"));
  // The old target (another spelling of the name) is gone, not kept beside.
  const auto listed = platform::ListDirectory(dir / "out/*.*");
  ASSERT_EQ(listed.size(), 1u);
  // The listing shows exactly one entry, with the new spelling.
  EXPECT_EQ(listed[0].name, "A.PKT");
  EXPECT_EQ(testfiles::FileText(dir / "out/A.PKT"), "packet");

  // The source is gone now, so a second move fails.
  EXPECT_FALSE(MoveFile(dir / "in/sub/a.pkt", dir / "out/b.pkt"));
}

TEST(MoveFile, OtherSpellingOfTheSameFileIsARenameNotALoss) {
  platform::ScratchDirForTests dir;
  ASSERT_EQ(platform::WriteWholeFile(dir / "name.txt", "keep"), 0);
  // SameFile resolves both spellings to one file, so the target is not erased first and the rename
  // keeps the content.
  EXPECT_TRUE(MoveFile(dir / "name.txt", dir / "NAME.TXT"));
  EXPECT_EQ(testfiles::FileText(dir / "NAME.TXT"), "keep");
}

TEST(BackupFile, KeepsTheFileAndItsContentAsBakErasingAnOlderBackup) {
  platform::ScratchDirForTests dir;
  ASSERT_EQ(platform::WriteWholeFile(dir / "TXRAREA.INI", "new"), 0);
  ASSERT_EQ(platform::WriteWholeFile(dir / "TXRAREA.bak", "older"), 0);
  // The older TXRAREA.bak is erased and the backup becomes a second name of TXRAREA.INI, so both
  // read "new".
  EXPECT_EQ(BackupFile(dir / "TXRAREA.INI"), 0);
  EXPECT_EQ(testfiles::FileText(dir / "TXRAREA.INI"), "new") << "the file stays until it is replaced";
  EXPECT_EQ(testfiles::FileText(dir / "TXRAREA.bak"), "new");
  // Replaced as the stores are, the file leaves the backup its old content.
  ASSERT_EQ(platform::ReplaceFileAtomically(dir / "TXRAREA.INI", "newer"), 0);
  // The atomic replace gives TXRAREA.INI new content, while the .bak name keeps the old content.
  EXPECT_EQ(testfiles::FileText(dir / "TXRAREA.bak"), "new");

  // A missing file has nothing to back up and returns 0.
  EXPECT_EQ(BackupFile(dir / "missing.ini"), 0);

  ASSERT_EQ(platform::WriteWholeFile(dir / "x.bak", "itself"), 0);
  // x.bak is its own backup name, so it is left unchanged instead of being erased.
  EXPECT_EQ(BackupFile(dir / "x.bak"), 0);
  EXPECT_EQ(testfiles::FileText(dir / "x.bak"), "itself");
}

TEST(EraseAndRename, ResultsAsTheCallerSeesThem) {
  platform::ScratchDirForTests dir;
  EXPECT_TRUE(EraseFile(dir / "never.there"));
  ASSERT_EQ(platform::WriteWholeFile(dir / "a", "1"), 0);
  ASSERT_EQ(platform::WriteWholeFile(dir / "b", "2"), 0);
  // RenameFile never overwrites, so an existing target makes it fail.
  EXPECT_FALSE(RenameFile(dir / "a", dir / "b"));  // target exists
  EXPECT_FALSE(RenameFile(dir / "none", dir / "c"));
  EXPECT_TRUE(RenameFile(dir / "a", dir / "c"));
  EXPECT_EQ(testfiles::FileText(dir / "c"), "1");
  // Erasing by another case still finds the file named c.
  EXPECT_TRUE(EraseFile(dir / "C"));
  EXPECT_FALSE(FileExists(dir / "c"));
}

TEST(MoveFile, AcrossFileSystemsCopiesThenErases) {
  // /dev/shm is a memory file system on Linux, apart from the scratch directory's.
  platform::ScratchDirForTests dir;
  // The random suffix gives each run its own directory under /dev/shm.
  const std::string other = "/dev/shm/tavrix-move-" + std::to_string(std::random_device{}());
  if (!DirExists("/dev/shm") || !MakePath(other)) GTEST_SKIP() << "no second file system";
  ASSERT_EQ(platform::WriteWholeFile(dir / "0000FFFF.MO0", "archive", 0640), 0);

  // A rename across devices fails with kOsNotSameDevice, so MoveFile copies the file and then
  // erases the source.
  const bool moved = MoveFile(dir / "0000FFFF.MO0", other + "/0000FFFF.MO0");
  std::string text;
  const int read = platform::ReadWholeFile(other + "/0000FFFF.MO0", text);
  const bool sourceLeft = FileExists(dir / "0000FFFF.MO0");
  // The results are captured first and the cleanup runs before any expectation is checked.
  EraseFile(other + "/0000FFFF.MO0");
  platform::RemoveDirectory(other);

  EXPECT_TRUE(moved);
  EXPECT_EQ(read, 0);
  EXPECT_EQ(text, "archive");
  EXPECT_FALSE(sourceLeft);
}
