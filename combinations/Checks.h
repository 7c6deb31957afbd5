#pragma once

// The checks the fills share, before anything is written.

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>

#include "combobench/combinations/Space.h"

namespace combobench::combinations::detail {

// "1 tuple", "2 tuples".
inline std::string Counted(std::uint64_t count, const std::string& noun) {
  return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

// Throws std::invalid_argument unless `values` (of masks or of ranks, as `what` says) begins on
// its type's alignment: off it, every load or store of one is undefined, and the writers that
// assemble whole lines in a buffer of masks would shift every entry by the bytes it is off.
template <typename T>
void CheckAligned(std::span<T> values, const char* what) {
  if (const auto off = reinterpret_cast<std::uintptr_t>(values.data()) % alignof(T); off != 0)
    throw std::invalid_argument(std::string("a span of ") + what + " must begin on an " +
                                std::to_string(alignof(T)) + "-byte boundary, not " +
                                Counted(off, "byte") + " past one");
}

// Throws std::out_of_range unless `range` lies in `space`, and std::invalid_argument unless `out`
// holds exactly its masks and begins on a mask's alignment.
inline void CheckMaskSpan(const Space& space, Range range, std::span<const Mask> out) {
  space.CheckRange(range);
  if (out.size() != range.count)
    throw std::invalid_argument("a range of " + Counted(range.count, "mask") +
                                " needs a span of as many, not " + std::to_string(out.size()));
  CheckAligned(out, "masks");
}

// The same for a span of `size` bytes and the range's tuples.
inline void CheckTupleSpan(const Space& space, Range range, std::size_t size) {
  space.CheckRange(range);
  const auto k = static_cast<std::size_t>(space.K());
  // Divided rather than multiplied, which could overflow.
  if (size % k != 0 || size / k != range.count)
    throw std::invalid_argument("a range of " + Counted(range.count, "tuple") + " of " +
                                std::to_string(k) + " numbers needs a span of " +
                                std::to_string(k) + " bytes each, not " + Counted(size, "byte"));
}

}  // namespace combobench::combinations::detail
