/*
 * Checks that RunInParts visits each item exactly once in non-empty ranges of the expected number,
 * and that its parts run at the same time with the first on the calling thread.
 */
#include "platform/parts_on_threads.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>
#include <utility>
#include <vector>

namespace platform {
namespace {

struct Split {
  std::size_t count, parts, minPerPart;
  std::size_t partsRun;  // how many ranges the list is cut into
};

TEST(RunInParts, CoversEveryItemOnceInContiguousParts) {
  // E.g. {7, 3, 2}: 7 / 2 = 3 parts; {100, 4, 64}: 100 / 64 = 1, one part; {10, 0, 0}: both zeros
  // count as 1, giving one part; zero items make no call at all.
  const std::vector<Split> cases{
      {0, 4, 1, 0}, {1, 4, 1, 1}, {5, 4, 1, 4}, {7, 3, 2, 3}, {1000, 4, 64, 4}, {100, 4, 64, 1}, {200, 4, 64, 3},
      {10, 0, 0, 1},
  };
  for (const Split& c : cases) {
    SCOPED_TRACE(testing::Message() << c.count << " items, " << c.parts << " parts, " << c.minPerPart << " each");
    std::mutex mutex;
    std::vector<std::pair<std::size_t, std::size_t>> ranges;
    std::vector<int> visits(c.count, 0);
    RunInParts(c.count, c.parts, c.minPerPart, [&](std::size_t begin, std::size_t end) {
      // Parts run on several threads, so the mutex guards ranges and visits.
      std::lock_guard<std::mutex> lock(mutex);
      ranges.emplace_back(begin, end);
      for (std::size_t i = begin; i < end; ++i) ++visits[i];
    });
    EXPECT_EQ(ranges.size(), c.partsRun);
    for (std::size_t i = 0; i < c.count; ++i) EXPECT_EQ(visits[i], 1) << "item " << i;
    for (const auto& [begin, end] : ranges) EXPECT_LT(begin, end) << "no empty part";
  }
}

TEST(RunInParts, RunsThePartsAtOnceTheFirstOnTheCallingThread) {
  std::mutex mutex;
  std::condition_variable arrived;
  std::size_t started = 0;
  std::set<std::thread::id> threads;
  const std::thread::id caller = std::this_thread::get_id();
  bool firstHere = false;
  bool allMet = true;
  RunInParts(4, 4, 1, [&](std::size_t begin, std::size_t) {
    std::unique_lock<std::mutex> lock(mutex);
    threads.insert(std::this_thread::get_id());
    if (begin == 0) firstHere = std::this_thread::get_id() == caller;
    ++started;
    arrived.notify_all();
    // Each part waits until all four have begun: parts run one after the
    // other would never all meet here.
    allMet = arrived.wait_for(lock, std::chrono::seconds(20), [&] { return started == 4; }) && allMet;
  });
  EXPECT_TRUE(allMet);
  EXPECT_EQ(threads.size(), 4u);
  EXPECT_TRUE(firstHere);
}

}  // namespace
}  // namespace platform
