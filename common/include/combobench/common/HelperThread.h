#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

namespace combobench {

// A second thread kept alive between jobs, so that a two-thread pass pays for a hand-off rather
// than for creating a thread.
class HelperThread {
 public:
  // How long either side spins, watching for the other, before it sleeps: long enough to span
  // the gap between back-to-back passes, short enough that an idle program soon stops burning a
  // CPU.
  static constexpr std::chrono::microseconds DefaultSpin{50};

  // `spin` must be zero where the process has no second processor to run on (the platform
  // layer's UsableProcessors, which sees an affinity mask): there a spinning side only keeps the
  // other from the processor it waits for.
  explicit HelperThread(std::chrono::nanoseconds spin = DefaultSpin);
  // Stops and joins the thread.
  ~HelperThread();
  HelperThread(const HelperThread&) = delete;
  HelperThread& operator=(const HelperThread&) = delete;

  // Runs `theirs` on the helper and `ours` on the calling thread, and returns once both have
  // finished, also when either throws: `theirs` is never used after Run has left. Rethrows what
  // a job threw on the calling thread, ours first where both did. One caller at a time.
  void Run(const std::function<void()>& theirs, const std::function<void()>& ours);

 private:
  void Loop();
  // Spins until `spun` holds or the spin time is over; then takes the mutex and, if `spun` was
  // not seen, sleeps until `waited` holds. Returns the held lock.
  template <class Spun, class Waited>
  std::unique_lock<std::mutex> Await(Spun spun, Waited waited);

  const std::chrono::nanoseconds spin_;
  // The hand-off is watched by spinning on these counters first; a side that gives up sleeps on
  // the condition variable, and the other side wakes it under the mutex, so no wake-up is lost.
  // A mutex and condition variable rather than atomic wait/notify for the sleep: GCC 12's atomic
  // wait loses wake-ups where it has no futex (seen with mingw-w64 under Wine).
  std::atomic<std::uint64_t> started_ = 0;
  std::atomic<std::uint64_t> finished_ = 0;
  std::mutex mutex_;
  std::condition_variable changed_;
  const std::function<void()>* job_ = nullptr;  // set before started_ moves, read after
  std::exception_ptr failure_;                  // what the last job threw on the helper
  bool stopping_ = false;
  std::thread thread_;  // last: starts once everything above exists
};

}  // namespace combobench
