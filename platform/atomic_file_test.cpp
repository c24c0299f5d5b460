/*
 * Tests AtomicFileWriter and CreateNewFileWhole by checking file content and, through the
 * directory's entry count, that no temporary file is left. Full-disk failures come from a forked
 * child whose 16-byte file-size limit makes a 1000-byte write fail; the child's exit status
 * carries the returned error code.
 */
#include "platform/atomic_file.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/dir_listing.h"
#include "platform/file_system.h"
#include "platform/os_error.h"
#include "platform/scratch_dir_for_tests.h"
#include "tests/support/test_files.h"

namespace platform {
namespace {

// Counts every entry of the scratch directory, so a leftover temporary file shows as one extra.
size_t EntryCount(const ScratchDirForTests& dir) { return ListDirectory(dir / "*").size(); }

TEST(AtomicReplace, ReplacesContentAndLeavesNoTemporaryFile) {
  ScratchDirForTests dir;
  ASSERT_EQ(WriteWholeFile(dir / "txrarea.ini", "old content"), 0);
  // The upper-case name resolves to the existing lower-case file, so that file is replaced rather
  // than a second one created.
  ASSERT_EQ(ReplaceFileAtomically(dir / "TXRAREA.INI", "new"), 0);
  EXPECT_EQ(testfiles::FileText(dir / "txrarea.ini"), "new");
  EXPECT_EQ(EntryCount(dir), 1u);

  ASSERT_EQ(ReplaceFileAtomically(dir / "fresh.ini", "first"), 0);
  EXPECT_EQ(testfiles::FileText(dir / "fresh.ini"), "first");
  // A target that did not exist is created, making two entries.
  EXPECT_EQ(EntryCount(dir), 2u);

  // Unflushed, the same but for the disk.
  AtomicFileWriter writer;
  ASSERT_EQ(writer.Open(dir / "fresh.ini"), 0);
  ASSERT_EQ(writer.Write("second"), 0);
  ASSERT_EQ(writer.Commit(AtomicFileWriter::Flush::kNone), 0);
  EXPECT_EQ(testfiles::FileText(dir / "fresh.ini"), "second");
  EXPECT_EQ(EntryCount(dir), 2u);
}

TEST(AtomicReplace, AbandonedWriterLeavesTheOldContent) {
  ScratchDirForTests dir;
  ASSERT_EQ(WriteWholeFile(dir / "store.txr", "old"), 0);
  {
    AtomicFileWriter writer;
    ASSERT_EQ(writer.Open(dir / "store.txr"), 0);
    ASSERT_EQ(writer.Write("half of the new"), 0);
    // Before Commit the temporary file sits beside the target, which still reads old.
    EXPECT_EQ(EntryCount(dir), 2u);
    EXPECT_EQ(testfiles::FileText(dir / "store.txr"), "old");
  }
  // Leaving the scope runs the destructor's Abandon, which removes the temporary file.
  EXPECT_EQ(testfiles::FileText(dir / "store.txr"), "old");
  EXPECT_EQ(EntryCount(dir), 1u);
}

TEST(AtomicReplace, FailedWriteLeavesTheOldContent) {
  ScratchDirForTests dir;
  std::string target = dir / "txrlink.ini";
  ASSERT_EQ(WriteWholeFile(target, "old"), 0);
  // A child whose file-size limit makes the write fail half-way (a full disk).
  pid_t pid = fork();
  if (pid == 0) {
    // SIGXFSZ is ignored, so going past the limit makes the write return an error instead of
    // killing the child.
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = {16, 16};
    setrlimit(RLIMIT_FSIZE, &limit);
    _exit(ReplaceFileAtomically(target, std::string(1000, 'n')));
  }
  int status;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  // The exit code is the returned error, expected to be kOsDiskFull.
  EXPECT_EQ(WEXITSTATUS(status), kOsDiskFull);
  EXPECT_EQ(testfiles::FileText(target), "old");
  EXPECT_EQ(EntryCount(dir), 1u);
}

TEST(AtomicReplace, CommitAfterAFailedWriteIsRefused) {
  ScratchDirForTests dir;
  ASSERT_EQ(WriteWholeFile(dir / "x", "old"), 0);
  AtomicFileWriter writer;
  ASSERT_EQ(writer.Open(dir / "x"), 0);
  ASSERT_EQ(writer.Output().Close(), 0);  // every later write fails
  EXPECT_EQ(writer.Write("new"), kOsInvalidHandle);
  // Commit fails because the temporary file is no longer open, and Abandon leaves only the target.
  EXPECT_NE(writer.Commit(), 0);
  EXPECT_EQ(testfiles::FileText(dir / "x"), "old");
  EXPECT_EQ(EntryCount(dir), 1u);
}

TEST(AtomicReplace, PrivateFilesStayPrivate) {
  ScratchDirForTests dir;
  struct stat st;
  ASSERT_EQ(ReplaceFileAtomically(dir / "txrlink.ini", "pw", kPrivateFileMode), 0);
  ASSERT_EQ(stat((dir / "txrlink.ini").c_str(), &st), 0);
  // The file was created with kPrivateFileMode, so only the owner bits remain.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // Rewriting with the default mode keeps the existing restriction.
  ASSERT_EQ(ReplaceFileAtomically(dir / "txrlink.ini", "pw2"), 0);
  ASSERT_EQ(stat((dir / "txrlink.ini").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(CreateWhole, MakesANewFileOnlyWithAllItsDataAndNeverOverAnother) {
  ScratchDirForTests dir;
  ASSERT_EQ(CreateNewFileWhole(dir / "1.msg", "first"), 0);
  EXPECT_EQ(testfiles::FileText(dir / "1.msg"), "first");
  EXPECT_EQ(CreateNewFileWhole(dir / "1.msg", "second"), kOsFileExists);
  EXPECT_EQ(testfiles::FileText(dir / "1.msg"), "first");
  EXPECT_EQ(EntryCount(dir), 1u);
  // A write that fails half-way (a full disk) leaves no file under the name.
  pid_t pid = fork();
  if (pid == 0) {
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = {16, 16};
    setrlimit(RLIMIT_FSIZE, &limit);
    _exit(CreateNewFileWhole(dir / "2.msg", std::string(1000, 'n')));
  }
  int status;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), kOsDiskFull);
  // The failed write leaves neither the name nor any partial file in the directory.
  EXPECT_FALSE(PathExists(dir / "2.msg"));
  EXPECT_EQ(EntryCount(dir), 1u);
}

TEST(AtomicReplace, SyncOfPathsAndDirectories) {
  ScratchDirForTests dir;
  ASSERT_EQ(WriteWholeFile(dir / "a", "x"), 0);
  // SyncPath resolves case, so "A" finds the file written as "a".
  EXPECT_EQ(SyncPath(dir / "A"), 0);
  EXPECT_EQ(SyncDirectoryOf(dir / "a"), 0);
  // A missing path fails at open with kOsFileNotFound.
  EXPECT_EQ(SyncPath(dir / "missing"), kOsFileNotFound);
}

}  // namespace
}  // namespace platform
