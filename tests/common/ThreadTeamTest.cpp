#include "combobench/common/ThreadTeam.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace combobench {
namespace {

using namespace std::chrono_literals;

// Every part runs once per job, part 0 on the caller and the others on threads of their own,
// also where the team has many more threads than the machine has processors, and where a
// thread sits out one job (fewer parts) and must still wake for the next.
TEST(ThreadTeam, RunsEachPartOnceOnItsOwnThread) {
  for (std::chrono::nanoseconds spin : {std::chrono::nanoseconds(ThreadTeam::DefaultSpin), 0ns}) {
    for (int threads : {1, 2, 3, 16, 64}) {
      ThreadTeam team(threads, spin);
      ASSERT_EQ(team.Threads(), threads);
      for (int job = 0; job < 40; ++job) {
        const int parts = 1 + (job * 7) % threads;
        std::vector<int> runs(static_cast<std::size_t>(parts), 0);  // one writer per entry
        std::vector<std::thread::id> ids(static_cast<std::size_t>(parts));
        team.Run(parts, [&](int part) {
          ++runs[static_cast<std::size_t>(part)];
          ids[static_cast<std::size_t>(part)] = std::this_thread::get_id();
        });
        for (int part = 0; part < parts; ++part)
          ASSERT_EQ(runs[static_cast<std::size_t>(part)], 1)
              << "part " << part << " of " << parts << ", " << threads << " threads, job " << job;
        EXPECT_EQ(ids[0], std::this_thread::get_id());
        EXPECT_EQ(std::set<std::thread::id>(ids.begin(), ids.end()).size(), ids.size());
      }
    }
  }
}

// Spinning hand-offs, hand-offs that always sleep, and a mix (a pause longer than the spin
// between runs): no wake-up may be lost on either road.
TEST(ThreadTeam, ServesThousandsOfBackToBackRuns) {
  for (std::chrono::nanoseconds spin :
       {std::chrono::nanoseconds(ThreadTeam::DefaultSpin), 0ns, 1000ns}) {
    ThreadTeam team(3, spin);
    std::atomic<int> total = 0;
    for (int run = 1; run <= 5'000; ++run) {
      team.Run(run % 3 + 1, [&](int part) {
        total.fetch_add(1, std::memory_order_relaxed);
        if (part == 0 && run % 500 == 0) std::this_thread::sleep_for(100us);
      });
      ASSERT_EQ(total.exchange(0), run % 3 + 1) << "run " << run << ", spin " << spin.count();
    }
  }
}

TEST(ThreadTeam, TheLowestFailingPartsExceptionReachesTheCallerOnceAllHaveFinished) {
  ThreadTeam team(4);
  const struct {
    const char* name;
    std::vector<int> throwing;
    const char* expected;
  } cases[] = {
      {"a kept thread's part throws", {2}, "part 2"},
      {"several throw: the lowest wins", {3, 1}, "part 1"},
      {"the caller's part and a kept one throw: the caller's wins", {2, 0}, "part 0"},
  };
  for (const auto& c : cases) {
    std::atomic<int> finished = 0;
    try {
      team.Run(4, [&](int part) {
        for (int throwing : c.throwing)
          if (part == throwing) throw std::runtime_error("part " + std::to_string(part));
        std::this_thread::sleep_for(20ms);  // the others finish late
        finished.fetch_add(1);
      });
      ADD_FAILURE() << c.name << ": nothing thrown";
    } catch (const std::runtime_error& error) {
      EXPECT_STREQ(error.what(), c.expected) << c.name;
    }
    EXPECT_EQ(finished.load(), 4 - static_cast<int>(c.throwing.size()))
        << c.name << ": Run left before every part finished";
    std::atomic<int> after = 0;  // the team goes on serving
    team.Run(4, [&](int) { after.fetch_add(1); });
    EXPECT_EQ(after.load(), 4) << c.name;
  }
}

TEST(ThreadTeam, RefusesSizesOutsideItsLimits) {
  EXPECT_THROW(ThreadTeam(0), std::invalid_argument);
  EXPECT_THROW(ThreadTeam(ThreadTeam::MaxThreads + 1), std::invalid_argument);
  ThreadTeam team(2);
  bool ran = false;
  for (int parts : {0, 3}) {
    try {
      team.Run(parts, [&](int) { ran = true; });
      ADD_FAILURE() << parts << " parts accepted";
    } catch (const std::invalid_argument& error) {
      EXPECT_EQ(std::string(error.what()),
                "a team of 2 threads cannot run " + std::to_string(parts) + " parts");
    }
  }
  EXPECT_FALSE(ran);
}

}  // namespace
}  // namespace combobench
