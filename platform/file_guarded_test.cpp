// File::OpenGuarded and File::OpenIn in a folder other users may write:
// what another user put there (a symbolic link, a hard link, a FIFO, a file
// of theirs) takes no read or write to a file of their choosing.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "platform/file.h"
#include "platform/file_system.h"
#include "platform/folder_handle.h"
#include "platform/foreign_write.h"
#include "platform/os_error.h"
#include "platform/scratch_dir_for_tests.h"

namespace platform {
namespace {

// A user that exists nowhere but in the owner fields set here.
constexpr unsigned kOther = 4242;

class FileGuarded : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(MakeDirectory(shared_), 0);
    ASSERT_EQ(chmod(shared_.c_str(), 01777), 0);
    ASSERT_EQ(WriteWholeFile(secret_, "root only\n"), 0);
    ASSERT_EQ(chmod(secret_.c_str(), 0600), 0);
  }
  std::string Read(const std::string& path) {
    std::string text;
    EXPECT_EQ(ReadWholeFile(path, text), kOsOk) << path;
    return text;
  }

  ScratchDirForTests dir_;
  const std::string shared_ = dir_ / "shared";
  const std::string secret_ = dir_ / "secret";
  const std::string chosen_ = dir_ / "chosen";
};

// Links put in the folder: to a file of root's, to one not there yet, a hard
// link and a FIFO. No mode reads or writes through them; the refusal is
// kOsAccessDenied, and PlantedFileAt says what lies there.
TEST_F(FileGuarded, NothingIsReadOrWrittenThroughWhatOthersPutInASharedFolder) {
  const std::string link = shared_ + "/flag";
  const std::string dangling = shared_ + "/dangling";
  const std::string hard = shared_ + "/hard";
  const std::string fifo = shared_ + "/fifo";
  ASSERT_EQ(symlink(secret_.c_str(), link.c_str()), 0);
  ASSERT_EQ(symlink(chosen_.c_str(), dangling.c_str()), 0);
  ASSERT_EQ(::link(secret_.c_str(), hard.c_str()), 0);
  ASSERT_EQ(mkfifo(fifo.c_str(), 0666), 0);
  struct Case {
    std::string path;
    PlantedFile::Kind kind;
  };
  const Case planted[] = {{link, PlantedFile::Kind::Link},
                          {dangling, PlantedFile::Kind::Link},
                          {hard, PlantedFile::Kind::SeveralNames},
                          {fifo, PlantedFile::Kind::NotRegular}};
  for (const Case& c : planted) {
    for (OpenMode mode : {OpenMode::kRead, OpenMode::kReadWrite, OpenMode::kOpenOrCreate,
                          OpenMode::kCreateTruncate, OpenMode::kAppend}) {
      SCOPED_TRACE(c.path + " mode " + std::to_string(static_cast<int>(mode)));
      File file;
      EXPECT_EQ(file.OpenGuarded(c.path, mode), kOsAccessDenied);
      EXPECT_FALSE(file.IsOpen());
    }
    EXPECT_EQ(PlantedFileAt(c.path, false).kind, c.kind);
    File file;
    EXPECT_EQ(file.OpenGuarded(c.path, OpenMode::kCreateNew), kOsFileExists);
  }
  EXPECT_EQ(PlantedFileAt(link, false).target, secret_);
  EXPECT_EQ(WriteWholeFileGuarded(link, "theirs"), kOsAccessDenied);
  EXPECT_EQ(TouchFileGuarded(link), kOsAccessDenied);
  EXPECT_EQ(Read(secret_), "root only\n");
  EXPECT_FALSE(PathExists(chosen_));

  // Listed and opened by name in the folder, as a scan reads messages.
  FolderHandle folder;
  ASSERT_EQ(folder.Open(shared_), kOsOk);
  EXPECT_TRUE(folder.OthersMayWrite());
  File file;
  EXPECT_EQ(file.OpenIn(folder, "flag", OpenMode::kReadWrite), kOsAccessDenied);
  EXPECT_EQ(file.OpenIn(folder, "hard", OpenMode::kRead), kOsAccessDenied);
}

// The run's own files there are written as ever: created, appended to,
// emptied; a file of another user is read and written in place (a message
// a mailbox program wrote), but not taken by a mode that creates.
TEST_F(FileGuarded, OwnFilesAreWrittenAndOthersFilesOnlyInPlace) {
  const std::string own = shared_ + "/own";
  EXPECT_EQ(WriteWholeFileGuarded(own, "one\n"), kOsOk);
  File file;
  ASSERT_EQ(file.OpenGuarded(own, OpenMode::kAppend), kOsOk);
  EXPECT_EQ(file.Write("two\n"), kOsOk);
  file.Close();
  EXPECT_EQ(Read(own), "one\ntwo\n");
  EXPECT_EQ(WriteWholeFileGuarded(own, "three\n"), kOsOk);
  EXPECT_EQ(Read(own), "three\n");
  EXPECT_EQ(TouchFileGuarded(own), kOsOk);
  EXPECT_EQ(PlantedFileAt(own, true).kind, PlantedFile::Kind::None);

  if (geteuid() != 0) GTEST_SKIP() << "a file of another user needs a run as root";
  const std::string theirs = shared_ + "/theirs";
  ASSERT_EQ(WriteWholeFile(theirs, "message"), kOsOk);
  ASSERT_EQ(chown(theirs.c_str(), kOther, kOther), 0);
  ASSERT_EQ(file.OpenGuarded(theirs, OpenMode::kReadWrite), kOsOk);
  EXPECT_EQ(file.WriteAt(0, "M", 1), kOsOk);
  file.Close();
  EXPECT_EQ(Read(theirs), "Message");
  for (OpenMode mode : {OpenMode::kOpenOrCreate, OpenMode::kCreateTruncate, OpenMode::kAppend}) {
    EXPECT_EQ(file.OpenGuarded(theirs, mode), kOsAccessDenied);
  }
  EXPECT_EQ(Read(theirs), "Message");
  EXPECT_EQ(PlantedFileAt(theirs, true).kind, PlantedFile::Kind::OtherOwner);
  EXPECT_EQ(PlantedFileAt(theirs, true).owner, kOther);
}

// In a folder no one else may write a link is the sysop's own and is
// followed, as by Open.
TEST_F(FileGuarded, InAFolderNoOneElseMayWriteLinksAreFollowed) {
  ASSERT_EQ(chmod(shared_.c_str(), 0755), 0);
  const std::string link = shared_ + "/import.log";
  ASSERT_EQ(symlink(secret_.c_str(), link.c_str()), 0);
  EXPECT_EQ(WriteWholeFileGuarded(link, "ECHO\n"), kOsOk);
  EXPECT_EQ(Read(secret_), "ECHO\n");
  FolderHandle folder;
  ASSERT_EQ(folder.Open(shared_), kOsOk);
  EXPECT_FALSE(folder.OthersMayWrite());
}

}  // namespace
}  // namespace platform
