#include <windows.h>

#include <stdexcept>

#include "combobench/platform/TickSource.h"

namespace combobench {
namespace {

// The high-resolution performance counter; its frequency is fixed at boot.
class PerformanceCounter final : public TickSource {
 public:
  PerformanceCounter() {
    LARGE_INTEGER frequency;
    if (!QueryPerformanceFrequency(&frequency) || frequency.QuadPart <= 0)
      throw std::runtime_error("the system has no performance counter");
    frequency_ = frequency.QuadPart;
  }
  std::int64_t Now() const override {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);  // cannot fail where the frequency could be read
    return now.QuadPart;
  }
  std::int64_t Frequency() const override { return frequency_; }

 private:
  std::int64_t frequency_ = 0;
};

}  // namespace

const TickSource& SystemTickSource() {
  static const PerformanceCounter source;
  return source;
}

}  // namespace combobench
