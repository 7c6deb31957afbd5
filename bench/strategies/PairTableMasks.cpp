/*
 * Writes a range of masks as two-bit table entries OR four-bit prefixes.
 */
#include "MaskTable.h"
#include "combobench/strategies/PairTable.h"

namespace combobench {

void PairTableRange(TDataList& list, Split from, Split to, VectorPath path) {
  mask_table::Range<2>(list.data(), from, to, path);
}

}  // namespace combobench
