#include <sys/resource.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "combobench/platform/Thread.h"
#include "combobench/platform/linux/NicePolicy.h"

namespace combobench {
namespace {

int ThreadNice() { return getpriority(PRIO_PROCESS, static_cast<id_t>(gettid())); }

// Whether this thread may lower its nice value to -20 (root with CAP_SYS_NICE, or a generous
// RLIMIT_NICE): asked of the system rather than guessed from the user id.
bool MayRaiseFully() {
  const int before = ThreadNice();
  const id_t id = static_cast<id_t>(gettid());
  const bool may = setpriority(PRIO_PROCESS, id, -20) == 0;
  setpriority(PRIO_PROCESS, id, before);
  return may;
}

TEST(NicePolicy, GrantsTheClosestNiceValueTheLimitAllows) {
  const struct {
    int wanted, current;
    std::uint64_t limit;
    int granted;
  } cases[] = {
      {-20, 0, 40, -20},  // limit allows everything
      {-20, 0, RLIM_INFINITY, -20},
      {-20, 0, 0, 0},       // the default: no raise at all, stay
      {-20, 0, 25, -5},     // part of the way
      {-20, 5, 10, 5},      // floor 10 lies above the current value: stay
      {-20, -10, 25, -10},  // already higher than the floor: never lower it
      {0, -20, 0, 0},       // back to normal is always allowed
      {0, 10, 15, 5},       // a niced process gets as near normal as it may
  };
  for (const auto& c : cases)
    EXPECT_EQ(linux_nice::GrantableNice(c.wanted, c.current, c.limit), c.granted)
        << c.wanted << " from " << c.current << " under limit " << c.limit;
}

TEST(NiceThread, TimeCriticalThenNormalOnTheCallingThread) {
  TThread& thread = TThread::CurrentThread();
  const bool privileged = MayRaiseFully();
  const int before = ThreadNice();

  thread.SetPriority(TThreadPriority::tpTimeCritical);
  const int raised = ThreadNice();
  EXPECT_LE(raised, before);
  EXPECT_NE(thread.ObtainedPriority().find("nice " + std::to_string(raised)), std::string::npos)
      << thread.ObtainedPriority();
  if (privileged) {
    EXPECT_EQ(raised, -20);
    EXPECT_EQ(thread.ObtainedPriority(), "time-critical (nice -20)");
  }

  thread.SetPriority(TThreadPriority::tpNormal);
  EXPECT_EQ(ThreadNice(), before);
  EXPECT_EQ(thread.ObtainedPriority(), "normal (nice " + std::to_string(before) + ")");
}

// A program started with `nice -n 10` is back at 10 after a run, not at 0. The process must be
// started niced, which CTest does (platform.StartedNiced), saying so in the variable.
TEST(NiceThread, NormalIsTheNiceValueTheProgramStartedWith) {
  const char* started = std::getenv("COMBOBENCH_TEST_START_NICE");
  if (started == nullptr)
    GTEST_SKIP() << "needs a process started niced: see platform.StartedNiced";
  const int expected = std::stoi(started);
  const id_t id = static_cast<id_t>(gettid());
  TThread& thread = TThread::CurrentThread();

  thread.SetPriority(TThreadPriority::tpTimeCritical);
  thread.SetPriority(TThreadPriority::tpNormal);
  EXPECT_EQ(ThreadNice(), expected);

  // From anywhere else too, where the system lets the thread come back.
  if (!MayRaiseFully()) return;
  for (int other : {expected + 5, expected - 5}) {
    ASSERT_EQ(setpriority(PRIO_PROCESS, id, other), 0);
    thread.SetPriority(TThreadPriority::tpNormal);
    EXPECT_EQ(ThreadNice(), expected) << "from " << other;
  }
}

}  // namespace
}  // namespace combobench
