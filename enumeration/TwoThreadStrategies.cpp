/*
 * Fills each list through two concurrent range writes that meet at a fixed split and share no
 * entry, so the list needs no lock.
 */
#include "enumeration/TwoThreadStrategies.h"

#include "enumeration/PairTableMasks.h"
#include "enumeration/PairTableTuples.h"

namespace combobench {

void TwoThreadMasks(TDataList& list, HelperThread& helper, VectorPath path) {
  // The helper gets 551,818 masks, the caller 555,750.
  helper.Run([&] { PairTableMaskRange(list, MaskHalf, MaskEnd, path); },
             [&] { PairTableMaskRange(list, MaskBegin, MaskHalf, path); });
}

void TwoThreadTuples(TCombinationList& list, HelperThread& helper, VectorPath path) {
  helper.Run([&] { PairTableTupleRange(list, TupleHalf, TupleEnd, path); },
             [&] { PairTableTupleRange(list, TupleBegin, TupleHalf, path); });
}

}  // namespace combobench
