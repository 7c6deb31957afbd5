#pragma once

#include <functional>

#include "combobench/platform/TickSource.h"

namespace combobench::support {

// A clock that stands still until told to move, and reports each read.
class FakeTickSource final : public TickSource {
 public:
  explicit FakeTickSource(std::int64_t frequency = 1000) : frequency_(frequency) {}

  std::int64_t Now() const override {
    ++reads;
    if (on_read) on_read();
    return now;
  }
  std::int64_t Frequency() const override { return frequency_; }

  std::int64_t now = 0;
  mutable int reads = 0;
  std::function<void()> on_read;

 private:
  std::int64_t frequency_;
};

}  // namespace combobench::support
