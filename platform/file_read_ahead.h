#pragma once
// Small files read ahead on threads of their own, in the order a walk will
// ask for them: opening, reading and closing cost three system calls per
// file, which then overlap with the walk's own work on the files before.
// Two threads share the reading, since one alone takes longer per file than
// a walk that only parses and passes the files on. At most `window` files
// wait read; what the walk passes over is dropped. The threads never
// outlive the object.
#include <array>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/file.h"
#include "platform/worker_thread.h"

namespace platform {

class FileReadAhead {
 public:
  struct Content {
    int error = 0;       // of opening or reading; 0: bytes is what the file held
    std::string bytes;   // at most maxBytes of them
  };

  // Reads `paths` in their order, each opened with `mode`, up to maxBytes
  // of each.
  FileReadAhead(std::vector<std::string> paths, OpenMode mode, size_t maxBytes, size_t window = 64);
  ~FileReadAhead();
  FileReadAhead(const FileReadAhead&) = delete;
  FileReadAhead& operator=(const FileReadAhead&) = delete;

  size_t MaxBytes() const { return maxBytes_; }
  // What was read of `path` into `content`, waiting for it if need be, when
  // it is among the next `window` files of the order (those before it are
  // dropped); false otherwise, and when no thread could read ahead.
  bool Take(const std::string& path, Content& content);

 private:
  // A file of the window: taken up by a thread, then read.
  struct Slot {
    bool read = false;
    Content content;
  };
  void Run();  // on each thread
  // How many files from the walk's next one on are read; under mutex_.
  size_t ReadyRun() const;

  // The run of read files a waiting walk is woken for.
  static constexpr size_t kWakeRun = 16;

  const std::vector<std::string> paths_;
  const OpenMode mode_;
  const size_t maxBytes_;
  const size_t window_;
  const std::thread::id owner_ = std::this_thread::get_id();
  std::mutex mutex_;
  std::condition_variable changed_;
  // Guarded by mutex_: slots_ holds the files from paths_[taken_] on.
  std::deque<Slot> slots_;
  size_t taken_ = 0;
  bool stop_ = false;
  size_t running_ = 0;         // threads still reading
  size_t readersWaiting_ = 0;  // for room in the window
  bool walkWaiting_ = false;   // Take, for a file
  size_t walkWants_ = 0;       // the run of read files it waits for
  // Last, so they are joined before anything the threads use goes.
  std::array<WorkerThread, 2> workers_;
};

}  // namespace platform
