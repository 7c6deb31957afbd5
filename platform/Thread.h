#pragma once

#include <stdexcept>
#include <string>

namespace combobench {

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
  // thread runs at the highest priority it does grant; any other failure throws EThreadError.
  virtual void SetPriority(TThreadPriority priority) = 0;
  // What the thread actually runs at, in the system's terms, e.g. "time-critical (nice -20)".
  virtual std::string ObtainedPriority() const = 0;

  // The calling thread's object; one per thread, living as long as the thread.
  static TThread& CurrentThread();
};

}  // namespace combobench
