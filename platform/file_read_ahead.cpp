#include "platform/file_read_ahead.h"

#include <algorithm>
#include <utility>

#include "platform/os_error.h"

namespace platform {

FileReadAhead::FileReadAhead(const std::string& folder, std::vector<std::string> names, Handles handles,
                             size_t maxBytes, std::span<WorkerThread> readers, size_t window, Digest digest)
    : names_(std::move(names)),
      handles_(handles),
      maxBytes_(maxBytes),
      window_(std::max<size_t>(window, 1)),
      digest_(std::move(digest)),
      workers_(readers.first(std::min(readers.size(), kReaders))) {
  // A folder that cannot be opened leaves every file unread: the walk reads
  // them itself and meets the failure there.
  folder_.Open(folder);
  StartReader();
}

void FileReadAhead::StartReader() {
  if (started_ == workers_.size()) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ++running_;
  }
  workers_[started_++].Start([this] { Run(); });
}

FileReadAhead::~FileReadAhead() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  changed_.notify_all();
  for (WorkerThread& worker : workers_) worker.Wait();
}

void FileReadAhead::Run() {
  std::unique_lock<std::mutex> lock(mutex_);
  // Without a thread of its own the job runs here, where waiting for the
  // walk would never end: nothing is read ahead then.
  if (std::this_thread::get_id() != owner_) {
    std::string buffer(maxBytes_, '\0');
    for (;;) {
      if (!stop_ && slots_.size() >= window_) {
        // Woken once half the window is free: a wake-up per file would
        // cost the walk more than the reading saves it.
        ++readersWaiting_;
        changed_.wait(lock, [this] { return stop_ || slots_.size() <= window_ / 2; });
        --readersWaiting_;
      }
      const size_t next = taken_ + slots_.size();
      if (stop_ || next >= names_.size()) break;
      slots_.emplace_back();
      lock.unlock();
      Content content = Read(names_[next], buffer);
      lock.lock();
      // The walk may have passed over it meanwhile.
      if (next >= taken_) {
        Slot& slot = slots_[next - taken_];
        slot.content = std::move(content);
        slot.read = true;
        if (walkWaiting_ && ReadyRun() >= walkWants_) changed_.notify_all();
      }
    }
  }
  --running_;
  changed_.notify_all();
}

FileReadAhead::Content FileReadAhead::Read(const std::string& name, std::string& buffer) const {
  Content content;
  File& file = content.file;
  const bool keep = handles_ == Handles::kKeepForWriting &&
                    file.OpenIn(folder_, name, OpenMode::kReadWriteKeepAccessTime) == kOsOk;
  content.error = keep ? kOsOk : file.OpenIn(folder_, name, OpenMode::kReadKeepAccessTime);
  size_t done = 0;
  if (content.error == kOsOk) content.error = file.ReadRegular(buffer.data(), buffer.size(), done);
  if (content.error != kOsOk || !keep) file.Close();
  content.bytes.assign(buffer, 0, content.error == kOsOk ? done : 0);
  if (digest_ && content.error == kOsOk) content.digest = digest_(content.bytes);
  return content;
}

size_t FileReadAhead::ReadyRun() const {
  size_t run = 0;
  while (run < slots_.size() && slots_[run].read) ++run;
  return run;
}

bool FileReadAhead::Take(std::string_view name, Content& content) {
  std::unique_lock<std::mutex> lock(mutex_);
  const size_t end = std::min(names_.size(), taken_ + window_);
  size_t at = taken_;
  while (at < end && names_[at] != name) ++at;
  if (at == end) return false;
  for (; taken_ < at; ++taken_)
    if (!slots_.empty()) slots_.pop_front();
  auto ready = [this] { return !slots_.empty() && slots_.front().read; };
  if (!ready()) {
    if (readersWaiting_ > 0) changed_.notify_all();
    // The walk gets through read files faster than the threads read them:
    // woken for each file, it would sleep again at the next one, and each
    // wake-up costs more than the file's reading. It sleeps until a run of
    // files is read instead (or the last ones are).
    walkWants_ = std::min({kWakeRun, window_, names_.size() - taken_});
    walkWaiting_ = true;
    // Once every thread has ended, what they took up is read, and a file
    // nobody took up stays unread.
    auto readOrEnded = [&] { return ReadyRun() >= walkWants_ || running_ == 0; };
    if (!changed_.wait_for(lock, kDiskWait, readOrEnded) && started_ < workers_.size()) {
      // Started unlocked: a thread that cannot be started runs its job here.
      lock.unlock();
      StartReader();
      lock.lock();
    }
    changed_.wait(lock, readOrEnded);
    walkWaiting_ = false;
  }
  if (!ready()) return false;
  content = std::move(slots_.front().content);
  slots_.pop_front();
  ++taken_;
  if (readersWaiting_ > 0 && slots_.size() <= window_ / 2) changed_.notify_all();
  return true;
}

}  // namespace platform
