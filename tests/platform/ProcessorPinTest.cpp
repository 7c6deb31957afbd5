#include "combobench/platform/ProcessorPin.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

#include "combobench/platform/Processors.h"

namespace combobench {
namespace {

// Whether the thread stays on `processor` over many chances to move.
bool StaysOn(int processor) {
  for (int i = 0; i < 2'000; ++i) {
    std::this_thread::yield();
    if (CurrentProcessor() != processor) return false;
  }
  return true;
}

TEST(ProcessorPin, KeepsTheThreadOnItsProcessorAndThenGivesTheOthersBack) {
  const int processors = UsableProcessors();
  const int here = CurrentProcessor();
  {
    ProcessorPin pin(here);
    EXPECT_TRUE(StaysOn(here));
#if !defined(_WIN32)
    EXPECT_EQ(UsableProcessors(), 1);  // the thread's own mask on Linux
#endif
  }
  EXPECT_EQ(UsableProcessors(), processors);
#if !defined(_WIN32)
  // Given back: a thread started now may run on all of them.
  int theirs = 0;
  std::thread([&] { theirs = UsableProcessors(); }).join();
  EXPECT_EQ(theirs, processors);
#endif
}

TEST(ProcessorPin, RefusesAProcessorTheThreadMayNotRunOnAndChangesNothing) {
  const int processors = UsableProcessors();
  for (int processor : {-1, LogicalProcessors(), 1 << 20}) {
    EXPECT_THROW(ProcessorPin{processor}, std::invalid_argument) << processor;
    EXPECT_EQ(UsableProcessors(), processors);
  }
  // Inside a pin, any other processor is one the thread may not run on.
  if (processors > 1) {
    const int here = CurrentProcessor();
    ProcessorPin pin(here);
    const int other = here == 0 ? 1 : 0;
    EXPECT_THROW(ProcessorPin{other}, std::invalid_argument);
    EXPECT_TRUE(StaysOn(here));
  }
}

}  // namespace
}  // namespace combobench
