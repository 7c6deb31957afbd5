#include "combobench/strategies/GosperMasks.h"

namespace combobench {

void GosperMasks(TDataList& list) {
  std::uint64_t mask = 63;
  for (std::uint64_t& entry : list) {
    entry = mask;
    const std::uint64_t lowest = mask & (~mask + 1);
    const std::uint64_t ripple = mask + lowest;
    mask = (((ripple ^ mask) >> 2) / lowest) | ripple;
  }
}

}  // namespace combobench
