#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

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

  // Runs `theirs` on the helper and `ours` on the calling thread, and returns when both have
  // finished. Neither may throw (the helper would end the program).
  void Run(const std::function<void()>& theirs, const std::function<void()>& ours);

 private:
  void Loop();

  // A mutex and condition variable rather than atomic wait/notify: GCC 12's atomic wait loses
  // wake-ups where it has no futex (seen with mingw-w64 under Wine).
  std::mutex mutex_;
  std::condition_variable changed_;
  const std::function<void()>* job_ = nullptr;
  std::uint64_t started_ = 0;
  std::uint64_t finished_ = 0;
  bool stopping_ = false;
  std::thread thread_;  // last: starts once everything above exists
};

}  // namespace combobench
