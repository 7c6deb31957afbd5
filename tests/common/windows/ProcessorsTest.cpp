/*
 * Shrinks the process's affinity mask to a single bit and checks that the usable count follows it.
 */
#include "combobench/common/Processors.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <bit>

namespace combobench {
namespace {

TEST(UsableProcessors, CountsTheAffinityMaskNotTheMachine) {
  DWORD_PTR original = 0, system = 0;
  ASSERT_TRUE(GetProcessAffinityMask(GetCurrentProcess(), &original, &system));
  EXPECT_EQ(UsableProcessors(), std::popcount(static_cast<unsigned long long>(original)));

  // Adding 1 to the complement gives the negation, and the AND keeps the lowest set bit: 1100
  // becomes 0100.
  const DWORD_PTR lowest = original & (~original + 1);
  ASSERT_TRUE(SetProcessAffinityMask(GetCurrentProcess(), lowest));
  const int pinned = UsableProcessors();
  ASSERT_TRUE(SetProcessAffinityMask(GetCurrentProcess(), original));
  EXPECT_EQ(pinned, 1);
}

}  // namespace
}  // namespace combobench
