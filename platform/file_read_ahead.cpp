#include "platform/file_read_ahead.h"

#include <algorithm>
#include <utility>

#include "platform/os_error.h"

namespace platform {

FileReadAhead::FileReadAhead(std::vector<std::string> paths, OpenMode mode, size_t maxBytes, size_t window)
    : paths_(std::move(paths)), mode_(mode), maxBytes_(maxBytes), window_(std::max<size_t>(window, 1)) {
  worker_.Start([this] { Run(); });
}

FileReadAhead::~FileReadAhead() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  changed_.notify_all();
  worker_.Wait();
}

void FileReadAhead::Run() {
  std::unique_lock<std::mutex> lock(mutex_);
  // Without a thread of its own the job runs here, where waiting for the
  // walk would never end: nothing is read ahead then.
  if (std::this_thread::get_id() != owner_) {
    std::string buffer(maxBytes_, '\0');
    for (;;) {
      if (!stop_ && read_.size() >= window_) {
        // Woken once half the window is free: a wake-up per file would
        // cost the walk more than the reading saves it.
        readerWaiting_ = true;
        changed_.wait(lock, [this] { return stop_ || read_.size() <= window_ / 2; });
        readerWaiting_ = false;
      }
      const size_t next = taken_ + read_.size();
      if (stop_ || next >= paths_.size()) break;
      lock.unlock();
      Content content;
      File file;
      content.error = file.Open(paths_[next], mode_);
      size_t done = 0;
      if (content.error == kOsOk) content.error = file.ReadRegular(buffer.data(), buffer.size(), done);
      file.Close();
      content.bytes.assign(buffer, 0, content.error == kOsOk ? done : 0);
      lock.lock();
      // The walk may have passed over it meanwhile.
      if (taken_ + read_.size() == next) read_.push_back(std::move(content));
      if (walkWaiting_) changed_.notify_all();
    }
  }
  ended_ = true;
  changed_.notify_all();
}

bool FileReadAhead::Take(const std::string& path, Content& content) {
  std::unique_lock<std::mutex> lock(mutex_);
  const size_t end = std::min(paths_.size(), taken_ + window_);
  size_t at = taken_;
  while (at < end && paths_[at] != path) ++at;
  if (at == end) return false;
  for (; taken_ < at; ++taken_)
    if (!read_.empty()) read_.pop_front();
  if (read_.empty() && !ended_) {
    if (readerWaiting_) changed_.notify_all();
    walkWaiting_ = true;
    changed_.wait(lock, [this] { return !read_.empty() || ended_; });
    walkWaiting_ = false;
  }
  if (read_.empty()) return false;
  content = std::move(read_.front());
  read_.pop_front();
  ++taken_;
  if (readerWaiting_ && read_.size() <= window_ / 2) changed_.notify_all();
  return true;
}

}  // namespace platform
