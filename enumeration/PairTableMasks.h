#pragma once

#include "enumeration/Combination.h"
#include "enumeration/SplitPoints.h"
#include "enumeration/VectorPath.h"

namespace combobench {

inline constexpr MaskSplit MaskBegin = {5, 4};  // index 0
inline constexpr MaskSplit MaskEnd = {33, 0};   // index CombinationCount

// The ascending mask list, with the two lowest elements taken from a table: under a fixed choice
// of the four highest bits, whose lowest is b, the two lowest run through the first C(b, 2)
// two-bit masks in ascending order, so each entry is "table entry OR prefix".
void PairTableMasks(TDataList& list, VectorPath path = BestVectorPath());

// Writes only the entries whose two highest bits (x6, x5) run from `from` up to, not including,
// `to`, and never stores outside them, so that disjoint ranges may be written concurrently.
void PairTableMaskRange(TDataList& list, MaskSplit from, MaskSplit to, VectorPath path);

}  // namespace combobench
