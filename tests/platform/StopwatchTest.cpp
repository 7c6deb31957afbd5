/*
 * Drives the stopwatch with a fake clock whose time the tests set by hand, so that elapsed times
 * can be compared exactly. The tests cover the conversion from ticks to milliseconds, the adding
 * up of several runs, and reading while stopped or running. The last test looks at the real system
 * clock instead.
 */
#include "combobench/platform/Stopwatch.h"

#include <gtest/gtest.h>

#include "support/FakeTickSource.h"

namespace combobench {
namespace {

using support::FakeTickSource;

TEST(Stopwatch, ElapsedMillisecondsAreTruncatedTowardZero) {
  const struct {
    std::int64_t frequency, ticks, milliseconds;
  } cases[] = {
      {1000, 0, 0},
      {1000, 2500, 2500},
      {1'000'000'000, 999'999, 0},    // under a millisecond
      {1'000'000'000, 1'999'999, 1},  // not rounded up
      {10'000'000, 25'000'000'000, 2'500'000},
      {1'000'000'000, 4'000'000'000'000'000'000, 4'000'000'000'000},  // no overflow
  };
  for (const auto& c : cases) {
    FakeTickSource clock(c.frequency);
    // A start other than zero shows that the result is a difference of two readings, not the last
    // reading.
    clock.now = 7;
    TStopwatch stopwatch = TStopwatch::Create(clock);
    stopwatch.Start();
    clock.now += c.ticks;
    stopwatch.Stop();
    // In the largest case, multiplying the ticks by 1000 first would give 4e21, far beyond the
    // 9.2e18 that 64 signed bits hold.
    EXPECT_EQ(stopwatch.ElapsedMilliseconds(), c.milliseconds)
        << c.ticks << " ticks at " << c.frequency << " Hz";
  }
}

TEST(Stopwatch, StoppedStopwatchKeepsItsTimeWithoutReadingTheClock) {
  FakeTickSource clock;
  TStopwatch stopwatch = TStopwatch::Create(clock);
  EXPECT_FALSE(stopwatch.IsRunning());
  EXPECT_EQ(stopwatch.ElapsedMilliseconds(), 0);

  stopwatch.Start();
  clock.now = 40;
  stopwatch.Stop();
  // Taken after Stop(), which may itself read the clock; from here on the count must not move.
  const int reads = clock.reads;
  clock.now = 1000;
  EXPECT_EQ(stopwatch.ElapsedMilliseconds(), 40);
  EXPECT_EQ(clock.reads, reads);
}

TEST(Stopwatch, AccumulatesAcrossStartsAndResetZeroes) {
  FakeTickSource clock;
  TStopwatch stopwatch = TStopwatch::Create(clock);
  stopwatch.Start();
  clock.now = 10;
  stopwatch.Start();  // already running: the first start counts
  clock.now = 30;
  stopwatch.Stop();
  clock.now = 100;
  stopwatch.Start();
  clock.now = 105;
  // 30 from the first run, 0 to 30, plus 5 from the one still going, 100 to 105; the pause between
  // them does not count.
  EXPECT_EQ(stopwatch.ElapsedMilliseconds(), 35);  // read while running
  stopwatch.Reset();
  EXPECT_FALSE(stopwatch.IsRunning());
  EXPECT_EQ(stopwatch.ElapsedMilliseconds(), 0);
}

TEST(Stopwatch, SystemClockIsMonotonic) {
  const TickSource& clock = SystemTickSource();
  EXPECT_GE(clock.Frequency(), 1'000'000);  // at least microsecond resolution
  // Two readings in a row may fall on the same tick, so equal values pass.
  const std::int64_t first = clock.Now();
  EXPECT_LE(first, clock.Now());
}

}  // namespace
}  // namespace combobench
