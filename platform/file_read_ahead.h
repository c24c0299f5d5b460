#pragma once
// Small files read ahead on a thread of their own, in the order a walk will
// ask for them: opening, reading and closing cost three system calls per
// file, which then overlap with the walk's own work on the files before.
// At most `window` files wait read; what the walk passes over is dropped.
// The thread never outlives the object.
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
  void Run();  // on the thread

  const std::vector<std::string> paths_;
  const OpenMode mode_;
  const size_t maxBytes_;
  const size_t window_;
  const std::thread::id owner_ = std::this_thread::get_id();
  std::mutex mutex_;
  std::condition_variable changed_;
  // Guarded by mutex_: read_ holds the files from paths_[taken_] on.
  std::deque<Content> read_;
  size_t taken_ = 0;
  bool stop_ = false;
  bool ended_ = false;
  bool readerWaiting_ = false;  // the thread, for room in the window
  bool walkWaiting_ = false;    // Take, for a file
  // Last, so it is joined before anything the thread uses goes.
  WorkerThread worker_;
};

}  // namespace platform
