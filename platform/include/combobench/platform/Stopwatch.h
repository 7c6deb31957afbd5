#pragma once

#include <cstdint>

#include "combobench/platform/TickSource.h"

namespace combobench {

// Measures elapsed time on a tick source. A plain value: no allocation, no system resources.
class TStopwatch {
 public:
  // A stopped stopwatch with nothing elapsed, on the given tick source (which must outlive it).
  static TStopwatch Create(const TickSource& source = SystemTickSource());

  // Stops and zeroes the stopwatch.
  void Reset();
  // Starts measuring; no effect while running.
  void Start();
  // Stops measuring and keeps what has elapsed; no effect while stopped.
  void Stop();

  bool IsRunning() const { return running_; }
  // Whole milliseconds elapsed, truncated toward zero. Reads the tick source only while running.
  std::int64_t ElapsedMilliseconds() const;

 private:
  explicit TStopwatch(const TickSource& source) : source_(&source) {}

  const TickSource* source_;
  std::int64_t elapsed_ = 0;
  bool running_ = false;
  std::int64_t start_ = 0;
};

}  // namespace combobench
