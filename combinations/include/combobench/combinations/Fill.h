#pragma once

#include <span>

#include "combobench/combinations/Space.h"

namespace combobench::combinations {

// Writes the masks of ranks [range.first, range.first + range.count) of `space` in ascending
// order into `out`, one 8-byte mask each, on the widest vector path the processor runs. Throws,
// writing nothing, std::out_of_range unless the range lies in the space and
// std::invalid_argument unless out.size() == range.count. Stores nothing outside `out`. O(count
// + n), at about the speed of a plain loop of stores of the same bytes.
void FillMasks(const Space& space, Range range, std::span<Mask> out);

// Writes the tuples of ranks [range.first, range.first + range.count) of `space` in
// lexicographic order into `out`, k bytes each, back to back, as FillMasks does. Throws, writing
// nothing, std::out_of_range unless the range lies in the space and std::invalid_argument unless
// out.size() == range.count * k. O(count * k + n), plus building a table of the space's tails
// (up to some hundreds of KB) on the first use of the space in a while.
void FillTuples(const Space& space, Range range, std::span<Number> out);

}  // namespace combobench::combinations
