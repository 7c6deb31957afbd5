#pragma once

// The checks the fills share, before anything is written.

#include <cstddef>
#include <stdexcept>
#include <string>

#include "combobench/combinations/Space.h"

namespace combobench::combinations::detail {

// Throws std::out_of_range unless `range` lies in `space`, and std::invalid_argument unless a
// span of `size` masks holds exactly its masks.
inline void CheckMaskSpan(const Space& space, Range range, std::size_t size) {
  space.CheckRange(range);
  if (size != range.count)
    throw std::invalid_argument("a range of " + std::to_string(range.count) +
                                " masks needs a span of as many, not " + std::to_string(size));
}

// The same for a span of `size` bytes and the range's tuples.
inline void CheckTupleSpan(const Space& space, Range range, std::size_t size) {
  space.CheckRange(range);
  const auto k = static_cast<std::size_t>(space.K());
  // Divided rather than multiplied, which could overflow.
  if (size % k != 0 || size / k != range.count)
    throw std::invalid_argument("a range of " + std::to_string(range.count) + " tuples of " +
                                std::to_string(k) + " numbers needs a span of " +
                                std::to_string(k) + " bytes each, not " + std::to_string(size) +
                                " bytes");
}

}  // namespace combobench::combinations::detail
