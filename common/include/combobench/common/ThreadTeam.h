#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace combobench {

// Threads kept alive between jobs beside the calling thread, so that a parallel pass pays for a
// hand-off rather than for creating threads.
class ThreadTeam {
 public:
  // How long either side spins, watching for the other, before it sleeps: long enough to span
  // the gap between back-to-back passes, and a sleeper's waking, short enough that an idle
  // program soon stops burning a CPU. A virtual machine took 60-200 us to wake a sleeping
  // thread; at a spin of 50 us, the threads done with one pass fell asleep while it waited for
  // the one waking, so that after a pause every pass took 70-120 us in place of 3 us (15 threads,
  // parts on 4 of them), 16 passes on; at 200 us or more only the first pass is slow.
  static constexpr std::chrono::microseconds DefaultSpin{500};

  // A team of `threads` (the caller and threads - 1 kept ones). `spin` should be zero where the
  // team has more threads than the process has processors to run on (UsableProcessors): there a
  // spinning thread only keeps another from the processor it waits for. Throws
  // std::invalid_argument unless 1 <= threads <= MaxThreads, and std::system_error, naming the
  // thread, where the system starts no more.
  explicit ThreadTeam(int threads, std::chrono::nanoseconds spin = DefaultSpin);
  // Stops and joins the kept threads.
  ~ThreadTeam();
  ThreadTeam(const ThreadTeam&) = delete;
  ThreadTeam& operator=(const ThreadTeam&) = delete;

  static constexpr int MaxThreads = 1024;

  // The caller and the kept threads.
  int Threads() const { return static_cast<int>(workers_.size()) + 1; }

  // Runs job(0) on the calling thread and job(i) on kept thread i, for i from 1 to parts - 1,
  // and returns once all have finished, also when some throw: `job` is never used after Run has
  // left. Rethrows on the calling thread what the lowest part that threw threw. Throws
  // std::invalid_argument, running nothing, unless 1 <= parts <= Threads(). One caller at a time.
  void Run(int parts, const std::function<void(int part)>& job);

 private:
  void Loop(int part);
  // Tells the kept threads to end and joins them.
  void Stop();
  // Spins until `spun` holds or the spin time is over; if it was not seen, takes the mutex and
  // sleeps until `waited` holds.
  template <class Spun, class Waited>
  void Await(std::condition_variable& changed, Spun spun, Waited waited);
  // Wakes the sleepers on `changed` after a change they wait for, made before the call.
  void Wake(std::condition_variable& changed);

  // The job word: the number of the latest job times JobNumber, plus its parts. A thread reads
  // the parts in the same load as the number, so a thread not needed for one job never reads
  // what the caller may be writing for the next.
  static constexpr std::uint64_t JobNumber = 2048;  // above MaxThreads
  static_assert(JobNumber > MaxThreads);

  const std::chrono::nanoseconds spin_;
  // A hand-off is watched by spinning on these first, without the mutex: with many threads, each
  // taking a mutex to read its job made a hand-off cost tens of microseconds. A side that gives
  // up sleeps on the condition variable, and the other side takes the mutex before it notifies,
  // so no wake-up is lost. A mutex and condition variable rather than atomic wait/notify for the
  // sleep: GCC 12's atomic wait loses wake-ups where it has no futex (seen with mingw-w64 under
  // Wine).
  // Each kept thread tells the end of its part in a slot of its own line: with one count that
  // every thread decrements, the line went from core to core once a thread.
  struct alignas(64) Slot {
    std::atomic<std::uint64_t> done = 0;  // the job word of the latest job it ran
    std::exception_ptr failure;           // what that job threw, or null
  };
  // On lines of their own: the spinning threads read started_, and the finishing ones
  // caller_asleep_.
  alignas(64) std::atomic<std::uint64_t> started_ = 0;  // the job word of the latest job
  // On started_'s line, so that a thread reads both in one transfer. Written before started_
  // moves, read by the threads the job needs after; the caller waits for those before it writes
  // again.
  const std::function<void(int)>* job_ = nullptr;
  alignas(64) std::atomic<bool> caller_asleep_ = false;  // set under the mutex, before it sleeps
  alignas(64) std::mutex mutex_;
  std::condition_variable started_cv_;   // the kept threads sleep on it
  std::condition_variable finished_cv_;  // the caller sleeps on it
  std::vector<Slot> slots_;              // per part; the first, the caller's, unused
  bool stopping_ = false;                // under the mutex
  std::vector<std::thread> workers_;     // last: they start once everything above exists
};

}  // namespace combobench
