#pragma once

#include <span>

#include "combobench/combinations/Space.h"
#include "combobench/common/VectorPath.h"

namespace combobench::combinations {

// Writes the masks of ranks [range.first, range.first + range.count) of `space` in ascending
// order into `out`, one 8-byte mask each, on the widest vector path the processor runs. Throws,
// writing nothing, std::out_of_range unless the range lies in the space and
// std::invalid_argument unless out.size() == range.count and `out` begins on an 8-byte boundary
// (as a vector of masks does). Stores nothing outside `out`. O(count + n), at about the speed of
// a plain loop of stores of the same bytes.
//
// A span larger than one core's cache (its L2 times 32, at most the last-level total the system
// reports: 32 MB beside a 1 MB L2) may be written around the caches: the whole aligned 64-byte
// lines inside it with non-temporal stores (fenced before the call returns) or string moves, the
// partial lines at its ends with ordinary stores. It does so only where the process's first such
// fill on one thread measured that way clearly faster (writing that cache's worth cached, then
// timing the next 36 MB, 12 MB each way; a fill that page-faults there, as into fresh memory,
// leaves the measurement to a later fill, and the cached stores are kept once two fills found
// them fastest); after non-temporal stores the list is not in the cache. ParallelFiller chooses
// by each thread's part and that measurement.
void FillMasks(const Space& space, Range range, std::span<Mask> out);

// Writes the tuples of ranks [range.first, range.first + range.count) of `space` in
// lexicographic order into `out`, k bytes each, back to back, as FillMasks does. Throws, writing
// nothing, std::out_of_range unless the range lies in the space and std::invalid_argument unless
// out.size() == range.count * k. O(count * k + n), plus building a table of the space's tails
// (up to some hundreds of KB) on the first use of the space in a while, but for the spaces with
// many numbers in a tuple, whose tuples come from masks at any k, with no table.
void FillTuples(const Space& space, Range range, std::span<Number> out);

namespace detail {

// FillMasks and FillTuples on `path` rather than the widest, for the suite, which times every
// path. Not part of the library's surface. Throw as those do, and std::invalid_argument, writing
// nothing, where the processor cannot run `path`.
void FillMasks(VectorPath path, const Space& space, Range range, std::span<Mask> out);
void FillTuples(VectorPath path, const Space& space, Range range, std::span<Number> out);

}  // namespace detail

}  // namespace combobench::combinations
