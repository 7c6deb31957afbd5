#pragma once

// Ranking and unranking on each vector path. Not part of the library's surface: the arguments
// are not checked, but for a tuple's numbers.

#include <cstddef>
#include <optional>

#include "combobench/combinations/Space.h"
#include "combobench/common/VectorPath.h"

namespace combobench::combinations::detail {

// The mask of k bits below bit n at `rank` < C(n, k) in ascending numeric order, searched on
// `path`, which the processor must run.
Mask AscendingMaskOn(VectorPath path, int n, int k, Rank rank);

// The same on the widest path the processor runs.
Mask AscendingMaskFast(int n, int k, Rank rank);

// The tuple of k numbers from 1..n at `rank` < C(n, k) in lexicographic order, into `tuple`
// (k bytes, nothing written past them), on `path`, which the processor must run.
void LexTupleOn(VectorPath path, int n, int k, Rank rank, Number* tuple);

// The same on the widest path the processor runs.
void LexTupleFast(int n, int k, Rank rank, Number* tuple);

// AscendingMaskOn for `count` ranks into `masks`, several at a time.
void AscendingMasksOn(VectorPath path, int n, int k, const Rank* ranks, Mask* masks,
                      std::size_t count);
void AscendingMasksFast(int n, int k, const Rank* ranks, Mask* masks, std::size_t count);

// LexTupleOn for `count` ranks into `tuples`, k bytes each back to back, several at a time.
void LexTuplesOn(VectorPath path, int n, int k, const Rank* ranks, Number* tuples,
                 std::size_t count);
void LexTuplesFast(int n, int k, const Rank* ranks, Number* tuples, std::size_t count);

// The rank of the tuple of k numbers at `tuple` in lexicographic order, on `path`, which the
// processor must run; nothing unless they are strictly ascending numbers from 1 to n. Reads only
// the k bytes.
std::optional<Rank> LexRankOn(VectorPath path, int n, int k, const Number* tuple);

// The same on the widest path the processor runs.
std::optional<Rank> LexRankFast(int n, int k, const Number* tuple);

}  // namespace combobench::combinations::detail
