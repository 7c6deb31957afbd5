/*
 * Checks against the Win32 API itself that the priorities set through TThread reach the calling
 * thread.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include "combobench/platform/Thread.h"

namespace combobench {
namespace {

TEST(Win32Thread, TimeCriticalThenNormalOnTheCallingThread) {
  TThread& thread = TThread::CurrentThread();
  // Starts from neither of the two priorities asked for, so the last check shows that tpNormal
  // sets normal instead of restoring the earlier value.
  SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_BELOW_NORMAL);
  thread.SetPriority(TThreadPriority::tpTimeCritical);
  EXPECT_EQ(GetThreadPriority(GetCurrentThread()), THREAD_PRIORITY_TIME_CRITICAL);
  EXPECT_EQ(thread.ObtainedPriority(), "time-critical");
  thread.SetPriority(TThreadPriority::tpNormal);
  EXPECT_EQ(GetThreadPriority(GetCurrentThread()), THREAD_PRIORITY_NORMAL);
}

}  // namespace
}  // namespace combobench
