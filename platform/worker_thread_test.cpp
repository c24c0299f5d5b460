/*
 * Tests WorkerThread: a job runs on another thread with SIGINT and SIGTERM blocked there, while
 * the caller's mask stays as it was. One thread serves job after job, and Running tells whether a
 * job is in progress. Jobs run in the order started, and the destructor lets the last one finish.
 */
#include "platform/worker_thread.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <vector>

namespace platform {
namespace {

struct Seen {
  std::thread::id thread;
  bool intBlocked = false;
  bool termBlocked = false;
};

// With a null new set, pthread_sigmask only reads the calling thread's mask into mask.
Seen Look() {
  Seen seen;
  seen.thread = std::this_thread::get_id();
  sigset_t mask;
  pthread_sigmask(SIG_SETMASK, nullptr, &mask);
  seen.intBlocked = sigismember(&mask, SIGINT) == 1;
  seen.termBlocked = sigismember(&mask, SIGTERM) == 1;
  return seen;
}

TEST(WorkerThread, RunsTheJobElsewhereWithSignalsBlockedThereOnly) {
  Seen seen;
  WorkerThread worker;
  worker.Start([&seen] { seen = Look(); });
  worker.Wait();
  EXPECT_NE(seen.thread, std::this_thread::get_id());
  EXPECT_TRUE(seen.intBlocked);
  EXPECT_TRUE(seen.termBlocked);
  const Seen here = Look();
  EXPECT_FALSE(here.intBlocked) << "the caller's mask is left as it was";
  EXPECT_FALSE(here.termBlocked);
}

// Starting a thread costs far more than handing one a job.
TEST(WorkerThread, KeepsItsThreadFromOneJobToTheNext) {
  pid_t first = 0, second = 0;
  WorkerThread worker;
  // gettid gives the kernel thread id. Equal ids for both jobs prove one thread served them, and a
  // different id from the test's own shows it is not this thread.
  worker.Start([&first] { first = gettid(); });
  worker.Wait();
  worker.Start([&second] { second = gettid(); });
  worker.Wait();
  EXPECT_NE(first, gettid());
  EXPECT_EQ(second, first);
}

TEST(WorkerThread, TellsWhetherTheJobStillRuns) {
  std::atomic<bool> release{false};
  WorkerThread worker;
  EXPECT_FALSE(worker.Running());
  worker.Start([&release] {
    while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  });
  // Running is already true when Start returns, and stays so while the job spins until release is
  // set.
  EXPECT_TRUE(worker.Running());
  release = true;
  worker.Wait();
  EXPECT_FALSE(worker.Running());
}

// A job started while one runs begins after it; the destructor waits for the last.
TEST(WorkerThread, JobsRunOneAfterTheOtherAndNoneOutlivesTheOwner) {
  std::vector<int> order;
  std::atomic<bool> lastDone{false};
  {
    WorkerThread worker;
    worker.Start([&order] {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      order.push_back(1);
    });
    // This Start first waits for the running job. So 1 is pushed before 2, although the second job
    // sleeps less.
    worker.Start([&order, &lastDone] {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      order.push_back(2);
      lastDone = true;
    });
  }
  // Leaving the block destroys worker and sets ending_. Serve still runs a job handed over before
  // it stops, and the join waits for that, so lastDone is true.
  EXPECT_TRUE(lastDone);
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

}  // namespace
}  // namespace platform
