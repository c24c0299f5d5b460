/*
 * Checks the private directory helpers on real files in a scratch directory: name and mode of new
 * directories, tree removal with links pointing outside the tree, the plain-file test, and a
 * rename that refuses an existing target.
 */
#include "platform/private_directory.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/file_system.h"
#include "platform/scratch_dir_for_tests.h"

namespace platform {
namespace {

TEST(PrivateDirectory, FreshDirectoryOnlyForUs) {
  ScratchDirForTests dir;
  std::string a, b;
  ASSERT_EQ(MakePrivateDirectory(dir.Path(), "unp", a), 0);
  // A slash is added only when parent lacks one, so the trailing slash gives no double slash.
  ASSERT_EQ(MakePrivateDirectory(dir.Path() + "/", "unp", b), 0);
  EXPECT_NE(a, b);
  // rfind at position 0 is true only when a begins with the prefix.
  EXPECT_EQ(a.rfind(dir.Path() + "/unp", 0), 0u);
  struct stat st;
  ASSERT_EQ(stat(a.c_str(), &st), 0);
  // Masking with 0777 drops the file-type bits and leaves the permissions.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  std::string none;
  // mkdtemp fails under a missing parent, and the path is cleared then.
  EXPECT_NE(MakePrivateDirectory(dir / "missing", "unp", none), 0);
  EXPECT_TRUE(none.empty());
}

TEST(PrivateDirectory, TreeRemovalNeverFollowsLinks) {
  ScratchDirForTests dir;
  ASSERT_EQ(MakeDirectory(dir / "outside"), 0);
  ASSERT_EQ(WriteWholeFile(dir / "outside/keep.pkt", "x"), 0);
  std::string tree;
  ASSERT_EQ(MakePrivateDirectory(dir.Path(), "unp", tree), 0);
  ASSERT_EQ(MakeDirectory(tree + "/sub"), 0);
  ASSERT_EQ(WriteWholeFile(tree + "/sub/a.pkt", "a"), 0);
  // Both links point outside the tree; a removal that followed them would delete keep.pkt or the
  // outside directory.
  ASSERT_EQ(symlink((dir / "outside").c_str(), (tree + "/dirlink").c_str()), 0);
  ASSERT_EQ(symlink((dir / "outside/keep.pkt").c_str(), (tree + "/filelink.pkt").c_str()), 0);
  EXPECT_EQ(RemoveDirectoryTree(tree), 0);
  EXPECT_FALSE(PathExists(tree));
  EXPECT_TRUE(PathExists(dir / "outside/keep.pkt"));
}

TEST(PrivateDirectory, PlainFileIsRegularAndNoLink) {
  ScratchDirForTests dir;
  ASSERT_EQ(WriteWholeFile(dir / "a.pkt", "a"), 0);
  ASSERT_EQ(symlink((dir / "a.pkt").c_str(), (dir / "link.pkt").c_str()), 0);
  ASSERT_EQ(MakeDirectory(dir / "d.pkt"), 0);
  EXPECT_TRUE(IsPlainFile(dir / "a.pkt"));
  // lstat sees the link itself, which is not a regular file.
  EXPECT_FALSE(IsPlainFile(dir / "link.pkt"));
  EXPECT_FALSE(IsPlainFile(dir / "d.pkt"));
  EXPECT_FALSE(IsPlainFile(dir / "none.pkt"));
}

TEST(PrivateDirectory, RenameNeverReplaces) {
  ScratchDirForTests dir;
  ASSERT_EQ(WriteWholeFile(dir / "a", "first"), 0);
  ASSERT_EQ(WriteWholeFile(dir / "b", "second"), 0);
  // 80 is kOsFileExists; both files must stay as they were.
  EXPECT_EQ(RenameNoReplace(dir / "a", dir / "b"), 80);
  std::string text;
  ASSERT_EQ(ReadWholeFile(dir / "b", text), 0);
  EXPECT_EQ(text, "second");
  EXPECT_TRUE(PathExists(dir / "a"));
  // A free target is renamed to, and the source name disappears.
  EXPECT_EQ(RenameNoReplace(dir / "a", dir / "c"), 0);
  EXPECT_FALSE(PathExists(dir / "a"));
  ASSERT_EQ(ReadWholeFile(dir / "c", text), 0);
  EXPECT_EQ(text, "first");
}

}  // namespace
}  // namespace platform
