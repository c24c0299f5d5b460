#pragma once
// One job at a time on a thread of its own, for slow waits on the disk that
// the program need not sit through. The thread is started with the first
// job and kept for the next ones: starting a thread costs far more than
// handing it a job. Every signal is blocked on that thread, so SIGINT and
// SIGTERM keep reaching the main thread, whose abort flag they set. The
// thread never outlives its owner: the destructor waits for the job and
// ends it.
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace platform {

class WorkerThread {
 public:
  WorkerThread() = default;
  ~WorkerThread();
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
  // On the thread: runs each job handed over until the owner goes.
  void Serve();

  std::mutex mutex_;
  std::condition_variable changed_;
  // Guarded by mutex_: the job handed over and not yet taken up.
  std::function<void()> job_;
  bool ending_ = false;
  std::atomic<bool> running_{false};
  std::thread thread_;
};

}  // namespace platform
