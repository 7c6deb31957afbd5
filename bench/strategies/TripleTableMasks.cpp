/*
 * Writes a mask range through the list's raw pointer, with table parameter 3.
 */
#include "MaskTable.h"
#include "combobench/strategies/TripleTable.h"

namespace combobench {

void TripleTableRange(TDataList& list, Split from, Split to, VectorPath path) {
  mask_table::Range<3>(list.data(), from, to, path);
}

}  // namespace combobench
