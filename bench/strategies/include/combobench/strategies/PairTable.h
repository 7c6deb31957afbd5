#pragma once

#include "combobench/common/VectorPath.h"
#include "combobench/enumeration/Combination.h"
#include "combobench/strategies/ListTraits.h"

namespace combobench {

// Masks from a table of pairs: under a fixed choice of the four highest bits, whose lowest is b,
// the two lowest run through the first C(b, 2) two-bit masks in ascending order, so each entry
// is "table entry OR prefix".
//
// Tuples from a table of pairs: under a fixed prefix (a, b, c, d), the records' last two bytes
// run through the (e, f) pairs with e > d, which stand together at the end of one table of
// records (0, 0, 0, 0, e, f); each block of output is that table's bytes OR the prefix repeated
// with a six-byte period.
//
// Each writes only the entries from boundary `from` up to, not including, `to`, and never stores
// outside them, so that disjoint ranges may be written concurrently. Throws
// std::invalid_argument, writing nothing, where the processor cannot run `path`.
void PairTableRange(TDataList& list, Split from, Split to, VectorPath path);
void PairTableRange(TCombinationList& list, Split from, Split to, VectorPath path);

// The whole list.
template <class List>
void PairTable(List& list, VectorPath path) {
  PairTableRange(list, ListTraits<List>::Begin, ListTraits<List>::End, path);
}

}  // namespace combobench
