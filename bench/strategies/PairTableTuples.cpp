/*
 * Hands a range of tuples to the tuple table's template, instantiated with 4.
 */
#include "TupleTable.h"
#include "combobench/strategies/PairTable.h"

namespace combobench {

void PairTableRange(TCombinationList& list, Split from, Split to, VectorPath path) {
  tuple_table::Range<4>(list, from, to, path);
}

}  // namespace combobench
