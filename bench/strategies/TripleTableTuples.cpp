/*
 * Writes a tuple range under three-number prefixes, on the vector path given.
 */
#include "TupleTable.h"
#include "combobench/strategies/TripleTable.h"

namespace combobench {

void TripleTableRange(TCombinationList& list, Split from, Split to, VectorPath path) {
  tuple_table::Range<3>(list, from, to, path);
}

}  // namespace combobench
