#include "platform/worker_thread.h"

#include <pthread.h>
#include <signal.h>

#include <system_error>
#include <utility>

namespace platform {

WorkerThread::~WorkerThread() {
  if (!thread_.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ending_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

void WorkerThread::Start(std::function<void()> job) {
  Wait();
  running_.store(true, std::memory_order_release);
  if (!thread_.joinable()) {
    // The new thread inherits the mask in force while it is created.
    sigset_t all, previous;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &previous);
    try {
      thread_ = std::thread([this] { Serve(); });
    } catch (const std::system_error&) {
      // No thread to be had: the job is done the slow way, but done.
      pthread_sigmask(SIG_SETMASK, &previous, nullptr);
      job();
      running_.store(false, std::memory_order_release);
      return;
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    job_ = std::move(job);
  }
  changed_.notify_all();
}

void WorkerThread::Wait() {
  if (!Running()) return;
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [this] { return !Running(); });
}

void WorkerThread::Serve() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return job_ || ending_; });
    if (!job_) return;
    std::function<void()> job = std::move(job_);
    job_ = nullptr;
    lock.unlock();
    job();
    // The job's captures go before its end is told: the owner may free
    // what they refer to as soon as Wait returns.
    job = nullptr;
    lock.lock();
    running_.store(false, std::memory_order_release);
    changed_.notify_all();
  }
}

}  // namespace platform
