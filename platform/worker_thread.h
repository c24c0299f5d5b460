#pragma once
// One job at a time on a thread of its own, for slow waits on the disk that
// the program need not sit through. Every signal is blocked on that thread,
// so SIGINT and SIGTERM keep reaching the main thread, whose abort flag they
// set. The thread never outlives its owner: Wait joins it, and so does the
// destructor.
#include <atomic>
#include <functional>
#include <thread>

namespace platform {

class WorkerThread {
 public:
  WorkerThread() = default;
  ~WorkerThread() { Wait(); }
  WorkerThread(const WorkerThread&) = delete;
  WorkerThread& operator=(const WorkerThread&) = delete;

  // Runs job on the thread; a job still running is waited for first. When
  // no thread can be started, the job runs here before Start returns.
  void Start(std::function<void()> job);
  // Returns once the job started last has ended.
  void Wait();
  // Whether the job started last is still running.
  bool Running() const { return running_.load(std::memory_order_acquire); }

 private:
  std::thread thread_;
  std::atomic<bool> running_{false};
};

}  // namespace platform
