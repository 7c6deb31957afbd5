#pragma once

#include <stdexcept>
#include <string>

namespace combobench {

// tpNormal is the system's normal priority: on Windows THREAD_PRIORITY_NORMAL, on Linux the nice
// value the program started with. tpTimeCritical is the highest: THREAD_PRIORITY_TIME_CRITICAL,
// or nice -20.
enum class TThreadPriority { tpNormal, tpTimeCritical };

// The system failed to change a thread's priority.
class EThreadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A thread's scheduling priority, as the system's own scheduler sees it.
class TThread {
 public:
  virtual ~TThread() = default;

  // Asks the system for the priority. Where it refuses a raise to an unprivileged process, the
  // thread runs at the highest priority it does grant, and the first such refusal in the process
  // is told on standard error in one line; any other failure throws EThreadError.
  virtual void SetPriority(TThreadPriority priority) = 0;
  // What the thread actually runs at, in the system's terms, e.g. "time-critical (nice -20)".
  virtual std::string ObtainedPriority() const = 0;

  // The calling thread's object; one per thread, living as long as the thread.
  static TThread& CurrentThread();
};

}  // namespace combobench
