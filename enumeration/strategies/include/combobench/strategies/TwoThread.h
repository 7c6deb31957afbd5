#pragma once

#include "combobench/common/HelperThread.h"
#include "combobench/common/VectorPath.h"
#include "combobench/strategies/ListTraits.h"
#include "combobench/strategies/PairTable.h"

namespace combobench {

// The pair-table strategy on two threads: the helper writes the list from its Half boundary on
// while the caller writes the part before it. Returns once both are done; rethrows what either
// threw (an unsupported path).
template <class List>
void TwoThread(List& list, HelperThread& helper, VectorPath path) {
  using Traits = ListTraits<List>;
  helper.Run([&] { PairTableRange(list, Traits::Half, Traits::End, path); },
             [&] { PairTableRange(list, Traits::Begin, Traits::Half, path); });
}

}  // namespace combobench
