/*
 * Narrows the affinity mask to one processor and checks that the usable count follows it.
 */
#include "combobench/common/Processors.h"

#include <gtest/gtest.h>
#include <sched.h>

namespace combobench {
namespace {

TEST(UsableProcessors, CountsTheAffinityMaskNotTheMachine) {
  cpu_set_t original;
  ASSERT_EQ(sched_getaffinity(0, sizeof original, &original), 0);
  EXPECT_EQ(UsableProcessors(), CPU_COUNT(&original));

  // Take a processor already in the mask, since processor 0 may not be.
  int first = 0;
  while (!CPU_ISSET(first, &original)) ++first;
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(first, &one);
  ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
  const int pinned = UsableProcessors();
  // Restored before the check, so that later tests get their processors back.
  ASSERT_EQ(sched_setaffinity(0, sizeof original, &original), 0);
  EXPECT_EQ(pinned, 1);
}

}  // namespace
}  // namespace combobench
