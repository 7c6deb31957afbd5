/*
 * Checks the timed run from two sides: on fakes, where step order, arithmetic and failure paths
 * are exact, and on the real thread and the system's services. The fixture's hooks append priority
 * changes, clock reads, workload calls and messages to one log, so a test can compare a whole run
 * with a list. Time on the fake clock moves when a workload adds to it, which fixes the expected
 * averages. Replaced global allocation operators count what a run allocates, and the last test
 * runs the real enumerators and compares their lists after each pass.
 */
#include "combobench/timedrun/RunBenchmark.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "combobench/enumeration/MaskEnumerator.h"
#include "combobench/enumeration/TupleEnumerator.h"
#include "combobench/enumeration/WordEnumerator.h"
#include "support/Environment.h"
#include "support/FakeThread.h"
#include "support/FakeTickSource.h"
#include "support/RecordingDisplay.h"

// Every allocation of the process through operator new, counted while `counting` is set.
namespace {
// Atomic because the replaced operators serve every thread of the process. Set just around the
// measured run, so that the test framework's own allocations stay out.
std::atomic<bool> counting{false};
// Neither counter is ever reset, so the totals expected below hold for one counted run per
// process.
std::atomic<int> allocations{0}, releases{0};
}  // namespace

// A zero size asks malloc for one byte: malloc(0) may return null, which would be taken here for
// exhausted memory.
void* operator new(std::size_t size) {
  if (counting) ++allocations;
  if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
  throw std::bad_alloc();
}
// Deleting null releases nothing and is not counted, so releases stay comparable with allocations.
void operator delete(void* memory) noexcept {
  if (counting && memory != nullptr) ++releases;
  std::free(memory);
}
// Compilers may call the sized form instead; forwarding it counts such a release once and in the
// same place.
void operator delete(void* memory, std::size_t) noexcept { operator delete(memory); }

namespace combobench {
namespace {

using ::testing::ElementsAre;

// A run on fakes that logs every step it takes, in order.
class RunBenchmarkTest : public ::testing::Test {
 protected:
  RunBenchmarkTest() {
    // FakeThread calls this before it checks for a refusal, so a refused change is logged too.
    thread.on_set = [this](TThreadPriority p) {
      log.push_back(p == TThreadPriority::tpTimeCritical ? "time-critical" : "normal");
    };
    clock.on_read = [this] { log.push_back("clock"); };
    display.on_show = [this] { log.push_back("show"); };
  }

  BenchmarkServices Services() { return {clock, thread, display, point}; }

  // A workload that makes `milliseconds_per_pass` pass on the fake clock.
  Workload Pass(std::int64_t milliseconds_per_pass = 0) {
    // The fixture's clock has 1000 ticks per second, so one tick added is one millisecond.
    return [this, milliseconds_per_pass] {
      log.push_back("work");
      clock.now += milliseconds_per_pass;
    };
  }

