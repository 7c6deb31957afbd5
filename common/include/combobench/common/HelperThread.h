#pragma once

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>

namespace combobench {

// A second thread kept alive between jobs, so that a two-thread pass pays for a wake-up rather
// than for creating a thread.
class HelperThread {
 public:
  HelperThread();
  // Stops and joins the thread.
  ~HelperThread();
  HelperThread(const HelperThread&) = delete;
  HelperThread& operator=(const HelperThread&) = delete;

  // Runs `theirs` on the helper and `ours` on the calling thread, and returns once both have
  // finished, also when either throws: `theirs` is never used after Run has left. Rethrows what
  // a job threw on the calling thread, ours first where both did.
  void Run(const std::function<void()>& theirs, const std::function<void()>& ours);

 private:
  void Loop();

  // A mutex and condition variable rather than atomic wait/notify: GCC 12's atomic wait loses
  // wake-ups where it has no futex (seen with mingw-w64 under Wine).
  std::mutex mutex_;
  std::condition_variable changed_;
  const std::function<void()>* job_ = nullptr;
  std::exception_ptr failure_;  // what the last job threw on the helper
  std::uint64_t started_ = 0;
  std::uint64_t finished_ = 0;
  bool stopping_ = false;
  std::thread thread_;  // last: starts once everything above exists
};

}  // namespace combobench
