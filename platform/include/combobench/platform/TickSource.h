#pragma once

#include <cstdint>

namespace combobench {

// A monotonic counter of ticks, the stopwatch's time base.
class TickSource {
 public:
  virtual ~TickSource() = default;
  // The current count; never decreases.
  virtual std::int64_t Now() const = 0;
  // Ticks per second, positive and constant.
  virtual std::int64_t Frequency() const = 0;
};

// The system's high-resolution monotonic counter.
const TickSource& SystemTickSource();

}  // namespace combobench
