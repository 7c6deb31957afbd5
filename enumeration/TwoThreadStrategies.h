#pragma once

#include "enumeration/Combination.h"
#include "enumeration/HelperThread.h"
#include "enumeration/VectorPath.h"

namespace combobench {

// The pair-table strategies on two threads: the helper writes the second part of the list from
// the split point (MaskHalf, TupleHalf) on while the caller writes the first.
void TwoThreadMasks(TDataList& list, HelperThread& helper, VectorPath path = BestVectorPath());
void TwoThreadTuples(TCombinationList& list, HelperThread& helper,
                     VectorPath path = BestVectorPath());

}  // namespace combobench
