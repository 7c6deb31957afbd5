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

// Masks from a table of triples: under a fixed choice of the three highest bits, whose lowest is
// b, the three lowest run through the first C(b, 3) three-bit masks in ascending order (3,654
// runs a pass against the pair table's 31,465). Writes only the masks from boundary `from` up
// to `to`, as the tuple range does.
void TripleTableRange(TDataList& list, Split from, Split to, VectorPath path);

// Where two threads split a list for the triple table: the outer boundary where both parts took
// the same time (measured on AVX-512 and AVX2): masks at (29, 27), index 555,750 of 1,107,568;
// tuples at (4, 10), index 590,044.
template <class List>
inline constexpr Split TripleTableHalf = {29, 27};
template <>
inline constexpr Split TripleTableHalf<TCombinationList> = {4, 10};

}  // namespace combobench