  support::FakeTickSource clock{1000};
  support::FakeThread thread;
  support::RecordingDisplay display;
  const TFormatSettings point;
  std::vector<std::string> log;
};

// One clock read on either side of the work means that creating and resetting the stopwatch read
// no time, and that the average is computed from the two readings already taken.
TEST_F(RunBenchmarkTest, StepsRunInOrderAndOnlyTheRepetitionsAreTimed) {
  RunBenchmark(Services(), Pass(), {3, 3.0, "%f"});
  EXPECT_THAT(log, ElementsAre("time-critical", "clock", "work", "work", "work", "clock", "normal",
                               "show"));
}

TEST_F(RunBenchmarkTest, ShowsTheAverageOfWholeMillisecondsCentredOnTheScreen) {
  const TFormatSettings point, comma = {","};
  // The window's message formats.
  const std::string_view Masks = "1000 Times\uff0cAverage Time:%f ms";
  const std::string_view Tuples = "10000 Times\uff0cAverage Time:%f ms", Words = Tuples;
  const struct {
    std::int64_t elapsed_ticks, frequency;
    std::int32_t repetitions;
    std::string_view format;
    const TFormatSettings& settings;
    std::string text;
  } cases[] = {
      // Under a millisecond truncates to nothing.
      {999'999, 1'000'000'000, 1000, Masks, point, "1000 Times\uff0cAverage Time:0.00 ms"},
      {2500, 1000, 1000, Masks, point, "1000 Times\uff0cAverage Time:2.50 ms"},
      {2500, 1000, 1000, Masks, comma, "1000 Times\uff0cAverage Time:2,50 ms"},
      // 12345.9 ms: the fraction is dropped before dividing.
      {123'459, 10'000, 10000, Tuples, point, "10000 Times\uff0cAverage Time:1.23 ms"},
      {45'000, 1000, 10000, Words, comma, "10000 Times\uff0cAverage Time:4,50 ms"},
  };
  for (const auto& c : cases) {
    // A fresh clock and display hide the fixture's, so every case starts at time zero with no
    // message shown.
    support::FakeTickSource clock(c.frequency);
    support::RecordingDisplay display;
    // The clock jumps once, on the last pass, so the elapsed time is exactly elapsed_ticks. For
    // example, 2500 ticks at 1000 per second are 2500 ms, and divided by 1000 repetitions they
    // show as 2.50.
    const Workload last_pass_takes_all = [&, passes = 0]() mutable {
      if (++passes == c.repetitions) clock.now += c.elapsed_ticks;
    };
    RunBenchmark({clock, thread, display, c.settings}, last_pass_takes_all,
                 {c.repetitions, double(c.repetitions), c.format});
    ASSERT_EQ(display.shown.size(), 1u);
    EXPECT_EQ(display.shown[0].text, c.text);
    EXPECT_EQ(display.shown[0].x, -1);
    EXPECT_EQ(display.shown[0].y, -1);
  }
}

TEST_F(RunBenchmarkTest, TwoRunsAreIndependent) {
  // A start far from zero shows that just the difference between two readings counts. The runs
  // take 70 ms and 20 ms over 10 passes; time carried over from the first would make the second
  // 9.00 instead of 2.00.
  clock.now = 1'000'000;
  RunBenchmark(Services(), Pass(7), {10, 10.0, "%f"});
  RunBenchmark(Services(), Pass(2), {10, 10.0, "%f"});
  ASSERT_EQ(display.shown.size(), 2u);
  EXPECT_EQ(display.shown[0].text, "7.00");
  EXPECT_EQ(display.shown[1].text, "2.00");
}

TEST_F(RunBenchmarkTest, LeavesTheThreadAtNormalPriorityWhateverItHadBefore) {
  for (auto before : {TThreadPriority::tpTimeCritical, TThreadPriority::tpNormal}) {
    thread.priority = before;
    RunBenchmark(Services(), Pass(), {1, 1.0, "%f"});
    EXPECT_EQ(thread.priority, TThreadPriority::tpNormal);
  }
}

TEST_F(RunBenchmarkTest, PlatformFailuresPropagateAndShowNothing) {
  thread.refuse = TThreadPriority::tpNormal;
  // The raise and both passes succeed; the refusal comes from the final return to normal, which
  // precedes the message.
  EXPECT_THROW(RunBenchmark(Services(), Pass(), {2, 2.0, "%f"}), EThreadError);
  // Lowering failed, so the thread stays raised.
  EXPECT_EQ(thread.priority, TThreadPriority::tpTimeCritical);
  EXPECT_TRUE(display.shown.empty());

  thread.refuse = TThreadPriority::tpTimeCritical;
  // The first half left the thread raised and the log filled; both are cleared so that what
  // follows belongs to the second run.
  thread.priority.reset();
  log.clear();
  EXPECT_THROW(RunBenchmark(Services(), Pass(), {2, 2.0, "%f"}), EThreadError);
  EXPECT_THAT(log, ElementsAre("time-critical"));  // nothing ran
}

TEST_F(RunBenchmarkTest, AWorkloadThatThrowsLeavesTheThreadAtNormalPriority) {
  const Workload fails = [this] {
    log.push_back("work");
    throw std::runtime_error("workload failed");
  };
  EXPECT_THROW(RunBenchmark(Services(), fails, {3, 3.0, "%f"}), std::runtime_error);
  // The throw skips the stopwatch's stop, hence a single clock read; the guard's destructor then
  // lowers the priority during unwinding.
  EXPECT_THAT(log, ElementsAre("time-critical", "clock", "work", "normal"));
  EXPECT_EQ(thread.priority, TThreadPriority::tpNormal);
  EXPECT_TRUE(display.shown.empty());

  // Where even that fails, the workload's own failure is the one that comes out.
  thread.refuse = TThreadPriority::tpNormal;
  // Caught by hand because EXPECT_THROW checks the type but not the message.
  try {
    RunBenchmark(Services(), fails, {3, 3.0, "%f"});
    ADD_FAILURE() << "nothing thrown";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "workload failed");
  }
}

TEST(RunBenchmark, TheRealThreadIsBackAtNormalPriorityAfterAWorkloadThrows) {
  support::RecordingDisplay display;
  TThread& thread = TThread::CurrentThread();
  const BenchmarkServices services = {SystemTickSource(), thread, display, FormatSettings()};
  std::string during;
  const Workload fails = [&] {
    // Read inside the workload, since the thread is raised just while the run lasts.
    during = thread.ObtainedPriority();
    throw std::runtime_error("workload failed");
  };
  EXPECT_THROW(RunBenchmark(services, fails, {1, 1.0, "%f"}), std::runtime_error);
  EXPECT_THAT(during, ::testing::HasSubstr("time-critical"));
  EXPECT_THAT(thread.ObtainedPriority(), ::testing::StartsWith("normal"));
}

// Shows nothing and allocates nothing; keeps the text and what had been allocated by then.
class CountingDisplay final : public MessageDisplay {
 public:
  // Reserved before counting starts, so that storing the text during the run needs no allocation
  // of its own.
  CountingDisplay() { text.reserve(256); }
  void ShowMessagePos(const std::string& shown, int, int) override {
    allocations_at_show = allocations;
    releases_at_show = releases;
    text.assign(shown);
  }
  std::string text;
  // -1 tells a display that was never called from one called after zero allocations.
  int allocations_at_show = -1, releases_at_show = -1;
};

TEST(RunBenchmark, ARunOnTheSystemsServicesAllocatesNothingButItsMessageText) {
  // A locale of the user's that is not "C": reading the settings in the run would build its
  // locale object. The run must use what was read when the program started.
  support::ScopedEnvironment all("LC_ALL", "C.UTF-8");
  CountingDisplay display;
  ScopedMessageDisplay install(display);
  // Built before counting begins, as are the settings; the run takes both by reference.
  const Workload workload = [] {};
  const TBenchmarkSettings settings = {1000, 1000.0, "1000 Times\uff0cAverage Time:%f ms"};
  counting = true;
  RunBenchmark(workload, settings);
  counting = false;
  EXPECT_EQ(display.allocations_at_show, 1) << "allocations before the text was shown";
  EXPECT_EQ(display.releases_at_show, 0);
  EXPECT_EQ(allocations, 1);
  EXPECT_EQ(releases, 1) << "the text is released before the run returns";
  EXPECT_THAT(display.text, ::testing::StartsWith("1000 Times\uff0cAverage Time:"));
}

TEST(RunBenchmark, SystemServicesNeedAMessageDisplay) {
  // The services are gathered before the run starts, so the throw comes before any pass. No
  // display may still be installed from another test.
  EXPECT_THROW(RunBenchmark([] {}, {1, 1.0, "%f"}), std::logic_error);
}

// The real workloads through the real clock and thread: every pass writes its whole list. Each
// pass starts from a spoiled list and is compared whole with what a first pass wrote.
template <class List>
void CheckEveryPass(List& list, const std::function<void()>& enumerate) {
  support::RecordingDisplay display;
  ScopedMessageDisplay install(display);
  enumerate();
  const auto expected = std::make_unique<List>(list);
  int passes = 0, whole = 0;
  const Workload workload = [&] {
    // Without spoiling, a pass that wrote nothing would still match. Using sizeof requires a List
    // that holds its elements inside itself, as an array does, not through a pointer.
    std::memset(list.data(), 0xEE, sizeof list);
    enumerate();
    ++passes;
    if (list == *expected) ++whole;
  };
  RunBenchmark(workload, {3, 3.0, "%f"});
  EXPECT_EQ(passes, 3);
  EXPECT_EQ(whole, 3);
  EXPECT_EQ(display.shown.size(), 1u);
}

TEST(RunBenchmark, RealWorkloadsWriteTheirWholeListOnEveryPass) {
  auto masks = std::make_unique<TDataList>();
  CheckEveryPass(*masks, [&] { EnumAllValues(*masks); });
  CheckEveryPass(Combinations, [] { EnumAllTuples(); });
  CheckEveryPass(WordList, [] { EnumAllWords(); });
  // Passes are compared just with a first pass, so fixed last entries anchor the result. The mask
  // has bits 27 to 32 set; counted from one, these are 28 to 33, the same choice as the last
  // tuple.
  EXPECT_EQ(masks->back(), 0x1F8000000u);
  EXPECT_EQ(Combinations.back(), (TCombination{28, 29, 30, 31, 32, 33}));
}

}  // namespace
}  // namespace combobench
