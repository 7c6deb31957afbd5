/*
 * Sums the ticks of finished intervals in elapsed_ while start_ marks the running one, so stopping
 * and starting again accumulates until Reset.
 */
#include "combobench/platform/Stopwatch.h"

namespace combobench {

TStopwatch TStopwatch::Create(const TickSource& source) { return TStopwatch(source); }

void TStopwatch::Reset() {
  elapsed_ = 0;
  running_ = false;
  start_ = 0;
}

void TStopwatch::Start() {
  if (running_) return;
  start_ = source_->Now();
  running_ = true;
}

void TStopwatch::Stop() {
  if (!running_) return;
  elapsed_ += source_->Now() - start_;
  running_ = false;
}

std::int64_t TStopwatch::ElapsedMilliseconds() const {
  const std::int64_t ticks = elapsed_ + (running_ ? source_->Now() - start_ : 0);
  // At 1,000,000,000 ticks a second, 2,345,678,901 ticks give 2000 + 345 = 2345 ms.
  const std::int64_t frequency = source_->Frequency();
  // Split so that ticks * 1000 cannot overflow on a nanosecond counter.
  return ticks / frequency * 1000 + ticks % frequency * 1000 / frequency;
}

}  // namespace combobench
