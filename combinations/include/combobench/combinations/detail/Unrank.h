#pragma once

// Unranking on each vector path. Not part of the library's surface: the arguments are not
// checked.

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

}  // namespace combobench::combinations::detail
