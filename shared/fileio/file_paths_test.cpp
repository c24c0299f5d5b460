/*
 * Exercises the path helpers against real files in a scratch directory. The tests cover literal
 * names containing wildcard characters, case-insensitive lookup, trailing slashes, missing files
 * and the sentinel results. EnoughDiskFree and AddBackslash are checked through case tables whose
 * failure message names the failing row.
 */
#include "shared/fileio/file_paths.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/scratch_dir_for_tests.h"
#include "shared/fileio/file_time.h"

using namespace fileutil;

TEST(FileExists, NameIsLiteralNotAPattern) {
  platform::ScratchDirForTests dir;
  ASSERT_EQ(platform::WriteWholeFile(dir / "a.pkt", "x"), 0);
  // a.pkt exists, yet these match nothing, because no file is literally named "*.pkt" or "?.pkt".
  EXPECT_FALSE(FileExists(dir / "*.pkt"));
  EXPECT_FALSE(FileExists(dir / "?.pkt"));
  ASSERT_EQ(platform::WriteWholeFile(dir / "odd*name.pkt", "x"), 0);
  EXPECT_TRUE(FileExists(dir / "odd*name.pkt"));
  EXPECT_TRUE(FileExists(dir / "ODD*NAME.PKT"));  // still found without regard to case
  EXPECT_FALSE(FileExists(""));
  EXPECT_TRUE(FileExists(dir.Path()));  // a directory counts
}

TEST(DirExists, TrailingSlashAndFiles) {
  platform::ScratchDirForTests dir;
  ASSERT_EQ(platform::WriteWholeFile(dir / "file", "x"), 0);
  EXPECT_TRUE(DirExists(dir.Path() + "/"));
  // Shows that "/" is not stripped to an empty name.
  EXPECT_TRUE(DirExists("/"));
  EXPECT_FALSE(DirExists(dir / "file"));
  EXPECT_FALSE(DirExists(dir / "none/"));
  EXPECT_FALSE(DirExists(""));
}

TEST(FileFacts, SizeAndTimeOfExistingAndMissingFiles) {
  platform::ScratchDirForTests dir;
  ASSERT_EQ(platform::WriteWholeFile(dir / "f", "12345"), 0);
  EXPECT_EQ(GetFileSize(dir / "F"), 5);
  EXPECT_EQ(GetFileSize(dir / "none"), -1);
  EXPECT_EQ(GetFileTime(dir / "none"), 0);
  zndate::TDateTime16 dt;
  UnpackFileTime(GetFileTime(dir / "f"), dt);
  // The modification time comes from the current clock, so only ranges are asserted.
  EXPECT_GE(dt.Year, 2020);
  EXPECT_GE(dt.Month, 1);
  EXPECT_LE(dt.Month, 12);
  EXPECT_GT(DiskFree(dir.Path()), 0);
}

// MinDiskSpace counts bytes, as DiskFree does.
TEST(EnoughDiskFree, ComparesBytesWithBytes) {
  platform::ScratchDirForTests dir;
  const int64_t free = DiskFree(dir.Path());
  // The limits below are derived from this free count, so a tiny or unknown value would make them
  // meaningless.
  ASSERT_GT(free, 1024);
  struct Case {
    std::string path;
    int64_t minBytes;
    bool enough;
  };
  // A missing directory leaves DiskFree unknown, so even a 2^50-byte demand passes, while free
  // plus 1 GiB on the real directory does not.
  const std::vector<Case> cases{
      {dir.Path(), 0, true},
      {dir.Path(), -5, true},
      {dir.Path(), free / 2, true},
      {dir.Path(), free + (int64_t{1} << 30), false},
      {dir / "no/such/dir", int64_t{1} << 50, true},
  };
  for (const Case& c : cases) EXPECT_EQ(EnoughDiskFree(c.path, c.minBytes), c.enough) << c.path << " " << c.minBytes;
}

TEST(AddBackslash, Table) {
  // Tabs and spaces both trim, and a path already ending in '/' is kept as it is.
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {{"", "./"}, {"  ", "./"}, {"dir ", "dir/"}, {"dir\t", "dir/"}, {"/a/b/", "/a/b/"}, {"/", "/"}};
  for (const Case& c : cases) EXPECT_EQ(AddBackslash(c.in), c.out) << '"' << c.in << '"';
}

TEST(MakePath, CreatesEveryMissingLevel) {
  platform::ScratchDirForTests dir;
  EXPECT_TRUE(MakePath(dir / "a/b/c"));
  EXPECT_TRUE(DirExists(dir / "a/b/c"));
  EXPECT_TRUE(MakePath(dir / "a/b/c"));
  ASSERT_EQ(platform::WriteWholeFile(dir / "plain", "x"), 0);
  // A directory cannot be made under a plain file, so MakePath reports false.
  EXPECT_FALSE(MakePath(dir / "plain/sub"));
}

TEST(CleanDirectory, ErasesFilesAndKeepsSubdirectories) {
  platform::ScratchDirForTests dir;
  ASSERT_TRUE(MakePath(dir / "tmp/keep"));
  for (const char* name : {"a.pkt", "B.TXT", "noext"})
    ASSERT_EQ(platform::WriteWholeFile(dir / "tmp" + "/" + name, "x"), 0);
  // A file with mode 0444 must be erased too.
  ASSERT_EQ(platform::WriteWholeFile(dir / "tmp/ro", "x", 0444), 0);
  ASSERT_EQ(platform::WriteWholeFile(dir / "tmp/keep/inner", "x"), 0);
  EXPECT_TRUE(CleanDirectory(dir / "tmp"));
  for (const char* name : {"a.pkt", "B.TXT", "noext", "ro"})
    EXPECT_FALSE(FileExists(dir / "tmp" + "/" + name)) << name;
  // Files inside subdirectories survive, because CleanDirectory only removes regular entries of
  // Dir itself.
  EXPECT_TRUE(FileExists(dir / "tmp/keep/inner"));
}
