#pragma once

#include <memory>

namespace combobench {

// The logical processor the calling thread runs on at this moment, as the system numbers them
// (Windows: within the thread's processor group).
int CurrentProcessor();

// Keeps the calling thread on one logical processor while it lives, then gives the thread back
// the processors it could run on before. Threads the pinned thread starts meanwhile inherit the
// pin on Linux. Not movable: it must end on the thread that made it.
class ProcessorPin {
 public:
  // Moves the thread onto `processor`. Throws std::invalid_argument, changing nothing, unless
  // the thread may run on it now; std::runtime_error where the system refuses.
  explicit ProcessorPin(int processor);
  // Restores the processors of before; says on standard error if the system refuses.
  ~ProcessorPin();
  ProcessorPin(const ProcessorPin&) = delete;
  ProcessorPin& operator=(const ProcessorPin&) = delete;

 private:
  struct Before;  // the system's own record of the processors of before
  std::unique_ptr<Before> before_;
};

}  // namespace combobench
