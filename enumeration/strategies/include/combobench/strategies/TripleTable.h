#pragma once

#include "combobench/common/VectorPath.h"
#include "combobench/enumeration/Combination.h"
#include "combobench/strategies/ListTraits.h"

namespace combobench {

// Tuples from a table of triples: under a fixed prefix (a, b, c), the records' last three bytes
// run through the (d, e, f) triples with d > c, which stand together at the end of one table of
// records (0, 0, 0, d, e, f); each block of output is that table's bytes OR the prefix repeated
// with a six-byte period. A seventh as many runs as the pair table (4,060 against 31,465), each
// six times as long on average.
//
// Writes only the records from boundary `from` up to, not including, `to`, and never stores
// outside them. Throws std::invalid_argument, writing nothing, where the processor cannot run
// `path`.
void TripleTableRange(TCombinationList& list, Split from, Split to, VectorPath path);

// Where two threads split the list for the triple table: the boundary (a, b) where both parts
// took the same time (measured on AVX-512 and AVX2), index 590,044 of 1,107,568.
inline constexpr Split TripleTableHalf = {4, 10};

}  // namespace combobench
