#include "combobench/strategies/GosperMasks.h"

#include <bit>

namespace combobench {

void GosperMasks(std::span<std::uint64_t> list) {
  std::uint64_t mask = 63;
  for (std::uint64_t& entry : list) {
    entry = mask;
    // The lowest run of ones moves up by one, and all of it but its top bit drops back to the
    // bottom: a shift by the count of trailing zeros where the textbook divides by the lowest bit.
    const std::uint64_t lowest = mask & (~mask + 1);
    const std::uint64_t ripple = mask + lowest;
    mask = (((ripple ^ mask) >> 2) >> std::countr_zero(mask)) | ripple;
  }
}

void GosperMasks(TDataList& list) { GosperMasks(std::span<std::uint64_t>(list)); }

}  // namespace combobench
