#pragma once

// The checks the fills share, before anything is written.

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>

#include "combobench/combinations/Space.h"

namespace combobench::combinations::detail {

// Throws std::out_of_range unless `range` lies in `space`, and std::invalid_argument unless `out`
// holds exactly its masks and begins on a mask's alignment: off it, the writers that assemble
// whole lines in a buffer of masks would shift every entry by the bytes it is off.
inline void CheckMaskSpan(const Space& space, Range range, std::span<const Mask> out) {
  space.CheckRange(range);
  if (out.size() != range.count)
    throw std::invalid_argument("a range of " + std::to_string(range.count) +
                                " masks needs a span of as many, not " +
                                std::to_string(out.size()));
  if (const auto off = reinterpret_cast<std::uintptr_t>(out.data()) % alignof(Mask); off != 0)
    throw std::invalid_argument("a span of masks must begin on an " +
                                std::to_string(alignof(Mask)) + "-byte boundary, not " +
                                std::to_string(off) + " bytes past one");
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
