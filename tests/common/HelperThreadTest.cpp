#include "combobench/common/HelperThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <stdexcept>
#include <thread>

namespace combobench {
namespace {

// Spinning hand-offs, hand-offs that always sleep, and a mix (a pause longer than the spin
// between runs): no wake-up may be lost on either road.
TEST(HelperThread, ServesThousandsOfBackToBackRuns) {
  using namespace std::chrono_literals;
  for (std::chrono::nanoseconds spin :
       {std::chrono::nanoseconds(HelperThread::DefaultSpin), 0ns, 1000ns}) {
    HelperThread helper(spin);
    int theirs = 0, ours = 0;  // each written by one thread only, read once both have finished
    for (int run = 1; run <= 20'000; ++run) {
      helper.Run([&] { ++theirs; },
                 [&] {
                   ++ours;
                   if (run % 1000 == 0) std::this_thread::sleep_for(100us);
                 });
      ASSERT_EQ(theirs, run) << "Run returned before the helper's job finished; spin "
                             << spin.count() << " ns";
      ASSERT_EQ(ours, run);
    }
  }
}

TEST(HelperThread, ExceptionsReachTheCallerOnlyOnceBothJobsHaveFinished) {
  using namespace std::chrono_literals;
  HelperThread helper;
  const auto throws = [](const char* what) { return [what] { throw std::runtime_error(what); }; };
  std::atomic<bool> slow_done = false;
  const auto slow = [&] {
    std::this_thread::sleep_for(50ms);
    slow_done = true;
  };
  const struct {
    const char* name;
    std::function<void()> theirs, ours;
    const char* expected;
    bool has_slow_job;
  } cases[] = {
      {"the helper's job throws", throws("theirs"), slow, "theirs", true},
      {"ours throws while the helper still works", slow, throws("ours"), "ours", true},
      {"both throw: ours wins", throws("theirs"), throws("ours"), "ours", false},
  };
  for (const auto& c : cases) {
    slow_done = false;
    try {
      helper.Run(c.theirs, c.ours);
      ADD_FAILURE() << c.name << ": nothing thrown";
    } catch (const std::runtime_error& error) {
      EXPECT_STREQ(error.what(), c.expected) << c.name;
    }
    if (c.has_slow_job) {
      EXPECT_TRUE(slow_done) << c.name << ": Run left before both finished";
    }
    // The helper goes on serving.
    int after = 0;
    helper.Run([&] { ++after; }, [] {});
    EXPECT_EQ(after, 1) << c.name;
  }
}

}  // namespace
}  // namespace combobench
