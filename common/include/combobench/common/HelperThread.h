#pragma once

#include <chrono>
#include <functional>

#include "combobench/common/ThreadTeam.h"

namespace combobench {

// A second thread kept alive between jobs, so that a two-thread pass pays for a hand-off rather
// than for creating a thread: a team of two.
class HelperThread {
 public:
  static constexpr std::chrono::microseconds DefaultSpin = ThreadTeam::DefaultSpin;

  // `spin` must be zero where the process has no second processor to run on
  // (UsableProcessors, which sees an affinity mask): there a spinning side only keeps the other
  // from the processor it waits for.
  explicit HelperThread(std::chrono::nanoseconds spin = DefaultSpin) : team_(2, spin) {}

  // Runs `theirs` on the helper and `ours` on the calling thread, and returns once both have
  // finished, also when either throws: `theirs` is never used after Run has left. Rethrows what
  // a job threw on the calling thread, ours first where both did. One caller at a time.
  void Run(const std::function<void()>& theirs, const std::function<void()>& ours) {
    team_.Run(2, [&](int part) { part == 0 ? ours() : theirs(); });
  }

 private:
  ThreadTeam team_;
};

}  // namespace combobench
