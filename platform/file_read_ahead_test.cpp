#include "platform/file_read_ahead.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/file_system.h"
#include "platform/os_error.h"
#include "platform/scratch_dir_for_tests.h"

namespace platform {
namespace {

using Handles = FileReadAhead::Handles;
using Readers = std::array<WorkerThread, FileReadAhead::kReaders>;

// Files 1.msg .. count.msg in dir, each holding text and its number; their names.
std::vector<std::string> PutNumbered(const ScratchDirForTests& dir, int count, const std::string& text) {
  std::vector<std::string> names;
  for (int n = 1; n <= count; ++n) {
    names.push_back(std::to_string(n) + ".msg");
    EXPECT_EQ(WriteWholeFile(dir / names.back(), text + std::to_string(n)), 0);
  }
  return names;
}

TEST(FileReadAhead, GivesTheFilesInTheWalksOrderAndDropsWhatItPassesOver) {
  ScratchDirForTests dir;
  const std::vector<std::string> names = PutNumbered(dir, 6, "message ");
  ASSERT_EQ(RemoveFile(dir / "5.msg"), kOsOk);
  Readers readers;
  FileReadAhead ahead(dir.Path(), names, Handles::kClose, 9, readers, 3);
  auto bytes = [&](int n) {
    FileReadAhead::Content content;
    return ahead.Take(names[n - 1], content) && content.error == kOsOk ? content.bytes : std::string("none");
  };
  FileReadAhead::Content content;
  EXPECT_EQ(bytes(1), "message 1");
  EXPECT_EQ(bytes(3), "message 3") << "2 is passed over";
  EXPECT_EQ(bytes(2), "none") << "behind the walk";
  EXPECT_FALSE(ahead.Take("7.msg", content)) << "not in the walk";
  EXPECT_EQ(bytes(4), "message 4");
  ASSERT_TRUE(ahead.Take(names[4], content));
  EXPECT_EQ(content.error, kOsFileNotFound);
  EXPECT_EQ(bytes(6), "message 6");
}

// The digest is worked out on the reading thread, of the bytes the walk
// gets, and only of a file that was read.
TEST(FileReadAhead, GivesTheDigestOfWhatItReadWorkedOutOnTheReadingThread) {
  ScratchDirForTests dir;
  const std::vector<std::string> names = PutNumbered(dir, 4, "digest of ");
  ASSERT_EQ(RemoveFile(dir / "3.msg"), kOsOk);
  const std::thread::id walk = std::this_thread::get_id();
  std::atomic<int> onTheWalksThread{0};
  Readers readers;
  FileReadAhead ahead(dir.Path(), names, Handles::kClose, 8, readers, 4, [&](std::string_view bytes) {
    if (std::this_thread::get_id() == walk) ++onTheWalksThread;
    return bytes.size() * 1000 + static_cast<size_t>(bytes.back());
  });
  for (const std::string& name : names) {
    FileReadAhead::Content content;
    ASSERT_TRUE(ahead.Take(name, content)) << name;
    if (name == "3.msg") {
      EXPECT_EQ(content.error, kOsFileNotFound);
      EXPECT_EQ(content.digest, 0u);
      continue;
    }
    EXPECT_EQ(content.bytes, "digest o") << name;
    EXPECT_EQ(content.digest, 8 * 1000 + size_t{'o'}) << name;
  }
  EXPECT_EQ(onTheWalksThread, 0);
}

// Walks of one folder after the other read on the threads handed in, which
// stay from one walk to the next rather than being started anew for each:
// however many walks, the files are read on at most two threads.
TEST(FileReadAhead, WalksOneAfterTheOtherReadOnTheThreadsHandedIn) {
  ScratchDirForTests dir;
  const std::vector<std::string> names = PutNumbered(dir, 3, "message ");
  Readers readers;
  std::mutex mutex;
  std::set<pid_t> readersSeen;
  for (int walk = 0; walk < 4; ++walk) {
    FileReadAhead ahead(dir.Path(), names, Handles::kClose, 64, readers, 4, [&](std::string_view) {
      std::lock_guard<std::mutex> lock(mutex);
      readersSeen.insert(gettid());
      return size_t{0};
    });
    for (const std::string& name : names) {
      FileReadAhead::Content content;
      EXPECT_TRUE(ahead.Take(name, content)) << name;
    }
  }
  std::lock_guard<std::mutex> lock(mutex);
  EXPECT_FALSE(readersSeen.empty());
  EXPECT_LE(readersSeen.size(), FileReadAhead::kReaders) << "a thread started for a walk";
  EXPECT_FALSE(readersSeen.contains(gettid())) << "read on threads of their own";
}

TEST(FileReadAhead, ReadsNoMoreOfAFileThanAskedAndLooksOnlyAsFarAsItsWindow) {
  ScratchDirForTests dir;
  const std::vector<std::string> names = PutNumbered(dir, 4, "a longer message ");
  Readers readers;
  FileReadAhead ahead(dir.Path(), names, Handles::kClose, 8, readers, 2);
  FileReadAhead::Content content;
  ASSERT_TRUE(ahead.Take(names[0], content));
  EXPECT_EQ(content.bytes, "a longer");
  EXPECT_FALSE(content.file.IsOpen());
  EXPECT_FALSE(ahead.Take(names[3], content)) << "beyond the window of two";
  ASSERT_TRUE(ahead.Take(names[1], content));
  EXPECT_EQ(content.bytes, "a longer");
}

TEST(FileReadAhead, AWalkOverMoreFilesThanItWaitsForAtOnceGetsEveryOne) {
  ScratchDirForTests dir;
  const std::vector<std::string> names = PutNumbered(dir, 75, "message ");
  for (size_t window : {1, 5, 64}) {
    Readers readers;
    FileReadAhead ahead(dir.Path(), names, Handles::kClose, 64, readers, window);
    for (size_t n = 0; n < names.size(); ++n) {
      FileReadAhead::Content content;
      ASSERT_TRUE(ahead.Take(names[n], content)) << n << " of window " << window;
      EXPECT_EQ(content.bytes, "message " + std::to_string(n + 1));
    }
  }
}

// A file whose reading hangs (a pipe nobody writes to, as a file on a slow
// disk) keeps the one reading thread; the walk waits long for the next one
// and a second thread reads it.
TEST(FileReadAhead, ASecondThreadReadsOnWhenTheFirstWaitsLong) {
  ScratchDirForTests dir;
  std::vector<std::string> names = PutNumbered(dir, 3, "message ");
  ASSERT_EQ(mkfifo((dir / "0.msg").c_str(), 0600), 0);
  names.insert(names.begin(), "0.msg");
  std::atomic<bool> taken{false};
  std::atomic<bool> ended{false};
  std::atomic<bool> unblockedByTimeout{false};
  // Without a second thread the walk would wait for the pipe for ever: it is
  // opened for writing once the walk has its file, or after a minute, and
  // again until the reading has ended (its thread may come to the pipe
  // late), so the first thread's read ends.
  std::thread writer([&] {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!taken && std::chrono::steady_clock::now() < giveUp)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    unblockedByTimeout = !taken;
    while (!ended) {
      // Not blocking while nobody reads the pipe.
      const int fd = open((dir / "0.msg").c_str(), O_WRONLY | O_NONBLOCK);
      if (fd >= 0) close(fd);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  });
  {
    Readers readers;
    FileReadAhead ahead(dir.Path(), names, Handles::kClose, 64, readers, 8);
    // Time for the thread to take up the pipe, else the walk passes it over
    // before anyone reads it.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    FileReadAhead::Content content;
    const bool got = ahead.Take(names[1], content);
    taken = true;
    EXPECT_TRUE(got);
    EXPECT_EQ(content.bytes, "message 1");
  }
  ended = true;
  writer.join();
  EXPECT_FALSE(unblockedByTimeout);
}

// A kept handle writes into the file that was read, even when another file
// took its name since; a file that may not be written is still read.
TEST(FileReadAhead, KeptHandlesWriteIntoTheFileThatWasRead) {
  ScratchDirForTests dir;
  const std::vector<std::string> names = PutNumbered(dir, 3, "message ");
  ASSERT_EQ(chmod((dir / "2.msg").c_str(), 0444), 0);
  Readers readers;
  FileReadAhead ahead(dir.Path(), names, Handles::kKeepForWriting, 64, readers);
  FileReadAhead::Content first, second, third;
  ASSERT_TRUE(ahead.Take(names[0], first));
  ASSERT_TRUE(ahead.Take(names[1], second));
  ASSERT_TRUE(ahead.Take(names[2], third));
  EXPECT_EQ(second.bytes, "message 2");
  // Root may write any file.
  EXPECT_EQ(second.file.IsOpen(), geteuid() == 0) << "read-only for its reader";
  ASSERT_TRUE(first.file.IsOpen());
  EXPECT_EQ(first.file.Path(), dir / "1.msg");

  ASSERT_EQ(rename((dir / "1.msg").c_str(), (dir / "moved.msg").c_str()), 0);
  ASSERT_EQ(WriteWholeFile(dir / "1.msg", "another file"), 0);
  ASSERT_EQ(first.file.WriteAt(0, "M", 1), kOsOk);
  ASSERT_EQ(third.file.WriteAt(8, "#", 1), kOsOk);
  std::string bytes;
  ASSERT_EQ(ReadWholeFile(dir / "moved.msg", bytes), kOsOk);
  EXPECT_EQ(bytes, "Message 1");
  ASSERT_EQ(ReadWholeFile(dir / "1.msg", bytes), kOsOk);
  EXPECT_EQ(bytes, "another file");
  ASSERT_EQ(ReadWholeFile(dir / "3.msg", bytes), kOsOk);
  EXPECT_EQ(bytes, "message #");
}

}  // namespace
}  // namespace platform
