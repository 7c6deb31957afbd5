#pragma once

#include "combobench/common/HelperThread.h"
#include "combobench/common/VectorPath.h"
#include "combobench/strategies/ListTraits.h"

namespace combobench {

// A range strategy on two threads: the helper writes the list from `split` on with
// `range(list, from, to, path)` while the caller writes the part before it. Returns once both
// are done; rethrows what either threw (an unsupported path).
template <class List, class Range>
void TwoThreadRanges(List& list, HelperThread& helper, VectorPath path, Split split, Range range) {
  using Traits = ListTraits<List>;
  helper.Run([&] { range(list, split, Traits::End, path); },
             [&] { range(list, Traits::Begin, split, path); });
}

}  // namespace combobench
