#pragma once
// Small files of one folder read ahead on threads of their own, in the
// order a walk will ask for them: opening and reading each file cost system
// calls, which then overlap with the walk's own work on the files before. One thread reads; a second joins once the walk waited long
// for a file, which means the reading waits on the disk: two reads are then
// under way at once. Files in the system's cache are read by one nearly as
// fast as the walk takes them, and two threads cost more processor time
// between them (they wait for each other in the kernel). At most `window`
// files wait read; what the walk passes over is dropped. The threads never
// outlive the object.
//
// A walk that writes into the files it read (a scan marking what it sent)
// can have them opened for writing too and take their handles along: that
// spares it opening each file again, and its writes reach the file it read
// even when another one has taken that name since. What the walk would
// work out of each file's bytes anyway (a digest) can be worked out on the
// reading thread as well.
//
// The threads are the caller's, kept between walks (a scan walks one folder
// after the other): a thread started anew for each folder would cost more
// than reading its first files.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/file.h"
#include "platform/folder_handle.h"
#include "platform/worker_thread.h"

namespace platform {

class FileReadAhead {
 public:
  enum class Handles {
    kClose,            // each file is closed once read
    // Each file is opened for reading and writing and handed on open; one
    // that may not be written is read as by kClose.
    kKeepForWriting,
  };
  struct Content {
    int error = 0;       // of opening or reading; 0: bytes is what the file held
    std::string bytes;   // at most maxBytes of them
    File file;           // open by kKeepForWriting: the handle it was read through
    size_t digest = 0;   // of bytes, when there is a digest and no error
  };
  using Digest = std::function<size_t(std::string_view bytes)>;
  // Files waiting read at most, by default.
  static constexpr size_t kDefaultWindow = 64;

  // How many threads read ahead at most.
  static constexpr size_t kReaders = 2;

  // Reads the files of `folder` named in `names` in their order (their
  // access times kept where allowed), up to maxBytes of each, on the
  // threads of readers (kReaders of them are used at most; the object
  // waits for them before it goes), and gives the digest of what each
  // held, when there is one (called on the reading threads, at once).
  FileReadAhead(const std::string& folder, std::vector<std::string> names, Handles handles, size_t maxBytes,
                std::span<WorkerThread> readers, size_t window = kDefaultWindow, Digest digest = {});
  ~FileReadAhead();
  FileReadAhead(const FileReadAhead&) = delete;
  FileReadAhead& operator=(const FileReadAhead&) = delete;

  size_t MaxBytes() const { return maxBytes_; }
  // What was read of file `name` into `content`, waiting for it if need be,
  // when it is among the next `window` files of the order (those before it
  // are dropped); false otherwise, and when no thread could read ahead.
  bool Take(std::string_view name, Content& content);

 private:
  // A file of the window: taken up by a thread, then read.
  struct Slot {
    bool read = false;
    Content content;
  };
  void Run();  // on each thread
  // Opens and reads file `name` as the handles say.
  Content Read(const std::string& name, std::string& buffer) const;
  // How many files from the walk's next one on are read; under mutex_.
  size_t ReadyRun() const;

  // The run of read files a waiting walk is woken for.
  static constexpr size_t kWakeRun = 16;
  // A wait of the walk this long is one for the disk.
  static constexpr std::chrono::microseconds kDiskWait{4000};
  // Starts the next reading thread, if there is one left.
  void StartReader();

  FolderHandle folder_;
  const std::vector<std::string> names_;
  const Handles handles_;
  const size_t maxBytes_;
  const size_t window_;
  const Digest digest_;
  const std::thread::id owner_ = std::this_thread::get_id();
  std::mutex mutex_;
  std::condition_variable changed_;
  // Guarded by mutex_: slots_ holds the files from names_[taken_] on.
  std::deque<Slot> slots_;
  size_t taken_ = 0;
  bool stop_ = false;
  size_t running_ = 0;         // threads still reading
  size_t readersWaiting_ = 0;  // for room in the window
  bool walkWaiting_ = false;   // Take, for a file
  size_t walkWants_ = 0;       // the run of read files it waits for
  size_t started_ = 0;  // reading threads started; by the walk's thread only
  const std::span<WorkerThread> workers_;
};

}  // namespace platform
