/*
 * Serves the standard steady clock as a tick source, its raw count being the ticks.
 */
#include <chrono>

#include "combobench/platform/TickSource.h"

namespace combobench {
namespace {

class SteadyTickSource final : public TickSource {
  using Clock = std::chrono::steady_clock;

 public:
  std::int64_t Now() const override { return Clock::now().time_since_epoch().count(); }
  std::int64_t Frequency() const override { return Clock::period::den / Clock::period::num; }
};

// Keeps the division in Frequency() exact: a nanosecond period of 1/1,000,000,000 gives
// 1,000,000,000 ticks per second.
static_assert(std::chrono::steady_clock::period::num == 1, "ticks must be at most a second long");

}  // namespace

const TickSource& SystemTickSource() {
  static const SteadyTickSource source;
  return source;
}

}  // namespace combobench
