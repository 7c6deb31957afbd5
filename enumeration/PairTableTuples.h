#pragma once

#include "enumeration/Combination.h"
#include "enumeration/SplitPoints.h"
#include "enumeration/VectorPath.h"

namespace combobench {

inline constexpr TupleSplit TupleBegin = {1, 2};  // index 0
inline constexpr TupleSplit TupleEnd = {29, 0};   // index CombinationCount

// The lexicographic tuple list, with the last two numbers taken from a table: under a fixed
// prefix (a, b, c, d), the records' last two bytes run through the (e, f) pairs with e > d, which
// stand together at the end of one table of records (0, 0, 0, 0, e, f); each block of output is
// that table's bytes OR the prefix repeated with a six-byte period.
void PairTableTuples(TCombinationList& list, VectorPath path = BestVectorPath());

// Writes only the records whose first two numbers run from `from` up to, not including, `to`,
// and never stores outside them, so that disjoint ranges may be written concurrently.
void PairTableTupleRange(TCombinationList& list, TupleSplit from, TupleSplit to, VectorPath path);

}  // namespace combobench
