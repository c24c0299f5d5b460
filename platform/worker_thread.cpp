#include "platform/worker_thread.h"

#include <pthread.h>
#include <signal.h>

#include <system_error>

namespace platform {

void WorkerThread::Start(std::function<void()> job) {
  Wait();
  // The new thread inherits the mask in force while it is created.
  sigset_t all, previous;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &previous);
  running_.store(true, std::memory_order_release);
  try {
    thread_ = std::thread([this, job] {
      job();
      running_.store(false, std::memory_order_release);
    });
  } catch (const std::system_error&) {
    // No thread to be had: the job is done the slow way, but done.
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    job();
    running_.store(false, std::memory_order_release);
    return;
  }
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

void WorkerThread::Wait() {
  if (thread_.joinable()) thread_.join();
}

}  // namespace platform
