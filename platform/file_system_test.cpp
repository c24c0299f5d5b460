/*
 * Tests the platform file layer against a real scratch directory: case-insensitive lookup when
 * opening, creating, listing and renaming, wildcard masks, whole-file and block I/O through File,
 * symbolic and hard links, canonical paths, disk space and handle limits, and the errno to OS/2
 * code mapping. Each test builds its files with WriteWholeFile or MakeDirectory, then checks what
 * the layer reports. Several tests cross-check with raw POSIX calls (stat, symlink, fopen,
 * utimensat), so a result is not judged only by the code under test. Tests that change the working
 * directory or a mode set it back.
 */
#include "platform/file_system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <gtest/gtest.h>

#include "platform/case_lookup.h"
#include "platform/dir_listing.h"
#include "platform/file_permissions.h"
#include "platform/os_error.h"
#include "platform/scratch_dir_for_tests.h"

namespace platform {
namespace {

// Keeps the entries' order, so a whole listing, order included, compares with one vector literal.
std::vector<std::string> Names(const std::vector<FileInfo>& entries) {
  std::vector<std::string> names;
  for (const FileInfo& e : entries) names.push_back(e.name);
  return names;
}

// The file is written in lower case and then reached only through other spellings; Path() reports
// the spelling found on disk.
TEST(CaseLookup, OpensAFileWrittenInLowerCaseByItsUpperCaseName) {
  ScratchDirForTests dir;
  ASSERT_EQ(MakeDirectory(dir / "inbound"), 0);
  ASSERT_EQ(WriteWholeFile(dir / "inbound/x.pkt", "packet"), 0);

  File file;
  ASSERT_EQ(file.Open(dir / "INBOUND/X.PKT", OpenMode::kRead), 0);
  EXPECT_EQ(file.Path(), dir / "inbound/x.pkt");
  std::string content;
  ASSERT_EQ(file.ReadRest(content), 0);
  EXPECT_EQ(content, "packet");

  EXPECT_TRUE(PathExists(dir / "Inbound/X.Pkt"));
  // "packet" is 6 bytes, so 6 shows that the upper-case path reached the same file.
  EXPECT_EQ(FileSize(dir / "INBOUND/X.PKT"), 6);
  EXPECT_TRUE(DirectoryExists(dir / "INBOUND"));
}

// A file renamed over the path of an open one (a rebuilt base moved in) is
// told from it; a symbolic link to the open file is not.
TEST(OpenFile, IsAtPathUntilAnotherFileIsRenamedOverIt) {
  ScratchDirForTests dir;
  ASSERT_EQ(WriteWholeFile(dir / "echo.jhr", "old"), 0);
  // The link points to the same inode as the open file, so IsAtPath through it holds.
  ASSERT_EQ(symlink((dir / "echo.jhr").c_str(), (dir / "link.jhr").c_str()), 0);
  File file;
  ASSERT_EQ(file.Open(dir / "echo.jhr", OpenMode::kReadWrite), 0);
  EXPECT_TRUE(file.IsAtPath(file.Path()));
  EXPECT_TRUE(file.IsAtPath(dir / "link.jhr"));
  ASSERT_EQ(WriteWholeFile(dir / "txr_tmp.jhr", "new"), 0);
  // Rename puts a new inode under the old name, so the name no longer leads to the open file.
  ASSERT_EQ(RenamePath(dir / "txr_tmp.jhr", dir / "echo.jhr"), 0);
  EXPECT_FALSE(file.IsAtPath(file.Path()));
  // Opened anew, the same object holds the file now at the name.
  ASSERT_EQ(file.Open(dir / "echo.jhr", OpenMode::kReadWrite), 0);
  int64_t size = 0;
  EXPECT_TRUE(file.IsAtPath(file.Path(), size));
  EXPECT_EQ(size, 3);
  // Writing 4 bytes at offset 3 grows the 3-byte "new" to 7. IsAtPath reports that size, so it
  // reads the size as it is now rather than keeping one from the open.
  ASSERT_EQ(file.WriteAt(3, "more", 4), 0);
  EXPECT_TRUE(file.IsAtPath(file.Path(), size));
  EXPECT_EQ(size, 7) << "the size is the open file's as it is now";
  ASSERT_EQ(RemoveFile(dir / "echo.jhr"), 0);
  // With the name removed, nothing is at the path, and the size comes back as -1.
  EXPECT_FALSE(file.IsAtPath(file.Path(), size));
  EXPECT_EQ(size, -1);
}

// Directory components are matched in any case, but a file name with no match keeps the caller's
// spelling, as Path() shows.
TEST(CaseLookup, NewFileKeepsTheCallersSpellingInsideAMatchedDirectory) {
  ScratchDirForTests dir;
  ASSERT_EQ(MakeDirectory(dir / "outbound"), 0);
  File file;
  ASSERT_EQ(file.Open(dir / "OUTBOUND/New.PKT", OpenMode::kCreateNew), 0);
  EXPECT_EQ(file.Path(), dir / "outbound/New.PKT");
  // Creating it again under another spelling finds the same file.
  File again;
  // The lookup finds New.PKT under the spelling NEW.pkt, so creating it reports 80
  // (kOsFileExists).
  EXPECT_EQ(again.Open(dir / "outbound/NEW.pkt", OpenMode::kCreateNew), kOsFileExists);
  // Created as named: the directory is still found in any case, but only the
  // same spelling of the file counts as taken.
  File named;
  EXPECT_EQ(named.Open(dir / "OUTBOUND/New.PKT", OpenMode::kCreateNewAsNamed), kOsFileExists);
  // new.pkt differs in spelling from New.PKT, so kCreateNewAsNamed creates a second file beside
  // it.
  ASSERT_EQ(named.Open(dir / "OUTBOUND/new.pkt", OpenMode::kCreateNewAsNamed), 0);
  EXPECT_EQ(named.Path(), dir / "outbound/new.pkt");
}

TEST(CaseLookup, ExactSpellingWinsOverOtherSpellings) {
  ScratchDirForTests dir;
  ASSERT_EQ(WriteWholeFile(dir / "a.txt", "lower"), 0);
  // Through this layer "A.TXT" is the existing file; a second spelling needs a peer.
  ASSERT_EQ(WriteWholeFile(dir / "A.TXT", "same"), 0);
  // One entry shows that the second write went into a.txt instead of creating a new file.
  EXPECT_EQ(ListDirectory(dir / "*").size(), 1u);
  // fopen bypasses the lookup, so this creates a real second file spelt A.TXT.
  FILE* peer = fopen((dir / "A.TXT").c_str(), "w");
  ASSERT_NE(peer, nullptr);
  fclose(peer);
  EXPECT_EQ(ResolvePath(dir / "a.txt"), dir / "a.txt");
  EXPECT_EQ(ResolvePath(dir / "A.TXT"), dir / "A.TXT");
  // No exact match: the first in byte order.
  EXPECT_EQ(ResolvePath(dir / "A.txt"), dir / "A.TXT");
  // A path whose directories do not exist comes back unchanged.
  EXPECT_EQ(ResolvePath(dir / "missing/deeper/x"), dir / "missing/deeper/x");
}

// In these cases '*' matches any run of characters, even an empty one, '?' matches exactly one,
// and case is ignored. "NAME.*" accepts "name", which has no dot, but not "names", and "*.*"
// accepts "noext".
TEST(Wildcards, MatchIgnoringCase) {
  struct Case {
    const char* mask;
    const char* name;
    bool match;
  } cases[] = {
      {"*.PKT", "0000abcd.pkt", true}, {"*.PKT", "x.PKT", true},    {"*.PKT", "x.pk", false},
      {"*.PKT", "x.pkt.bak", false},   {"*.MO?", "1a2b3c4d.mo0", true}, {"*.MO?", "x.mo", false},
      {"*.MO?", "x.MO12", false},      {"*.BSY", "00010002.bsy", true}, {"*.*", "noext", true},
      {"*.*", "a.b.c", true},          {"TXR*.INI", "txrarea.ini", true}, {"NAME.*", "name", true},
      {"NAME.*", "names", false},      {"?", "", false},                {"*", "", true},
      {"a*b*c", "aXXbYYc", true},      {"a*b*c", "aXXbYY", false},
  };
  for (const Case& c : cases) {
    // Prints the mask and the name, so a failing case can be told from the others.
    EXPECT_EQ(WildcardMatch(c.mask, c.name), c.match) << c.mask << " vs " << c.name;
  }
  EXPECT_TRUE(HasWildcards("*.PKT"));
  EXPECT_TRUE(HasWildcards("A?.X"));
  EXPECT_FALSE(HasWildcards("TXRAREA.INI"));
}

TEST(DirectoryListing, FindsLowerCasePacketsByUpperCaseMask) {
  ScratchDirForTests dir;
  ASSERT_EQ(MakeDirectory(dir / "In"), 0);
  for (const char* name : {"x.pkt", "Y.PKT", "z.pk", "00ab.mo1", "noext"}) {
    ASSERT_EQ(WriteWholeFile(dir / (std::string("In/") + name), "12345"), 0);
  }
  // A directory whose name fits the mask is listed along with the files.
  ASSERT_EQ(MakeDirectory(dir / "In/sub.pkt"), 0);

  std::vector<FileInfo> packets = ListDirectory(dir / "IN/*.PKT");
  // The order is byte order: 'Y' (0x59) sorts before the lower-case 's' and 'x'.
  EXPECT_EQ(Names(packets), (std::vector<std::string>{"Y.PKT", "sub.pkt", "x.pkt"}));
  ASSERT_EQ(packets.size(), 3u);
  EXPECT_TRUE(packets[0].isRegular);
  EXPECT_EQ(packets[0].size, 5);
  EXPECT_TRUE(packets[1].isDirectory);
  EXPECT_GT(packets[2].modifyTime, 0);

  EXPECT_EQ(Names(ListDirectory(dir / "in/*.MO?")), (std::vector<std::string>{"00ab.mo1"}));
  // Six entries: the five files, "noext" among them, and the directory.
  EXPECT_EQ(ListDirectory(dir / "in/*.*").size(), 6u);
  // A missing directory gives an empty list, not an error.
  EXPECT_TRUE(ListDirectory(dir / "absent/*.PKT").empty());
}

TEST(DirectoryListing, RegularFileNamesLeaveOutDirectoriesAndDanglingLinks) {
  ScratchDirForTests dir;
  // notes.txt is there so that the mask is seen to leave it out.
  for (const char* name : {"1.msg", "2.MSG", "notes.txt"}) ASSERT_EQ(WriteWholeFile(dir / name, "x"), 0);
  ASSERT_EQ(MakeDirectory(dir / "3.msg"), 0);
  ASSERT_EQ(symlink((dir / "1.msg").c_str(), (dir / "4.msg").c_str()), 0);
  ASSERT_EQ(symlink((dir / "gone").c_str(), (dir / "5.msg").c_str()), 0);
  ASSERT_EQ(symlink((dir / "3.msg").c_str(), (dir / "6.msg").c_str()), 0);

  // Links are followed. 4.msg points to a regular file and is kept; 5.msg is dangling and 6.msg
  // leads to a directory, so both are left out, as is the directory 3.msg.
  std::vector<std::string> names = ListRegularFileNames(dir / "*.msg");
  // Sorted here because the test does not assert the order of ListRegularFileNames.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"1.msg", "2.MSG", "4.msg"}));
  EXPECT_TRUE(ListRegularFileNames(dir / "absent/*.msg").empty());

  // The full listing tells a link from what it points to.
  std::vector<FileInfo> entries = ListDirectory(dir / "*.msg");
  // The dangling 5.msg is missing from the full listing too, while the directory and both live
  // links appear.
  ASSERT_EQ(Names(entries), (std::vector<std::string>{"1.msg", "2.MSG", "3.msg", "4.msg", "6.msg"}));
  for (const FileInfo& entry : entries)
    EXPECT_EQ(entry.isLink, entry.name == "4.msg" || entry.name == "6.msg") << entry.name;
  // Index 3 is the link 4.msg and index 4 is 6.msg: the type fields describe the targets, and
  // isLink marks the link.
  EXPECT_TRUE(entries[3].isRegular);
  EXPECT_TRUE(entries[4].isDirectory);
}

TEST(FileSystem, DirectoriesRenamesAndRemoval) {
  ScratchDirForTests dir;
  // A trailing '/' is accepted.
  ASSERT_EQ(MakeDirectories(dir / "a/b/c/"), 0);
  EXPECT_TRUE(DirectoryExists(dir / "a/b/c"));
  EXPECT_EQ(MakeDirectories(dir / "A/B/c"), 0);  // exists under another spelling
  // Unlike MakeDirectories, a single MakeDirectory reports an existing directory as 80.
  EXPECT_EQ(MakeDirectory(dir / "a"), kOsFileExists);

  ASSERT_EQ(WriteWholeFile(dir / "a/b/c/file.txt", "x"), 0);
  // The source is found case-insensitively; the target keeps the spelling given.
  EXPECT_EQ(RenamePath(dir / "A/B/C/FILE.TXT", dir / "a/moved.txt"), 0);
  EXPECT_TRUE(PathExists(dir / "a/moved.txt"));
  // A rename to another spelling of the same name changes its case.
  EXPECT_EQ(RenamePath(dir / "a/moved.txt", dir / "a/MOVED.TXT"), 0);
  EXPECT_EQ(Names(ListDirectory(dir / "a/*.txt")), (std::vector<std::string>{"MOVED.TXT"}));

  EXPECT_EQ(RemoveDirectory(dir / "a"), kOsAccessDenied);  // not empty
  EXPECT_EQ(RemoveFile(dir / "a/moved.txt"), 0);
  // A second removal of the same file reports 2 (kOsFileNotFound).
  EXPECT_EQ(RemoveFile(dir / "a/moved.txt"), kOsFileNotFound);
  EXPECT_EQ(FileSize(dir / "a/moved.txt"), -1);
  EXPECT_EQ(FileModifyTime(dir / "a/moved.txt"), -1);
  EXPECT_EQ(RemoveDirectory(dir / "A/B/C"), 0);
  EXPECT_FALSE(DirectoryExists(dir / "a/b/c"));
}

TEST(FileSystem, ASecondNameForAFile) {
  ScratchDirForTests dir;
  ASSERT_EQ(WriteWholeFile(dir / "msgtxt.bbs", "alt"), 0);
  // The source is found through its upper-case spelling; equal inode numbers below prove a hard
  // link, not a copy.
  ASSERT_EQ(LinkPath(dir / "MSGTXT.BBS", dir / "msgtxt.bak"), 0);
  struct stat first, second;
  ASSERT_EQ(stat((dir / "msgtxt.bbs").c_str(), &first), 0);
  ASSERT_EQ(stat((dir / "msgtxt.bak").c_str(), &second), 0);
  EXPECT_EQ(first.st_ino, second.st_ino);
  // The target already exists under another spelling, so 80.
  EXPECT_EQ(LinkPath(dir / "msgtxt.bbs", dir / "MSGTXT.BAK"), kOsFileExists);
  // A missing source gives 2.
  EXPECT_EQ(LinkPath(dir / "gone.bbs", dir / "gone.bak"), kOsFileNotFound);
}

TEST(FileSystem, WritableDirectories) {
  ScratchDirForTests dir;
  ASSERT_EQ(MakeDirectory(dir / "share"), 0);
  ASSERT_EQ(WriteWholeFile(dir / "file", "x"), 0);
  // DirectoryWritable accepts another case and a trailing '/', and is false for a missing path and
  // for a regular file.
  EXPECT_TRUE(DirectoryWritable(dir / "share"));
  EXPECT_TRUE(DirectoryWritable(dir / "SHARE/"));
  EXPECT_FALSE(DirectoryWritable(dir / "absent"));
  EXPECT_FALSE(DirectoryWritable(dir / "file"));
  // Root writes anywhere the mount allows, whatever the mode says.
  ASSERT_EQ(chmod((dir / "share").c_str(), 0555), 0);
  EXPECT_EQ(DirectoryWritable(dir / "share"), geteuid() == 0);
  chmod((dir / "share").c_str(), 0755);
}

TEST(FileSystem, TouchSetsTheTimeOfAnExistingFileOnly) {
  ScratchDirForTests dir;
  ASSERT_EQ(WriteWholeFile(dir / "flag.flg", ""), 0);
  struct timespec old[2] = {{1000, 0}, {1000, 0}};
  // Sets the modification time back to 1000 seconds after 1970, so any touch now gives a later
  // time.
  ASSERT_EQ(utimensat(AT_FDCWD, (dir / "flag.flg").c_str(), old, 0), 0);
  ASSERT_EQ(FileModifyTime(dir / "flag.flg"), 1000);
  EXPECT_EQ(TouchFile(dir / "FLAG.FLG"), 0);
  EXPECT_GT(FileModifyTime(dir / "flag.flg"), 1000);
  // TouchFile does not create a missing file; it reports 2, and the next check confirms nothing
  // appeared.
  EXPECT_EQ(TouchFile(dir / "none.flg"), kOsFileNotFound);
  EXPECT_FALSE(PathExists(dir / "none.flg"));
}

TEST(FileSystem, WorkingDirectory) {
  ScratchDirForTests dir;
  std::string before = CurrentDirectory();
  ASSERT_FALSE(before.empty());
  ASSERT_EQ(MakeDirectory(dir / "work"), 0);
  ASSERT_EQ(ChangeDirectory(dir / "WORK"), 0);
  // The relative names here and in the listing resolve against the new working directory.
  ASSERT_EQ(WriteWholeFile("here.txt", "x"), 0);
  EXPECT_EQ(Names(ListDirectory("*.TXT")), (std::vector<std::string>{"here.txt"}));
  EXPECT_EQ(ChangeDirectory(before), 0);
  EXPECT_TRUE(PathExists(dir / "work/here.txt"));
  // A missing directory gives 2.
  EXPECT_EQ(ChangeDirectory(dir / "none"), kOsFileNotFound);
}

TEST(FileSystem, ReadAndWriteWholeFilesAndBlocks) {
  ScratchDirForTests dir;
  // The length 8 is given because the leading NUL would otherwise end the string: \x00, \x01,
  // \xff, then " text".
  std::string data("\x00\x01\xff text", 8);
  ASSERT_EQ(WriteWholeFile(dir / "bin.dat", data), 0);
  std::string back;
  ASSERT_EQ(ReadWholeFile(dir / "BIN.DAT", back), 0);
  EXPECT_EQ(back, data);
  EXPECT_EQ(ReadWholeFile(dir / "none.dat", back), kOsFileNotFound);

  File file;
  ASSERT_EQ(file.Open(dir / "bin.dat", OpenMode::kReadWrite), 0);
  // From offset 6, 2 of the 8 bytes are left, so a 10-byte Read returns 2 and leaves the position
  // at 8.
  ASSERT_EQ(file.Seek(6), 0);
  char buffer[10];
  size_t done = 99;
  ASSERT_EQ(file.Read(buffer, sizeof buffer, done), 0);
  EXPECT_EQ(done, 2u);  // short only at the end
  EXPECT_EQ(file.Position(), 8);
  // A regular file, read in one call: all of it, or as much as asked.
  for (const size_t asked : {sizeof buffer, size_t{5}}) {
    ASSERT_EQ(file.Seek(0), 0);
    ASSERT_EQ(file.ReadRegular(buffer, asked, done), 0);
    EXPECT_EQ(std::string(buffer, done), data.substr(0, asked)) << asked;
    // The same at an offset, the position left where it was.
    ASSERT_EQ(file.ReadRegularAt(2, buffer, asked, done), 0);
    EXPECT_EQ(std::string(buffer, done), data.substr(2, asked)) << asked;
    EXPECT_EQ(file.Position(), static_cast<int64_t>(asked == sizeof buffer ? data.size() : asked));
  }
  // Truncating to 3 and appending "ab" leaves 5 bytes.
  ASSERT_EQ(file.Truncate(3), 0);
  EXPECT_EQ(file.Size(), 3);
  ASSERT_EQ(file.SeekToEnd(), 0);
  ASSERT_EQ(file.Write("ab"), 0);
  EXPECT_EQ(file.Sync(), 0);
  EXPECT_EQ(file.Close(), 0);
  EXPECT_EQ(FileSize(dir / "bin.dat"), 5);
  // After Close, writes report 6 (kOsInvalidHandle).
  EXPECT_EQ(file.Write("x"), kOsInvalidHandle);

  File log;
  ASSERT_EQ(log.Open(dir / "TAVRIX.LOG", OpenMode::kAppend), 0);
  ASSERT_EQ(log.Write("one\n"), 0);
  // Opening the same object again with another spelling appends to the same file, so both lines
  // end up in one file.
  ASSERT_EQ(log.Open(dir / "tavrix.log", OpenMode::kAppend), 0);
  ASSERT_EQ(log.Write("two\n"), 0);
  log.Close();
  ASSERT_EQ(ReadWholeFile(dir / "TAVRIX.LOG", back), 0);
  EXPECT_EQ(back, "one\ntwo\n");
}

TEST(FileSystem, ReadingCanLeaveTheAccessTimeAlone) {
  ScratchDirForTests dir;
  const std::string name = dir / "1.msg";
  ASSERT_EQ(WriteWholeFile(name, "message"), 0);
  // An access time before the last change: reading updates it under every
  // access-time policy of the mount but "noatime".
  const timespec times[2] = {{1000000000, 0}, {0, UTIME_OMIT}};
  // UTIME_OMIT leaves the modification time alone. The access time of 1000000000 seconds lies
  // before the fresh write.
  ASSERT_EQ(utimensat(AT_FDCWD, name.c_str(), times, 0), 0);
  auto accessTime = [&] {
    struct stat st;
    EXPECT_EQ(stat(name.c_str(), &st), 0);
    return st.st_atim.tv_sec;
  };
  auto readWith = [&](OpenMode mode) {
    File file;
    ASSERT_EQ(file.Open(name, mode), 0);
    std::string content;
    ASSERT_EQ(file.ReadRest(content), 0);
    EXPECT_EQ(content, "message");
  };
  // kReadKeepAccessTime must leave the access time as set.
  readWith(OpenMode::kReadKeepAccessTime);
  EXPECT_EQ(accessTime(), 1000000000);
  readWith(OpenMode::kRead);
  // The plain read only tells whether the mount updates access times at all. If it does not, the
  // check above proved nothing, so the test is reported as skipped.
  if (accessTime() == 1000000000) GTEST_SKIP() << "the file system keeps no access times";
}

TEST(FileSystem, PasswordFilesArePrivate) {
  ScratchDirForTests dir;
  ASSERT_EQ(WriteWholeFile(dir / "txrlink.ini", "pw", kPrivateFileMode), 0);
  struct stat st;
  ASSERT_EQ(stat((dir / "txrlink.ini").c_str(), &st), 0);
  // Only the permission bits are compared; kPrivateFileMode gives owner read and write only.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// Spellings of one place give one canonical path; other places another.
TEST(FileSystem, CanonicalPathsOfOnePlaceAreEqual) {
  ScratchDirForTests dir;
  ASSERT_EQ(MakeDirectories(dir / "net/mail"), 0);
  // The link names the directory net, so link/mail is net/mail reached another way.
  ASSERT_EQ(symlink((dir / "net").c_str(), (dir / "link").c_str()), 0);
  const std::string place = CanonicalPath(dir / "net/mail");
  for (const std::string& spelling :
       {dir / "net/mail/", dir / "net//mail", dir / "net/./mail/", dir / "NET/Mail", dir / "net/mail/../mail",
        dir / "link/mail"})
    EXPECT_EQ(CanonicalPath(spelling), place) << spelling;
  // The parent, a sibling whose name only starts the same, and a child that does not exist must
  // each give a different path.
  for (const std::string& other : {dir / "net", dir / "net/mail2", dir / "net/mail/new"})
    EXPECT_NE(CanonicalPath(other), place) << other;
  // Paths that do not exist are still normalised: the doubled and trailing '/' are dropped.
  EXPECT_EQ(CanonicalPath(dir / "net/new//x/"), CanonicalPath(dir / "net/new/x"));
}

TEST(FileSystem, DiskSpaceAndHandleLimit) {
  ScratchDirForTests dir;
  EXPECT_GT(FreeDiskSpace(dir.Path()), 0);
  // A missing directory gives -1.
  EXPECT_EQ(FreeDiskSpace(dir / "no/such/dir"), -1);
  int64_t limit = FileHandleLimit();
  ASSERT_GT(limit, 0);
  // Raising by 0 returns the current limit. Raising by 5 never lowers it, though it can stay the
  // same at the hard limit.
  EXPECT_EQ(RaiseFileHandleLimit(0), limit);
  EXPECT_GE(RaiseFileHandleLimit(5), limit);
}

TEST(OsErrors, MapFromErrno) {
  struct Case {
    int err;
    int code;
  } cases[] = {{0, 0},        {ENOENT, 2},  {ENOTDIR, 3}, {EMFILE, 4},  {EACCES, 5},
               {EPERM, 5},    {EXDEV, 17},  {ENOSPC, 39}, {EEXIST, 80}, {EBADF, 6},
               {EINVAL, 87},  {ENOTEMPTY, 5}, {EIO, 31}};
  for (const Case& c : cases) EXPECT_EQ(OsErrorFromErrno(c.err), c.code) << c.err;
  EXPECT_EQ(ErrnoText(ENOENT), "No such file or directory");
}

}  // namespace
}  // namespace platform
