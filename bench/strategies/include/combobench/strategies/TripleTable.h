#pragma once

#include "combobench/common/VectorPath.h"
#include "combobench/enumeration/Combination.h"
#include "combobench/strategies/ListTraits.h"

namespace combobench {

// Tuples from a table of triples: under a fixed prefix (a, b, c), the records' last three bytes
// run through the (d, e, f) triples with d > c, which stand together at the end of one table of
// records (0, 0, 0, d, e, f); each block of output is that table's bytes OR the prefix repeated
// with a six-byte period, kept in registers as three words on the portable path. The library's
// tuple writer does the same for any (n, k); this one is made for six of 33 and stays while it
// measures faster on some path (the portable one, and two threads).
//
// Writes only the records from boundary `from` up to, not including, `to`, and never stores
// outside them. Throws std::invalid_argument, writing nothing, where the processor cannot run
// `path`.
void TripleTableRange(TCombinationList& list, Split from, Split to, VectorPath path);

// Where two threads split the tuple list for the triple table: the outer boundary where both
// parts took the same time (measured on AVX-512 and AVX2), (4, 10), index 590,044.
inline constexpr Split TripleTableHalf = {4, 10};

}  // namespace combobench
