#include <windows.h>

#include <string>

#include "combobench/platform/Thread.h"

namespace combobench {
namespace {

// Windows never refuses these priorities to an ordinary process; where it does fail, that is
// the thread error the timed run lets through.
class Win32Thread final : public TThread {
 public:
  void SetPriority(TThreadPriority priority) override {
    const int value = priority == TThreadPriority::tpTimeCritical ? THREAD_PRIORITY_TIME_CRITICAL
                                                                  : THREAD_PRIORITY_NORMAL;
    if (!SetThreadPriority(GetCurrentThread(), value))
      throw EThreadError("cannot set the thread's priority (error " +
                         std::to_string(GetLastError()) + ")");
  }

  std::string ObtainedPriority() const override {
    const int value = GetThreadPriority(GetCurrentThread());
    if (value == THREAD_PRIORITY_TIME_CRITICAL) return "time-critical";
    if (value == THREAD_PRIORITY_NORMAL) return "normal";
    return "thread priority " + std::to_string(value);
  }
};

}  // namespace

TThread& TThread::CurrentThread() {
  thread_local Win32Thread thread;
  return thread;
}

namespace {
// The main thread's object, made at start-up so that no timed run allocates it.
[[maybe_unused]] TThread& main_thread = TThread::CurrentThread();
}  // namespace

}  // namespace combobench
